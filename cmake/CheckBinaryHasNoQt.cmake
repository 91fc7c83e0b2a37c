# cmake -DBINARY=<file> -P CheckBinaryHasNoQt.cmake
find_program(READELF readelf REQUIRED)
execute_process(COMMAND ${READELF} -d ${BINARY} OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${BINARY}")
endif()
if(dynamic MATCHES "NEEDED[^\n]*libQt")
  message(FATAL_ERROR "${BINARY} is a core program but needs a Qt library:\n${dynamic}")
endif()
