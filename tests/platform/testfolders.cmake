# Each library's tests live in its own test folder and are named after it: a test file named
# after a test folder (tests/<folder>/, as fed_read_test.cpp after tests/fed/) but kept in another
# runs under the other folder's name. Fails naming each such file.
#   cmake -DSOURCE=<tree> -P testfolders.cmake
cmake_minimum_required(VERSION 3.25)

file(GLOB folders RELATIVE "${SOURCE}/tests" "${SOURCE}/tests/*")
set(owners "")
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY "${SOURCE}/tests/${folder}" AND NOT folder STREQUAL "data")
    list(APPEND owners "${folder}")
  endif()
endforeach()
if(NOT owners)
  message(FATAL_ERROR "no test folder under '${SOURCE}/tests'")
endif()

set(faults "")
file(GLOB_RECURSE files RELATIVE "${SOURCE}/tests" "${SOURCE}/tests/*_test.cpp")
list(FILTER files EXCLUDE REGEX "^data/")
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+" where "${file}")
  get_filename_component(name "${file}" NAME)
  string(REGEX MATCH "^[^_]+" owner "${name}")
  if(owner IN_LIST owners AND NOT owner STREQUAL where)
    string(APPEND faults "  tests/${file} is named after tests/${owner}/\n")
  endif()
endforeach()

if(faults)
  message(FATAL_ERROR "test files outside the folder they are named after:\n${faults}")
endif()
message(STATUS "every test file named after a test folder is in it")
