# The format check: the tree's C and C++ sources are laid out as its .clang-format says. Runs
# clang-format --dry-run --Werror over every *.h, *.c and *.cpp file under the tree, leaving out
#   - folders whose name starts with a dot (.git and the like),
#   - every folder holding a CMakeCache.txt (a build folder and the files it generated),
#   - tests/data/, whose files are fixtures and golden outputs of generators, kept as made;
# and fails naming each file and place that clang-format would change. The layout is the one of
# Debian 12's clang-format (14).
#   cmake -DSOURCE=<tree> -DCLANG_FORMAT=<program> -P formatcheck.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT IS_DIRECTORY "${SOURCE}")
  message(FATAL_ERROR "no source tree at '${SOURCE}'")
endif()
if(NOT CLANG_FORMAT OR NOT EXISTS "${CLANG_FORMAT}")
  message(FATAL_ERROR "clang-format was not found: install the package clang-format")
endif()

file(GLOB_RECURSE caches RELATIVE "${SOURCE}" "${SOURCE}/CMakeCache.txt" "${SOURCE}/*/CMakeCache.txt")
set(builds "")
foreach(cache IN LISTS caches)
  get_filename_component(folder "${cache}" DIRECTORY)
  list(APPEND builds "${folder}")
endforeach()

file(GLOB_RECURSE files RELATIVE "${SOURCE}" "${SOURCE}/*.h" "${SOURCE}/*.c" "${SOURCE}/*.cpp")
list(FILTER files EXCLUDE REGEX "(^|/)\\.")
list(FILTER files EXCLUDE REGEX "^tests/data/")
foreach(folder IN LISTS builds)
  if(folder STREQUAL "")
    message(FATAL_ERROR "'${SOURCE}' is a build folder, not a source tree")
  endif()
  string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" pattern "${folder}")
  list(FILTER files EXCLUDE REGEX "^${pattern}/")
endforeach()
if(NOT files)
  message(FATAL_ERROR "no source file under '${SOURCE}'")
endif()
list(SORT files)

# Four clang-format processes at once, each on a quarter of the files: the processes of one
# execute_process run side by side (their output, none here, would go from one to the next).
list(LENGTH files count)
set(commands "")
math(EXPR quarter "(${count} + 3) / 4")
foreach(first RANGE 0 ${count} ${quarter})
  if(first EQUAL count)
    break()
  endif()
  list(SUBLIST files ${first} ${quarter} part)
  list(APPEND commands COMMAND "${CLANG_FORMAT}" --dry-run --Werror ${part})
endforeach()
execute_process(${commands} WORKING_DIRECTORY "${SOURCE}"
                RESULTS_VARIABLE statuses OUTPUT_VARIABLE output ERROR_VARIABLE output)
set(status 0)
foreach(one IN LISTS statuses)
  if(NOT one EQUAL 0)
    set(status "${one}")
  endif()
endforeach()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${output}clang-format would change the layout above; run clang-format -i "
                      "on the files named")
endif()
message(STATUS "${count} files are laid out as .clang-format says")
