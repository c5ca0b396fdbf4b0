# Configures and builds the agent alone with the vendor domain localhost (cmake -P).
set(_args -S "${SOURCE}" -B "${TREE}" -G "${GENERATOR}" -DBRELVIK_VENDOR_DOMAIN=localhost
          -DBRELVIK_BUILD_TESTS=OFF -DBRELVIK_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
          -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_C_COMPILER=${CC})
execute_process(COMMAND "${CMAKE_COMMAND}" ${_args} RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring the localhost agent failed")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${TREE}" --target brelvik-print RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the localhost agent failed")
endif()
