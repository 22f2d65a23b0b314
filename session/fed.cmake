# FED reader: scanner and parser generated from fed.l and fed.y with the prefix fedyy, so that
# they link beside the parameter file's. A grammar conflict fails the build.
set(FED_GENERATED_DIR ${CMAKE_CURRENT_BINARY_DIR}/fed)
file(MAKE_DIRECTORY ${FED_GENERATED_DIR})

bison_target(FedParser ${CMAKE_CURRENT_SOURCE_DIR}/fed.y ${FED_GENERATED_DIR}/fed_parse.cpp
  DEFINES_FILE ${FED_GENERATED_DIR}/fed_parse.hpp
  COMPILE_FLAGS "-Wall -Werror")
flex_target(FedScanner ${CMAKE_CURRENT_SOURCE_DIR}/fed.l ${FED_GENERATED_DIR}/fed_scan.cpp
  COMPILE_FLAGS "-Pfedyy")
add_flex_bison_dependency(FedScanner FedParser)

target_sources(norva_session PRIVATE ${BISON_FedParser_OUTPUTS} ${FLEX_FedScanner_OUTPUTS})
target_include_directories(norva_session PRIVATE ${FED_GENERATED_DIR})

# The benchmark's bare scanner: the same rules with empty actions, built only into the benchmark.
flex_target(FedBareScanner ${CMAKE_CURRENT_SOURCE_DIR}/fed.l ${FED_GENERATED_DIR}/fed_bare_scan.cpp
  COMPILE_FLAGS "-Pfedbareyy")
add_library(norva_fed_bare OBJECT EXCLUDE_FROM_ALL ${FLEX_FedBareScanner_OUTPUTS}
  ${FED_GENERATED_DIR}/fed_parse.hpp)
target_compile_definitions(norva_fed_bare PRIVATE FED_BARE_SCANNER)
target_include_directories(norva_fed_bare PRIVATE ${FED_GENERATED_DIR})

# The scanner's own exit-on-error routine stays unused: its errors throw instead (fed.l).
set_source_files_properties(${FLEX_FedScanner_OUTPUTS} ${FLEX_FedBareScanner_OUTPUTS}
  PROPERTIES COMPILE_OPTIONS -Wno-unused-function)

function(norva_fed_bench_link)
  if(TARGET bench_fed_read)
    target_link_libraries(bench_fed_read PRIVATE norva_fed_bare)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL norva_fed_bench_link)
