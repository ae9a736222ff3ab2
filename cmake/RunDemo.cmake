# Runs the example host the way `make demo` does: against a registry store and an installation
# folder of its own under the build tree, never the user's default store.
# Inputs: BINARY_DIR (the build), SOURCE_DIR.
set(demo ${BINARY_DIR}/demo)
file(REMOVE_RECURSE ${demo})
file(MAKE_DIRECTORY ${demo}/registry ${demo}/install/Bin)
file(COPY ${SOURCE_DIR}/tests/fixtures/ServerTypes.dat DESTINATION ${demo}/install/Bin)
file(COPY ${SOURCE_DIR}/resources/TilingSchemes DESTINATION ${demo}/install)
set(ENV{LTV_REGISTRY_DIR} ${demo}/registry)
set(ENV{LTV_INSTALL_DIR} ${demo}/install)
set(ENV{LTV_DEMO_OUTPUT} ${demo})
message(STATUS "The demo registers into its own registry store, ${demo}/registry; "
               "the default store (~/.config/ltvclient/registry) is not touched.")
# The demo's own site on 127.0.0.1 hands the host its URL and login through a pipe; the host
# tells it to stop when it is done.
execute_process(COMMAND ${BINARY_DIR}/examples/ltv_demo_site
                COMMAND ${BINARY_DIR}/examples/ltv_example_host --site-from-stdin
                RESULTS_VARIABLE results)
foreach(result IN LISTS results)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the demo failed (${results})")
  endif()
endforeach()
