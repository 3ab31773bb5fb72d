# The tool's code page tables, written at build time from glibc's data by
# scripts/codepage_tables.py: the charmaps and the i18n_ctype lower case of
# the `locales` package, the converter aliases of libc6's gconv-modules.
# Both builds run the generator on the build machine, so the Windows tool
# carries the same tables and reads no file at run time.
#
#   kv_codepage_tables(VAR)  sets VAR to the generated source file, for the
#                            library that holds cli/common/codepage.cpp
#
# KV_CHARMAPS_DIR, KV_I18N_CTYPE and KV_GCONV_MODULES (cache variables)
# point elsewhere when glibc's data lie elsewhere.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(KV_CHARMAPS_DIR /usr/share/i18n/charmaps CACHE PATH "glibc's charmaps (the locales package)")
set(KV_I18N_CTYPE /usr/share/i18n/locales/i18n_ctype CACHE FILEPATH
    "glibc's i18n_ctype, whose tolower table the lower-case tables come from")
if(NOT DEFINED KV_GCONV_MODULES)
  file(GLOB _kv_gconv /usr/lib/*/gconv/gconv-modules /usr/lib/*/gconv/gconv-modules.d/*.conf
       /usr/lib/gconv/gconv-modules /usr/lib/gconv/gconv-modules.d/*.conf)
  list(SORT _kv_gconv)
  set(KV_GCONV_MODULES "${_kv_gconv}" CACHE STRING "glibc's gconv-modules files (the converters' aliases)")
endif()

function(kv_codepage_tables var)
  file(GLOB charmaps ${KV_CHARMAPS_DIR}/*)
  if(NOT charmaps OR NOT EXISTS ${KV_I18N_CTYPE})
    message(FATAL_ERROR "glibc's charmaps (${KV_CHARMAPS_DIR}) or i18n_ctype (${KV_I18N_CTYPE}) "
                        "are missing: install the locales package (make deps)")
  endif()
  if(NOT KV_GCONV_MODULES)
    message(FATAL_ERROR "glibc's gconv-modules is missing (libc6): give KV_GCONV_MODULES")
  endif()
  set(out ${CMAKE_BINARY_DIR}/generated/codepage_tables.cpp)
  set(script ${PROJECT_SOURCE_DIR}/scripts/codepage_tables.py)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND ${Python3_EXECUTABLE} ${script} --charmaps ${KV_CHARMAPS_DIR} --ctype ${KV_I18N_CTYPE}
            --gconv ${KV_GCONV_MODULES} --output ${out}
    DEPENDS ${script} ${charmaps} ${KV_I18N_CTYPE} ${KV_GCONV_MODULES}
    COMMENT "Writing the code page tables from glibc's charmaps"
    VERBATIM)
  set(${var} ${out} PARENT_SCOPE)
endfunction()
