# mingw-w64's GCC 12 cannot link an unoptimised C++23 program that compares type_info objects
# (std::make_shared, std::function and GoogleTest all do): its <typeinfo> and its static
# libstdc++ both define type_info::operator==. The probe links such a program at -O0; where it
# fails, every target sees cmake/mingw-typeinfo/typeinfo first, which makes the operator always
# inline. A toolchain without the fault is left as it is.
include(CheckCXXSourceCompiles)

set(_probe [=[
#include <typeinfo>
int main(int argc, char**) {
  // typeid(std::type_info) pulls in the library's tinfo.o, as any program with RTTI does.
  return typeid(std::type_info) == (argc > 1 ? typeid(int) : typeid(long)) ? 1 : 0;
}
]=])
set(CMAKE_REQUIRED_FLAGS "-O0")
set(CMAKE_REQUIRED_QUIET ON)
check_cxx_source_compiles("${_probe}" BRELVIK_TYPEINFO_LINKS_UNOPTIMISED)
if(NOT BRELVIK_TYPEINFO_LINKS_UNOPTIMISED)
  set(_typeinfo_dir "${CMAKE_CURRENT_LIST_DIR}/mingw-typeinfo")
  set(CMAKE_REQUIRED_FLAGS "-O0 -isystem ${_typeinfo_dir}")
  check_cxx_source_compiles("${_probe}" BRELVIK_TYPEINFO_LINKS_WITH_WRAPPER)
  if(BRELVIK_TYPEINFO_LINKS_WITH_WRAPPER)
    include_directories(BEFORE SYSTEM "${_typeinfo_dir}")
  else()
    message(WARNING "An unoptimised program comparing type_info objects does not link, even with "
                    "${_typeinfo_dir}/typeinfo: only optimised builds will link")
  endif()
endif()
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_QUIET)
unset(_probe)
unset(_typeinfo_dir)
