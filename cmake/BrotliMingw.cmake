# The Brotli decoder of the mingw-w64 build (the sysroot has none): Debian's source package of
# brotli for the machine's own release, fetched with apt-get source through a private apt
# configuration and verified as apt verifies it (cmake/tools/fetch_debian_source.py), then its
# common and decoder parts compiled with the cross compiler into a static library. Both happen
# at configure time, once per build folder, in ${CMAKE_BINARY_DIR}/third_party/brotli/; a
# reconfigure, or a configure without network, reuses what is there.
#
# Result: the imported target Brotli::decoder, as on Linux (Debian's libbrotlidec there).

set(_brotli_root "${CMAKE_BINARY_DIR}/third_party/brotli")
set(_brotli_fetched "${_brotli_root}/fetched")

if(NOT EXISTS "${_brotli_fetched}")
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  message(STATUS "Fetching Debian's brotli source package into ${_brotli_root}")
  execute_process(
    COMMAND "${Python3_EXECUTABLE}" "${PROJECT_SOURCE_DIR}/cmake/tools/fetch_debian_source.py"
            brotli "${_brotli_root}"
    RESULT_VARIABLE _brotli_rc
    OUTPUT_VARIABLE _brotli_out
    ERROR_VARIABLE _brotli_err)
  if(NOT _brotli_rc EQUAL 0 OR NOT EXISTS "${_brotli_fetched}")
    message(FATAL_ERROR
      "The Windows build needs the Brotli decoder from Debian's source package of brotli, and "
      "this build folder has no copy yet (${_brotli_root}/source). Fetching it failed:\n"
      "${_brotli_err}\n"
      "Configure once with network access to the machine's Debian archives (the deb entries of "
      "/etc/apt/sources.list*), and with dpkg-dev installed (scripts/install-deps); later "
      "configures of this folder reuse the copy and need no network.")
  endif()
  # A version the mirror could not deliver is noted on the error stream.
  string(STRIP "${_brotli_err}${_brotli_out}" _brotli_out)
  message(STATUS "${_brotli_out}")
endif()

file(STRINGS "${_brotli_fetched}" _brotli_stamp_lines)
list(GET _brotli_stamp_lines 0 BRELVIK_BROTLI_VERSION)
list(GET _brotli_stamp_lines 1 _brotli_folder)
set(_brotli_src "${_brotli_root}/source/${_brotli_folder}")
if(NOT EXISTS "${_brotli_src}/c/dec/decode.c")
  message(FATAL_ERROR "${_brotli_src} holds no Brotli decoder source: remove ${_brotli_fetched} "
                      "and configure again (with network access) to fetch it anew.")
endif()

# The decoder is built again only when its source, the compiler or the flags change.
file(GLOB _brotli_c "${_brotli_src}/c/common/*.c" "${_brotli_src}/c/dec/*.c")
list(SORT _brotli_c)
set(_brotli_flags -O2 -std=c99)
set(_brotli_out "${_brotli_root}/mingw")
set(_brotli_lib "${_brotli_out}/lib/libbrotlidec.a")
string(SHA256 _brotli_key
       "${BRELVIK_BROTLI_VERSION};${CMAKE_C_COMPILER};${CMAKE_C_COMPILER_VERSION};${_brotli_flags};${_brotli_c}")
set(_brotli_built "${_brotli_out}/built")
set(_brotli_built_key "")
if(EXISTS "${_brotli_built}" AND EXISTS "${_brotli_lib}")
  file(READ "${_brotli_built}" _brotli_built_key)
endif()
if(NOT _brotli_built_key STREQUAL _brotli_key)
  message(STATUS "Building the Brotli ${BRELVIK_BROTLI_VERSION} decoder for mingw-w64")
  file(REMOVE_RECURSE "${_brotli_out}")
  file(MAKE_DIRECTORY "${_brotli_out}/obj" "${_brotli_out}/lib")
  set(_brotli_objects)
  foreach(_c IN LISTS _brotli_c)
    get_filename_component(_dir "${_c}" DIRECTORY)
    get_filename_component(_dir "${_dir}" NAME)
    get_filename_component(_name "${_c}" NAME_WE)
    set(_o "${_brotli_out}/obj/${_dir}_${_name}.o")
    execute_process(
      COMMAND "${CMAKE_C_COMPILER}" ${_brotli_flags} -I "${_brotli_src}/c/include" -c "${_c}" -o "${_o}"
      RESULT_VARIABLE _rc ERROR_VARIABLE _err)
    if(NOT _rc EQUAL 0)
      message(FATAL_ERROR "Compiling ${_c} for mingw-w64 failed:\n${_err}")
    endif()
    list(APPEND _brotli_objects "${_o}")
  endforeach()
  execute_process(COMMAND "${CMAKE_AR}" qcs "${_brotli_lib}" ${_brotli_objects}
                  RESULT_VARIABLE _rc ERROR_VARIABLE _err)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "Archiving ${_brotli_lib} failed:\n${_err}")
  endif()
  file(COPY "${_brotli_src}/c/include/brotli/decode.h" "${_brotli_src}/c/include/brotli/port.h"
            "${_brotli_src}/c/include/brotli/types.h"
       DESTINATION "${_brotli_out}/include/brotli")
  file(WRITE "${_brotli_built}" "${_brotli_key}")
endif()

add_library(Brotli::decoder STATIC IMPORTED GLOBAL)
set_target_properties(Brotli::decoder PROPERTIES
  IMPORTED_LOCATION "${_brotli_lib}"
  INTERFACE_INCLUDE_DIRECTORIES "${_brotli_out}/include")
