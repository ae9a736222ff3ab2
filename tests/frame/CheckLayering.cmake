# Checks the layers of the tree. The floors include nothing above them: a file under frame/ or
# platform/ includes only include/, platform/ and (for frame/) frame/ headers, never a
# subsystem's or the composition root's. The subsystems are built in the order of `subsystems`:
# a file of one includes headers of itself and of those before it only, never of a later one or
# of the composition root. Input: SOURCE_DIR, the root whose folders are checked.
set(subsystems model connection servicedef siteadmin portal vdpadmin)
list(JOIN subsystems "|" upper)
set(upper "${upper}|library")
set(offences)

# Lists in `offences` each line of `files` that includes a header of a folder in `above`.
function(find_includes above)
  foreach(file IN LISTS ARGN)
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](${above})/")
    foreach(line IN LISTS includes)
      file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
      string(STRIP "${line}" line)
      list(APPEND offences "${shown}: ${line}")
    endforeach()
  endforeach()
  set(offences "${offences}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files LIST_DIRECTORIES false
     ${SOURCE_DIR}/frame/*.h ${SOURCE_DIR}/frame/*.cpp
     ${SOURCE_DIR}/platform/*.h ${SOURCE_DIR}/platform/*.cpp)
list(LENGTH files checked)
if(checked EQUAL 0)
  message(FATAL_ERROR "no file found under ${SOURCE_DIR}/frame or ${SOURCE_DIR}/platform")
endif()
find_includes("${upper}" ${files})

# Each subsystem against those built after it.
set(later ${subsystems})
foreach(subsystem IN LISTS subsystems)
  list(REMOVE_AT later 0)
  list(APPEND later library)
  list(JOIN later "|" above)
  list(REMOVE_ITEM later library)
  file(GLOB_RECURSE files LIST_DIRECTORIES false
       ${SOURCE_DIR}/${subsystem}/*.h ${SOURCE_DIR}/${subsystem}/*.cpp)
  list(LENGTH files count)
  math(EXPR checked "${checked} + ${count}")
  find_includes("${above}" ${files})
endforeach()

if(offences)
  list(JOIN offences "\n  " shown)
  message(FATAL_ERROR "files include a header of a layer or subsystem above them:\n  ${shown}")
endif()
list(JOIN subsystems ", " order)
message(STATUS "${checked} files include nothing above their layer (subsystems in the order "
               "${order})")
