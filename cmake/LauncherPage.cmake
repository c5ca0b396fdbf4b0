# The launcher page with the vendor's domain filled in. This is the file to embed, not the one in
# assets/: its output path is ${BRELVIK_LAUNCHER_PAGE} = ${CMAKE_BINARY_DIR}/assets/index.html.
# configure_file rewrites it only when the source or the domain changes, and re-runs CMake when
# assets/index.html is edited.
set(BRELVIK_LAUNCHER_SOURCE "${PROJECT_SOURCE_DIR}/assets/index.html")
set(BRELVIK_LAUNCHER_PAGE "${CMAKE_BINARY_DIR}/assets/index.html")

# configure_file would silently blank any other @NAME@ in the page; allow only the domain.
file(READ "${BRELVIK_LAUNCHER_SOURCE}" _launcher_text)
string(REGEX MATCHALL "@[A-Za-z0-9_]+@" _launcher_tokens "${_launcher_text}")
list(REMOVE_DUPLICATES _launcher_tokens)
if(NOT _launcher_tokens STREQUAL "@BRELVIK_VENDOR_DOMAIN@")
  message(FATAL_ERROR "assets/index.html may hold only the token @BRELVIK_VENDOR_DOMAIN@, found: ${_launcher_tokens}")
endif()
configure_file("${BRELVIK_LAUNCHER_SOURCE}" "${BRELVIK_LAUNCHER_PAGE}" @ONLY)
