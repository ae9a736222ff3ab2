# Concatenates the resource text files into one C++ source holding them as a raw string.
set(text "")
foreach(input IN LISTS INPUTS)
  file(READ ${input} content)
  string(APPEND text "${content}\n")
endforeach()
file(WRITE ${OUTPUT}.tmp "// Generated from resources/*.res.\nnamespace ltv::detail {\nextern const char kResourceText[];\nconst char kResourceText[] = R\"LTVRES(${text})LTVRES\";\n}  // namespace ltv::detail\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
