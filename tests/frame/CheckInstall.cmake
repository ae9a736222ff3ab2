# Installs the build into a temporary prefix and builds and runs a host against it, through the
# CMake package and through pkg-config.
set(work ${BINARY_DIR}/install-check)
file(REMOVE_RECURSE ${work})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BINARY_DIR} --prefix ${work}/prefix
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "install failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/fixtures/consumer -B ${work}/consumer
                        -G Ninja -DCMAKE_PREFIX_PATH=${work}/prefix "-DCMAKE_CXX_FLAGS=${FLAGS}"
                        -DCMAKE_BUILD_RPATH=${work}/prefix/lib
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configuring the host failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${work}/consumer RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "building the host failed")
endif()
set(ENV{LTV_REGISTRY_DIR} ${work}/registry)
execute_process(COMMAND ${work}/consumer/consumer RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the host failed")
endif()
set(ENV{PKG_CONFIG_PATH} ${work}/prefix/lib/pkgconfig)
execute_process(COMMAND pkg-config --cflags --libs ltvclient OUTPUT_VARIABLE flags RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT flags MATCHES "-lLTVClient")
  message(FATAL_ERROR "pkg-config does not know ltvclient")
endif()
