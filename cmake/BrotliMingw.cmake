# The Brotli decoder of the mingw-w64 build (the sysroot has none): Debian's source package of
# brotli for the machine's own release, fetched with apt-get source through a private apt
# configuration and verified as apt verifies it (cmake/tools/fetch_debian_source.py), then its
# common and decoder parts compiled with the cross compiler into a static library. The fetch
# happens at configure time, once per build folder, into ${CMAKE_BINARY_DIR}/third_party/brotli/;
# a reconfigure, or a configure without network, reuses what is there.
#
# Result: the target Brotli::decoder, as on Linux (Debian's libbrotlidec there).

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
list(GET _brotli_stamp_lines 1 _brotli_folder)
set(_brotli_src "${_brotli_root}/source/${_brotli_folder}")
if(NOT EXISTS "${_brotli_src}/c/dec/decode.c")
  message(FATAL_ERROR "${_brotli_src} holds no Brotli decoder source: remove ${_brotli_fetched} "
                      "and configure again (with network access) to fetch it anew.")
endif()

# The common and decoder parts, compiled with the cross compiler as any target of the build
# (and so again only when they change); not our code, so without our warnings.
file(GLOB _brotli_c "${_brotli_src}/c/common/*.c" "${_brotli_src}/c/dec/*.c")
add_library(brelvik_brotli_decoder STATIC ${_brotli_c})
set_target_properties(brelvik_brotli_decoder PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON
                                                        C_EXTENSIONS OFF)
target_include_directories(brelvik_brotli_decoder SYSTEM PUBLIC "${_brotli_src}/c/include")
add_library(Brotli::decoder ALIAS brelvik_brotli_decoder)
