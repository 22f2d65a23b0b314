# The steps that make files with generated tools, run by CMake's default generator (Unix
# Makefiles), which changes into a step's working directory before the step runs where Ninja
# makes output folders first: configures the tree in a scratch folder with that generator and
# builds the one target given (bench_onc: rpcgen's outputs and their library).
#   cmake -DSOURCE=<tree> -DBUILD=<scratch dir> -DTARGET=<target> -P makefiles_build.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${BUILD}")
execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${BUILD}" -G "Unix Makefiles"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the configure with Unix Makefiles failed:\n${output}")
endif()
if(output MATCHES "rpcgen or libtirpc not found")
  file(REMOVE_RECURSE "${BUILD}")
  message(STATUS "SKIPPED: rpcgen or libtirpc is not installed, so ${TARGET} is not defined")
  return()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build "${BUILD}" --target ${TARGET}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(REMOVE_RECURSE "${BUILD}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TARGET} does not build with Unix Makefiles:\n${output}")
endif()
message(STATUS "${TARGET} builds with Unix Makefiles")
