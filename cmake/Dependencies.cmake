find_package(Threads REQUIRED)

if(WIN32)
  # Cross build: ICU and the rest are replaced by Win32 facilities; JSON and GoogleTest come from
  # the build machine's sources.
  include(${CMAKE_CURRENT_LIST_DIR}/WindowsCross.cmake)
else()
  find_package(PkgConfig REQUIRED)
  find_package(nlohmann_json 3.11 REQUIRED)
  pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
  pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng16)
  # Debian's libcups2-dev ships no pkg-config file.
  find_path(CUPS_INCLUDE_DIR cups/cups.h REQUIRED)
  find_library(CUPS_LIBRARY cups REQUIRED)
  add_library(brelvik_cups INTERFACE)
  target_include_directories(brelvik_cups SYSTEM INTERFACE "${CUPS_INCLUDE_DIR}")
  target_link_libraries(brelvik_cups INTERFACE "${CUPS_LIBRARY}")
  # The decoder for the asset map; the encoder only for the build-time compressor.
  pkg_check_modules(BROTLIDEC REQUIRED IMPORTED_TARGET libbrotlidec)
  pkg_check_modules(BROTLIENC REQUIRED IMPORTED_TARGET libbrotlienc)
  add_library(Brotli::decoder ALIAS PkgConfig::BROTLIDEC)
  pkg_check_modules(GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
  pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
  pkg_check_modules(APPINDICATOR REQUIRED IMPORTED_TARGET ayatana-appindicator3-0.1)
endif()

if(BRELVIK_BUILD_TESTS AND NOT WIN32)
  find_package(GTest REQUIRED)
endif()
if(BRELVIK_BUILD_BENCH AND NOT CMAKE_CROSSCOMPILING)
  find_package(benchmark REQUIRED)
endif()
