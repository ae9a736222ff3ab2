# run_demo(outVar): runs the demo as `make demo` does (cmake/RunDemo.cmake, with BINARY_DIR and
# SOURCE_DIR) and puts all it printed into outVar; a failed demo fails the test with that text.
function(run_demo outVar)
  execute_process(COMMAND ${CMAKE_COMMAND} -DBINARY_DIR=${BINARY_DIR} -DSOURCE_DIR=${SOURCE_DIR}
                          -P ${SOURCE_DIR}/cmake/RunDemo.cmake
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the demo failed:\n${out}")
  endif()
  set(${outVar} "${out}" PARENT_SCOPE)
endfunction()
