# Runs the demo as `make demo` does (cmake/RunDemo.cmake) and reads what it told: a result code
# appears only beside the failure it names and that failure's text (a success is said in words),
# no number stands bare in parentheses, and no count is an unsigned number that wrapped. Then
# the demo's site runs alone for a second, answers nothing and is not asked to stop: its count
# says so.
# Inputs: BINARY_DIR, SOURCE_DIR, DEMO_SITE (ltv_demo_site).
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RunDemoOnce.cmake)
run_demo(out)
# Lines as list items: a text's own ";" would split one.
string(REPLACE ";" "," text "${out}")
string(REGEX MATCHALL "[^\n]*0x[0-9A-Fa-f]+[^\n]*" coded "${text}")
foreach(line IN LISTS coded)
  if(NOT line MATCHES "failed \\(0x[0-9A-F]+\\): [^ (]")
    message(FATAL_ERROR "a result code without its failure's text:\n${line}\nin:\n${out}")
  endif()
endforeach()
string(REGEX MATCHALL "[^\n]*\\(([a-z]+ )*-?[0-9]+\\)[^\n]*" bare "${text}")
if(bare)
  message(FATAL_ERROR "a bare number where words belong:\n${bare}\nin:\n${out}")
endif()
string(REGEX MATCHALL "[^\n]*[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][^\n]*" wrapped
       "${text}")
if(wrapped)
  message(FATAL_ERROR "a count of ten or more digits:\n${wrapped}\nin:\n${out}")
endif()
if(NOT out MATCHES "demo site: [0-9]+ requests answered\n")
  message(FATAL_ERROR "the demo's site did not count its requests:\n${out}")
endif()

execute_process(COMMAND ${DEMO_SITE} 1 RESULT_VARIABLE result OUTPUT_VARIABLE printed
                ERROR_VARIABLE counted TIMEOUT 30)
if(NOT result EQUAL 1 OR NOT counted MATCHES "^demo site: 0 requests answered, then it stopped on its own")
  message(FATAL_ERROR "the demo's site alone (${result}) said:\n${counted}")
endif()
message(STATUS "the demo told:\n${out}")
