# Dependencies of the mingw-w64 cross build that the Windows sysroot does not carry.

# nlohmann-json is header-only: expose a copy of its own folder, never the build machine's whole
# /usr/include, which would shadow the Windows headers.
set(BRELVIK_JSON_INCLUDE "/usr/include/nlohmann" CACHE PATH "nlohmann-json header folder")
set(_json_copy "${CMAKE_BINARY_DIR}/third_party/include")
file(COPY "${BRELVIK_JSON_INCLUDE}" DESTINATION "${_json_copy}")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_json_copy}")

# GoogleTest built from Debian's sources with the cross compiler.
if(BRELVIK_BUILD_TESTS)
  set(BRELVIK_GTEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest source tree")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory("${BRELVIK_GTEST_SOURCE}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
  foreach(_t gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${_t})
      add_library(GTest::${_t} ALIAS ${_t})
    endif()
  endforeach()
endif()

# The Brotli decoder of the embedded assets, from Debian's source package.
include(${CMAKE_CURRENT_LIST_DIR}/BrotliMingw.cmake)
