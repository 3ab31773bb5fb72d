# The release's one version: the project version, given in the top-level
# CMakeLists.txt. From it come the image information's release text
# ("1.00": the major number, a full stop, the minor number in two digits),
# its build text ("kestrvol-1.00-00": sixteen characters, the patch number
# last), its notice, the Windows version resource and kestrvol --version.
#
# The build date comes from KV_SOURCE_DATE_EPOCH (a cache variable), else the
# environment's SOURCE_DATE_EPOCH, else the last commit's date, else 0: the
# same sources give the same module bytes on any machine at any time.
if(NOT PROJECT_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "version ${PROJECT_VERSION}: give it as MAJOR.MINOR.PATCH")
endif()
if(PROJECT_VERSION_MAJOR GREATER 9 OR PROJECT_VERSION_MINOR GREATER 99 OR
   PROJECT_VERSION_PATCH GREATER 99)
  message(FATAL_ERROR "version ${PROJECT_VERSION}: the release text holds one digit, "
                      "a full stop and two digits, the build text two digits more")
endif()
if(PROJECT_VERSION_MINOR LESS 10)
  set(KV_MINOR_2 "0${PROJECT_VERSION_MINOR}")
else()
  set(KV_MINOR_2 "${PROJECT_VERSION_MINOR}")
endif()
if(PROJECT_VERSION_PATCH LESS 10)
  set(KV_PATCH_2 "0${PROJECT_VERSION_PATCH}")
else()
  set(KV_PATCH_2 "${PROJECT_VERSION_PATCH}")
endif()
set(KV_RELEASE_TEXT "${PROJECT_VERSION_MAJOR}.${KV_MINOR_2}")
set(KV_BUILD_TEXT "kestrvol-${KV_RELEASE_TEXT}-${KV_PATCH_2}")

set(KV_SOURCE_DATE_EPOCH "" CACHE STRING
    "Seconds since 1970 for the module's build date (empty: SOURCE_DATE_EPOCH, else the last commit)")
set(kv_epoch "${KV_SOURCE_DATE_EPOCH}")
if(kv_epoch STREQUAL "" AND DEFINED ENV{SOURCE_DATE_EPOCH})
  set(kv_epoch "$ENV{SOURCE_DATE_EPOCH}")
endif()
if(kv_epoch STREQUAL "")
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE kv_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE kv_git_status ERROR_QUIET)
    if(NOT kv_git_status EQUAL 0)
      set(kv_epoch "")
    endif()
  endif()
endif()
if(NOT kv_epoch MATCHES "^[0-9]+$")
  if(NOT kv_epoch STREQUAL "")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH \"${kv_epoch}\" is not a number of seconds")
  endif()
  message(WARNING "no SOURCE_DATE_EPOCH and no git history: the build date is that of second 0")
  set(kv_epoch 0)
endif()
set(KV_EPOCH ${kv_epoch})

# The date in the layout "Mmm dd yyyy", in UTC, month names in English
# whatever the build machine's locale.
set(kv_saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} "${KV_EPOCH}")
string(TIMESTAMP kv_month "%m" UTC)
string(TIMESTAMP kv_day_year "%d %Y" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${kv_saved_epoch}")
set(kv_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
math(EXPR kv_month_index "${kv_month} - 1")
list(GET kv_months ${kv_month_index} kv_month_name)
set(KV_BUILD_DATE "${kv_month_name} ${kv_day_year}")

set(KV_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${PROJECT_SOURCE_DIR}/module/version.h.in ${KV_GENERATED_DIR}/kestrvol_version.h @ONLY)
include_directories(${KV_GENERATED_DIR})
message(STATUS "kestrvol ${PROJECT_VERSION}: release ${KV_RELEASE_TEXT}, build ${KV_BUILD_TEXT}, "
               "date ${KV_BUILD_DATE}")

# The copyright line of LICENSE, which the Windows version resource carries
# as its LegalCopyright.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE kv_copyright REGEX "^Copyright " LIMIT_COUNT 1)
if(NOT kv_copyright)
  message(FATAL_ERROR "LICENSE holds no line beginning with \"Copyright \"")
endif()
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE kv_license_name LIMIT_COUNT 1)
set(KV_LEGAL_COPYRIGHT "${kv_copyright}. ${kv_license_name}.")

# The Windows version resource of the module (module/CMakeLists.txt
# compiles it with windres).
if(WIN32)
  configure_file(${PROJECT_SOURCE_DIR}/module/version.rc.in ${KV_GENERATED_DIR}/version.rc @ONLY)
endif()
