# Runs the metafile checker over every file below DIR (one folder per builder test).
# Usage: cmake -DDIR=... -DPYTHON=... -DCHECKER=... -P builder_check.cmake
file(GLOB_RECURSE files LIST_DIRECTORIES false ${DIR}/*)
if(NOT files)
  message(FATAL_ERROR "${DIR}: no metafile to check")
endif()
list(SORT files)
execute_process(COMMAND ${PYTHON} ${CHECKER} ${files} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "metafile checker: status ${status}")
endif()
