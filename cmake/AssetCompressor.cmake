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
      "embed_asset built for the build machine (empty: built by this build with its c++)")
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
    # Built with the build's other targets, again whenever its source or command line changes.
    set(_tool "${CMAKE_BINARY_DIR}/host-tools/embed_asset")
    add_custom_command(
      OUTPUT "${_tool}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/host-tools"
      COMMAND "${BRELVIK_HOST_CXX}" -std=c++17 -O2 -Wall -Wextra -Werror "${_embed_source}"
              ${_enc_flags} -o "${_tool}"
      DEPENDS "${_embed_source}"
      COMMENT "Building the asset compressor for the build machine"
      VERBATIM)
    add_custom_target(brelvik_embed_asset DEPENDS "${_tool}")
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
  if(TARGET brelvik_embed_asset AND CMAKE_CROSSCOMPILING)
    # The tool is then a file made by a custom target, which a folder's commands see only so.
    add_dependencies(${target} brelvik_embed_asset)
  endif()
endfunction()
