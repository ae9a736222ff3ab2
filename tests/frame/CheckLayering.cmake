# Checks that the floors of the tree include nothing above them: a file under frame/ or platform/
# includes only include/, platform/ and (for frame/) frame/ headers, never a subsystem's or the
# composition root's. Input: SOURCE_DIR, the root whose frame/ and platform/ are checked.
set(upper "connection|model|servicedef|siteadmin|portal|vdpadmin|library")
file(GLOB_RECURSE files LIST_DIRECTORIES false
     ${SOURCE_DIR}/frame/*.h ${SOURCE_DIR}/frame/*.cpp
     ${SOURCE_DIR}/platform/*.h ${SOURCE_DIR}/platform/*.cpp)
set(offences)
foreach(file IN LISTS files)
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](${upper})/")
  foreach(line IN LISTS includes)
    file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
    string(STRIP "${line}" line)
    list(APPEND offences "${shown}: ${line}")
  endforeach()
endforeach()
list(LENGTH files checked)
if(checked EQUAL 0)
  message(FATAL_ERROR "no file found under ${SOURCE_DIR}/frame or ${SOURCE_DIR}/platform")
endif()
if(offences)
  list(JOIN offences "\n  " shown)
  message(FATAL_ERROR "files below the subsystems include a subsystem header:\n  ${shown}")
endif()
message(STATUS "${checked} files under frame/ and platform/ include no subsystem header")
