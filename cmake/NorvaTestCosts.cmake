# Sets COST and TIMEOUT of the tests named in tests/costs.txt, whose lines are "<test> <seconds>".
# Included by CMake at the end of a test folder with NORVA_TEST_COSTS_TESTS naming the folder's
# tests, and by ctest when it reads the folder, after the GoogleTest cases are discovered: there
# a name that is not a test yet is passed over.
# ctest reads this with no policies set: IN_LIST needs its own.
cmake_policy(PUSH)
cmake_policy(SET CMP0057 NEW)
get_filename_component(norva_costs_file "${CMAKE_CURRENT_LIST_DIR}/../tests/costs.txt" ABSOLUTE)
file(STRINGS "${norva_costs_file}" norva_costs REGEX "^[^#].* [0-9.]+$")
# CMake names a case whose parameter has a name of its own by that name followed by
# "  # GetParam() = <value>"; the file lists it by the name alone, which stays the same when the
# value's printed form does not.
set(norva_valued_tests "")
if(NOT DEFINED NORVA_TEST_COSTS_TESTS)
  get_cmake_property(norva_variables VARIABLES)
  list(FILTER norva_variables INCLUDE REGEX "_TESTS$")
  foreach(norva_list IN LISTS norva_variables)
    foreach(norva_test IN LISTS ${norva_list})
      if(norva_test MATCHES "^(.+[^ ]) +# GetParam\\(\\) = ")
        list(APPEND norva_valued_tests "${CMAKE_MATCH_1}")
        set("norva_valued_${CMAKE_MATCH_1}" "${norva_test}")
      endif()
    endforeach()
  endforeach()
endif()
foreach(norva_line IN LISTS norva_costs)
  # A name may hold blanks: a parameterized case's names its parameter.
  string(REGEX MATCH "^(.+) ([0-9.]+)$" norva_line "${norva_line}")
  set(norva_test "${CMAKE_MATCH_1}")
  set(norva_seconds "${CMAKE_MATCH_2}")
  if(DEFINED NORVA_TEST_COSTS_TESTS AND NOT norva_test IN_LIST NORVA_TEST_COSTS_TESTS)
    continue()
  endif()
  if(norva_test IN_LIST norva_valued_tests)
    set(norva_test "${norva_valued_${norva_test}}")
  endif()
  string(REGEX REPLACE "\\..*$" "" norva_whole "${norva_seconds}")
  math(EXPR norva_timeout "(${norva_whole} + 1) * 2")
  if(norva_timeout LESS 30)
    set(norva_timeout 30)
  endif()
  set_tests_properties("${norva_test}" PROPERTIES COST ${norva_seconds} TIMEOUT ${norva_timeout})
endforeach()
cmake_policy(POP)
