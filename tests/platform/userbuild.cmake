# The build of a user who wants the programs alone: configures the source tree with
# -DBUILD_TESTING=OFF and GoogleTest made unfindable, then reads CMake's own account of that build
# (its file API) and fails when the configure fails, when Qt 6 was asked for its Test component,
# or when any target but a program and its libraries is defined.
#   cmake -DSOURCE=<tree> -DBUILD=<scratch dir> -DGENERATOR=<generator> -P userbuild.cmake
cmake_minimum_required(VERSION 3.25)

set(programs nvt_edigeo tv_cache zelhubd zelrpcc NvImCod nv_upstream)

file(REMOVE_RECURSE "${BUILD}")
file(WRITE "${BUILD}/.cmake/api/v1/query/codemodel-v2" "")
execute_process(
  COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${BUILD}" -G "${GENERATOR}" -DBUILD_TESTING=OFF
          -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the configure without the tests failed:\n${output}")
endif()

set(faults "")
file(STRINGS "${BUILD}/CMakeCache.txt" asked REGEX "^(Qt6Test_DIR|GTest_DIR|GTEST_[A-Z_]*):")
foreach(entry IN LISTS asked)
  if(NOT entry MATCHES "-NOTFOUND$")
    string(APPEND faults "  the cache holds ${entry}\n")
  endif()
endforeach()

# Every target the build defines, from the file API's code model.
file(GLOB index "${BUILD}/.cmake/api/v1/reply/index-*.json")
if(NOT index)
  message(FATAL_ERROR "CMake wrote no file API reply in ${BUILD}")
endif()
file(READ "${index}" text)
string(JSON codemodel GET "${text}" reply "codemodel-v2" jsonFile)
file(READ "${BUILD}/.cmake/api/v1/reply/${codemodel}" text)
string(JSON targets GET "${text}" configurations 0 targets)
string(JSON count LENGTH "${targets}")
math(EXPR last "${count} - 1")
set(defined "")
foreach(i RANGE ${last})
  string(JSON name GET "${targets}" ${i} name)
  list(APPEND defined ${name})
  # The programs, their libraries (norva_*) and what Qt's automoc adds to them.
  if(NOT name IN_LIST programs AND NOT name MATCHES "^norva_" AND NOT name MATCHES "_autogen")
    string(APPEND faults "  target ${name} is defined\n")
  endif()
endforeach()
foreach(program IN LISTS programs)
  if(NOT program IN_LIST defined)
    string(APPEND faults "  program ${program} is missing\n")
  endif()
endforeach()
if(EXISTS "${BUILD}/CTestTestfile.cmake")
  string(APPEND faults "  CTestTestfile.cmake was written\n")
endif()

file(REMOVE_RECURSE "${BUILD}")
if(faults)
  message(FATAL_ERROR "the build without the tests is not the programs alone:\n${faults}")
endif()
message(STATUS "the build without the tests defines the programs and their libraries only")
