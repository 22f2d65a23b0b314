# FED reader: the parser generated from fed.y with the prefix fedyy, so that it links beside the
# parameter file's; the scanner is fedscan.cpp. A grammar conflict fails the build.
set(FED_GENERATED_DIR ${CMAKE_CURRENT_BINARY_DIR}/fed)
file(MAKE_DIRECTORY ${FED_GENERATED_DIR})

bison_target(FedParser ${CMAKE_CURRENT_SOURCE_DIR}/fed.y ${FED_GENERATED_DIR}/fed_parse.cpp
  DEFINES_FILE ${FED_GENERATED_DIR}/fed_parse.hpp
  COMPILE_FLAGS "-Wall -Werror")

target_sources(norva_fed PRIVATE ${BISON_FedParser_OUTPUTS})
target_include_directories(norva_fed PRIVATE ${FED_GENERATED_DIR})
