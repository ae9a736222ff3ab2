# Runs the demo as `make demo` does (cmake/RunDemo.cmake) for a user whose default registry
# store already holds a registration, and checks that nothing in the user's home changed.
# Inputs: BINARY_DIR, SOURCE_DIR, HELPER (ltv_test_helper), LIBRARY (libLTVClient).
cmake_policy(VERSION 3.25)
set(work ${BINARY_DIR}/demo-check)
file(REMOVE_RECURSE ${work})
set(home ${work}/home)
set(ENV{HOME} ${home})
unset(ENV{XDG_CONFIG_HOME})
unset(ENV{LTV_INSTALL_DIR})

# The user's own registration, in the default store.
set(ENV{LTV_REGISTRY_DIR} ${home}/.config/ltvclient/registry)
foreach(step "register;${LIBRARY}" "regwrite;2;UserValue")
  execute_process(COMMAND ${HELPER} ${step} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "preparing the user's store (${step}) failed")
  endif()
endforeach()
unset(ENV{LTV_REGISTRY_DIR})

include(${CMAKE_CURRENT_LIST_DIR}/HomeSnapshot.cmake)

home_snapshot(${home} before)
if(NOT before MATCHES "registry/")
  message(FATAL_ERROR "the prepared store is missing: ${before}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/RunDemoOnce.cmake)
run_demo(out)
if(NOT out MATCHES "registry store: ${BINARY_DIR}/demo/registry")
  message(FATAL_ERROR "the demo did not use its own store:\n${out}")
endif()
home_snapshot(${home} after)
require_same_home("${before}" "${after}" "the demo")
string(REPLACE ";" "\n  " after "${after}")
message(STATUS "home untouched:\n  ${after}")
