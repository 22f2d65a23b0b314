# Scanner and parser of the translation parameter file (prefix paryy beside the FED reader's).
bison_target(ParParser ${CMAKE_CURRENT_SOURCE_DIR}/par.y ${CMAKE_CURRENT_BINARY_DIR}/parparse.cpp
  DEFINES_FILE ${CMAKE_CURRENT_BINARY_DIR}/parparse.hpp
  COMPILE_FLAGS "-Wall -Werror")
flex_target(ParScanner ${CMAKE_CURRENT_SOURCE_DIR}/par.l ${CMAKE_CURRENT_BINARY_DIR}/parscan.cpp)
add_flex_bison_dependency(ParScanner ParParser)
target_sources(norva_session PRIVATE ${BISON_ParParser_OUTPUTS} ${FLEX_ParScanner_OUTPUTS})
target_include_directories(norva_session PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
