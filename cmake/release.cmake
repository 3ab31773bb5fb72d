# KV_RELEASE: the build of the files that ship (make release, make dll).
# The same sources give the same bytes in any folder at any time: no
# folder name reaches the objects or the debug information, and the
# Windows linker writes no time stamp (the export directory's stays zero;
# the PE header's is SOURCE_DATE_EPOCH once scripts/release.sh has
# stripped the file, and the check sum follows from the bytes).
option(KV_RELEASE "Build the files that ship: reproducible, no folder names" OFF)
if(KV_RELEASE)
  # Later maps win, so the build folder (often inside the source tree) is
  # mapped last.
  add_compile_options(
    $<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=kestrvol-${PROJECT_VERSION}>
    $<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_BINARY_DIR}=kestrvol-${PROJECT_VERSION}/build>)
  if(WIN32)
    add_link_options(-Wl,--no-insert-timestamp)
  else()
    add_link_options(-Wl,--build-id=sha1)
  endif()
endif()
