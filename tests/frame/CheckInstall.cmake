# Installs the build, moves the installation elsewhere, and uses it as a host would: the public
# headers (exactly those, each usable alone, all in the umbrella), a host found with find_package
# and one built with pkg-config, both linked --as-needed with their own run path and nothing of
# ours, a host calling only the six exports, a program loading the library by its path alone,
# and the README's three host snippets, the listing and the administration run against the
# demo's site.
# Inputs: BINARY_DIR, SOURCE_DIR, CXX, FLAGS, LIBDIR, INCLUDEDIR, DEMO_SITE.
cmake_policy(VERSION 3.25)
set(work ${BINARY_DIR}/install-check)
file(REMOVE_RECURSE ${work})
unset(ENV{LD_LIBRARY_PATH})
set(ENV{LTV_REGISTRY_DIR} ${work}/registry)
separate_arguments(flags UNIX_COMMAND "${FLAGS}")

function(run)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "WHAT;OUTPUT" "COMMAND")
  execute_process(COMMAND ${arg_COMMAND} RESULT_VARIABLE result OUTPUT_VARIABLE out
                  ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${arg_WHAT} failed (${result}):\n${out}")
  endif()
  if(arg_OUTPUT)
    set(${arg_OUTPUT} "${out}" PARENT_SCOPE)
  endif()
endfunction()

# The dynamic section entries of one kind (NEEDED, RUNPATH, RPATH) of an ELF file.
function(dynamic_entries file kind outVar)
  run(WHAT "readelf ${file}" COMMAND readelf -d ${file} OUTPUT text)
  string(REGEX MATCHALL "\\(${kind}\\)[^\n]*\\[[^]\n]*\\]" lines "${text}")
  set(values)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE ".*\\[(.*)\\]" "\\1" value "${line}")
    list(APPEND values "${value}")
  endforeach()
  set(${outVar} "${values}" PARENT_SCOPE)
endfunction()

run(WHAT "install" COMMAND ${CMAKE_COMMAND} --install ${BINARY_DIR} --prefix ${work}/staged)
file(RENAME ${work}/staged ${work}/prefix)
set(prefix ${work}/prefix)
set(libdir ${prefix}/${LIBDIR})
set(includedir ${prefix}/${INCLUDEDIR})

# The installed headers are exactly the public list, under one root.
include(${SOURCE_DIR}/cmake/PublicHeaders.cmake)
set(expected)
foreach(header IN LISTS LTV_PUBLIC_HEADERS)
  string(REGEX REPLACE "^include/LTVClient/" "LTVClient/" name ${header})
  string(REGEX REPLACE "^platform/" "LTVClient/platform/" name ${name})
  list(APPEND expected ${name})
endforeach()
file(GLOB_RECURSE installed RELATIVE ${includedir} ${includedir}/*)
set(missing ${expected})
list(REMOVE_ITEM missing ${installed})
set(extra ${installed})
list(REMOVE_ITEM extra ${expected})
if(missing OR extra)
  message(FATAL_ERROR "installed headers differ from cmake/PublicHeaders.cmake: missing ${missing}; not listed ${extra}")
endif()
# Every header of include/ is public; the implementation headers that once leaked stay out.
file(GLOB_RECURSE source_public RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/include/*.h)
set(unlisted ${source_public})
list(REMOVE_ITEM unlisted ${LTV_PUBLIC_HEADERS})
if(unlisted)
  message(FATAL_ERROR "headers in include/ missing from cmake/PublicHeaders.cmake: ${unlisted}")
endif()
foreach(header platform/http/CurlTransport.h platform/data/JsonDocument.h platform/xml/XmlReader.h
               platform/ui/ScriptedDialogDriver.h platform/registry/RegistryStore.h)
  if(header IN_LIST LTV_PUBLIC_HEADERS)
    message(FATAL_ERROR "implementation header ${header} is listed as public")
  endif()
endforeach()
# No installed header reaches a library behind the platform layer or a header outside the root.
foreach(name IN LISTS installed)
  file(STRINGS ${includedir}/${name} includes REGEX "^#include ")
  foreach(line IN LISTS includes)
    if(line MATCHES "[<\"](curl|libxml|nlohmann|sodium|httplib)" OR line MATCHES "\"(platform|frame|connection|model)/")
      message(FATAL_ERROR "${name}: ${line}")
    endif()
  endforeach()
endforeach()

# The umbrella includes every other installed header.
file(STRINGS ${includedir}/LTVClient/LTVClient.h lines REGEX "^#include \"")
set(umbrella)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" name "${line}")
  list(APPEND umbrella ${name})
endforeach()
set(outside ${installed})
list(REMOVE_ITEM outside LTVClient/LTVClient.h ${umbrella})
if(outside)
  message(FATAL_ERROR "LTVClient/LTVClient.h does not include: ${outside}")
endif()

# The installed libraries find each other by RUNPATH $ORIGIN and carry no other search path.
foreach(library libLTVClient.so.1 libltvplatform.so.1)
  dynamic_entries(${libdir}/${library} RUNPATH runpath)
  dynamic_entries(${libdir}/${library} RPATH rpath)
  if(NOT runpath STREQUAL "$ORIGIN" OR rpath)
    message(FATAL_ERROR "${library}: RUNPATH '${runpath}', RPATH '${rpath}' (expected RUNPATH $ORIGIN)")
  endif()
endforeach()

# One translation unit per installed header, built with the host below.
set(header_sources)
set(index 0)
foreach(name IN LISTS installed)
  math(EXPR index "${index} + 1")
  file(WRITE ${work}/headers/header${index}.cpp "#include <${name}>\n")
  list(APPEND header_sources ${work}/headers/header${index}.cpp)
endforeach()

# A host found through the CMake package: no build run path, the host's own run path only.
set(host_link "-Wl,-rpath,${libdir}")
run(WHAT "configuring the CMake host"
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/fixtures/consumer -B ${work}/consumer -G Ninja
            -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${prefix} "-DCMAKE_CXX_FLAGS=${FLAGS}"
            -DCMAKE_SKIP_BUILD_RPATH=ON "-DCMAKE_EXE_LINKER_FLAGS=${host_link}"
            "-DHEADER_SOURCES=${header_sources}")
run(WHAT "building the CMake host" COMMAND ${CMAKE_COMMAND} --build ${work}/consumer -j 4)
dynamic_entries(${work}/consumer/consumer RUNPATH runpath)
if(NOT runpath STREQUAL libdir)
  message(FATAL_ERROR "the CMake host's run path is '${runpath}', not ${libdir}")
endif()
run(WHAT "the CMake host" COMMAND ${work}/consumer/consumer OUTPUT out)
message(STATUS "CMake host: ${out}")

# The pkg-config file names the installation's place, though it was installed elsewhere.
set(ENV{PKG_CONFIG_PATH} ${libdir}/pkgconfig)
run(WHAT "pkg-config" COMMAND pkg-config --variable=prefix ltvclient OUTPUT pc_prefix)
string(STRIP "${pc_prefix}" pc_prefix)
file(REAL_PATH "${pc_prefix}" pc_prefix)
file(REAL_PATH "${prefix}" real_prefix)
if(NOT pc_prefix STREQUAL real_prefix)
  message(FATAL_ERROR "ltvclient.pc names prefix ${pc_prefix}, the installation is ${real_prefix}")
endif()
run(WHAT "pkg-config --cflags" COMMAND pkg-config --cflags ltvclient OUTPUT cflags)
run(WHAT "pkg-config --libs" COMMAND pkg-config --libs ltvclient OUTPUT libs)
separate_arguments(cflags UNIX_COMMAND "${cflags}")
separate_arguments(libs UNIX_COMMAND "${libs}")
foreach(host main ExportsOnly)
  run(WHAT "building the pkg-config host ${host}"
      COMMAND ${CXX} ${flags} ${cflags} ${SOURCE_DIR}/tests/fixtures/consumer/${host}.cpp
              -o ${work}/pc-${host} -Wl,--as-needed ${libs} ${host_link})
  run(WHAT "the pkg-config host ${host}" COMMAND ${work}/pc-${host} OUTPUT out)
  message(STATUS "pkg-config host ${host}: ${out}")
endforeach()
# Calling only the exports, the host needs libLTVClient alone; that finds its platform itself.
dynamic_entries(${work}/pc-ExportsOnly NEEDED needed)
if(NOT "libLTVClient.so.1" IN_LIST needed OR "libltvplatform.so.1" IN_LIST needed)
  message(FATAL_ERROR "the exports-only host needs: ${needed}")
endif()

# Loaded by its path alone, as activation loads an InprocServer32 library.
run(WHAT "building the loading program"
    COMMAND ${CXX} ${flags} -std=c++20 -I${includedir} ${SOURCE_DIR}/tests/fixtures/consumer/LoadByPath.cpp
            -o ${work}/load-by-path -ldl)
run(WHAT "loading ${libdir}/libLTVClient.so.1" COMMAND ${work}/load-by-path ${libdir}/libLTVClient.so.1
    OUTPUT out)
message(STATUS "loaded by path: ${out}")

# The README's host snippets, exactly as a reader copies them: each is the ```cpp block after
# its marker line.
file(READ ${SOURCE_DIR}/README.md readme)
function(readme_snippet marker outFile)
  string(FIND "${readme}" "<!-- installed-host: ${marker} -->" at)
  if(at LESS 0)
    message(FATAL_ERROR "README.md has no snippet marked ${marker}")
  endif()
  string(SUBSTRING "${readme}" ${at} -1 rest)
  string(FIND "${rest}" "```cpp\n" start)
  math(EXPR start "${start} + 7")
  string(SUBSTRING "${rest}" ${start} -1 rest)
  string(FIND "${rest}" "```" end)
  string(SUBSTRING "${rest}" 0 ${end} code)
  file(WRITE ${outFile} "${code}")
endfunction()
foreach(snippet register site administer)
  readme_snippet(${snippet} ${work}/readme-${snippet}.cpp)
  run(WHAT "building the README's ${snippet} snippet"
      COMMAND ${CXX} ${flags} -Wall -Wextra -Werror ${cflags} ${work}/readme-${snippet}.cpp
              -o ${work}/readme-${snippet} ${libs} ${host_link})
endforeach()
run(WHAT "the README's register snippet" COMMAND ${work}/readme-register OUTPUT out)
if(NOT out MATCHES "registered the library into ${work}/registry\ncreated an LTVServerConnection by its CLSID\n" OR
   NOT out MATCHES "reads back as \"Field office\"")
  message(FATAL_ERROR "the README's register snippet said:\n${out}")
endif()
# A host that never clears the factory's cache, sanitized when the build is: its exit shows
# whether anything the library held for its thread is left.
run(WHAT "building the host that keeps its cache"
    COMMAND ${CXX} ${flags} ${cflags} ${SOURCE_DIR}/tests/fixtures/consumer/KeepsItsCache.cpp
            -o ${work}/keeps-its-cache ${libs} ${host_link})
# The demo's site hands out its URL and its password; the listing snippet lists the site, then
# a path where no site answers, a REST path where the right host has nothing, and, with a store
# the library is not registered in, says why it cannot start; the administration snippet reads,
# starts and stops a service, then is refused a wrong password; the host that keeps its cache
# opens the site, and the site is told to stop.
file(MAKE_DIRECTORY ${work}/unregistered)
file(WRITE ${work}/readme-site.sh [=[
read url
read password
"$1" "$url"
listed=$?
"$1" "${url%/demo/admin}/other/admin"
refused=$?
"$1" "${url%/demo/admin}/other/rest/services"
missing=$?
LTV_REGISTRY_DIR="$4" "$1" "$url"
unregistered=$?
echo "$password" | "$3" "$url" demo
administered=$?
echo "not-the-password" | "$3" "$url" demo
denied=$?
"$2" "$url"
kept=$?
python3 -c 'import sys, urllib.request; urllib.request.urlopen(sys.argv[1]).read()' "${url%/admin}/stop"
echo "listed: $listed refused: $refused missing: $missing unregistered: $unregistered"
echo "administered: $administered denied: $denied kept: $kept"
]=])
execute_process(COMMAND ${DEMO_SITE}
                COMMAND sh ${work}/readme-site.sh ${work}/readme-site ${work}/keeps-its-cache
                           ${work}/readme-administer ${work}/unregistered
                RESULTS_VARIABLE results OUTPUT_VARIABLE out ERROR_VARIABLE errors)
if(NOT out MATCHES "the root folder:\n  Parcels \\(MapServer\\)\nthe folder Transport:\n  Transport/Roads \\(FeatureServer\\)" OR
   NOT out MATCHES "/other/admin: 0x80070057 No site answers at" OR
   NOT out MATCHES "/other/rest/services: 0x80040204 Not found. The server has nothing at \"http://127.0.0.1:[0-9]+/other/rest/" OR
   NOT out MATCHES "cannot create the connection factory or a property set: is the library registered in ${work}/unregistered\\?" OR
   NOT out MATCHES "Parcels \\(MapServer\\) is stopped\nstarted it: it is running\nstopped it: it is stopped\n" OR
   NOT out MATCHES "opening the administration connection failed \\(0x80040202\\): [^\n]" OR
   NOT out MATCHES "opened http://127.0.0.1:[0-9]+/demo/admin: the connection stays in the factory's cache\n" OR
   NOT out MATCHES "listed: 0 refused: 1 missing: 1 unregistered: 1\nadministered: 0 denied: 1 kept: 0" OR
   NOT results STREQUAL "0;0")
  message(FATAL_ERROR "the README's site and administration snippets (${results}) said:\n${out}\n${errors}")
endif()
message(STATUS "README's site and administration snippets:\n${out}")
