# The build-time Brotli compressor of the embedded assets (cmake/tools/embed_asset.cpp), linked
# with the build machine's libbrotlienc (Debian's) on every build, so that a cross build embeds
# the same bytes as the Linux one.
#
# brelvik_embed_brotli(<target> <output> <symbol> <file>): compresses <file> at build time into
# the header <output> holding <symbol>[] (the Brotli stream) and <symbol>Size (the size of
# <file>), and adds it to <target>'s sources.

set(_embed_source "${PROJECT_SOURCE_DIR}/cmake/tools/embed_asset.cpp")

if(NOT CMAKE_CROSSCOMPILING)
  add_executable(brelvik_embed_asset "${_embed_source}")
  target_link_libraries(brelvik_embed_asset PRIVATE PkgConfig::BROTLIENC)
  brelvik_warnings(brelvik_embed_asset)
  set(BRELVIK_ASSET_COMPRESSOR brelvik_embed_asset)
else()
  set(BRELVIK_EMBED_TOOL "" CACHE FILEPATH
      "embed_asset built for the build machine (empty: built at configure time with its c++)")
  if(BRELVIK_EMBED_TOOL)
    set(BRELVIK_ASSET_COMPRESSOR "${BRELVIK_EMBED_TOOL}")
  else()
    # The toolchain file's find-root rules leave programs to the build machine.
    find_program(BRELVIK_HOST_CXX NAMES c++ g++ REQUIRED)
    find_program(BRELVIK_HOST_PKG_CONFIG NAMES pkg-config REQUIRED)
    execute_process(COMMAND "${BRELVIK_HOST_PKG_CONFIG}" --cflags --libs libbrotlienc
                    RESULT_VARIABLE _rc OUTPUT_VARIABLE _enc_flags OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT _rc EQUAL 0)
      message(FATAL_ERROR "The build machine has no libbrotlienc (Debian's libbrotli-dev); the "
                          "asset compressor needs it.")
    endif()
    separate_arguments(_enc_flags UNIX_COMMAND "${_enc_flags}")
    set(_tool "${CMAKE_BINARY_DIR}/host-tools/embed_asset")
    file(SHA256 "${_embed_source}" _hash)
    string(SHA256 _key "${_hash};${BRELVIK_HOST_CXX};${_enc_flags}")
    set(_old_key "")
    if(EXISTS "${_tool}.key" AND EXISTS "${_tool}")
      file(READ "${_tool}.key" _old_key)
    endif()
    if(NOT _old_key STREQUAL _key)
      file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/host-tools")
      execute_process(
        COMMAND "${BRELVIK_HOST_CXX}" -std=c++17 -O2 -Wall -Wextra -Werror "${_embed_source}"
                ${_enc_flags} -o "${_tool}"
        RESULT_VARIABLE _rc ERROR_VARIABLE _err)
      if(NOT _rc EQUAL 0)
        message(FATAL_ERROR "Building the asset compressor for the build machine failed:\n${_err}")
      endif()
      file(WRITE "${_tool}.key" "${_key}")
    endif()
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                                                               "${_embed_source}")
    set(BRELVIK_ASSET_COMPRESSOR "${_tool}")
  endif()
endif()

function(brelvik_embed_brotli target output symbol file)
  add_custom_command(
    OUTPUT "${output}"
    COMMAND ${BRELVIK_ASSET_COMPRESSOR} "${file}" "${output}" ${symbol}
    DEPENDS ${BRELVIK_ASSET_COMPRESSOR} "${file}"
    COMMENT "Compressing ${file}")
  target_sources(${target} PRIVATE "${output}")
endfunction()
