# norva_test_dir(<subsystem> <libraries...>)
# Every *_test.cpp file of the calling tests/<subsystem>/ folder becomes one GoogleTest program;
# its cases are registered with CTest as "<subsystem>.<Suite>.<Case>". Only tests/ calls it, and
# finds GoogleTest first.
function(norva_test_dir subsystem)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(src ${sources})
    get_filename_component(stem ${src} NAME_WE)
    set(exe ${subsystem}_${stem})
    add_executable(${exe} ${src})
    target_link_libraries(${exe} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock)
    # g++ 12 optimising "text" + std::string warns of an overlapping copy that cannot happen; tests
    # build their names that way throughout.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(${exe} PRIVATE -Wno-restrict)
    endif()
    target_compile_definitions(${exe} PRIVATE
      NORVA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      NORVA_BINARY_DIR="${CMAKE_BINARY_DIR}"
      NORVA_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data")
    gtest_discover_tests(${exe}
      TEST_PREFIX "${subsystem}."
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT 600 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endforeach()
endfunction()

# norva_library(<target> [PRIVATE deps...] [PUBLIC deps...])
# The library of the calling subsystem folder: every *.cpp file in it but a program's main.cpp,
# which the folder adds itself. A dependency is PRIVATE, and a library's users do not see it,
# unless PUBLIC says that the library's headers expose its types; a list without a keyword is
# PRIVATE.
function(norva_library target)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${target} STATIC ${sources} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  if(ARGN)
    target_link_libraries(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# norva_gui(<library> <program> <core library> [PRIVATE deps...])
# The windowing part of a program, in the gui/ folder beside its core: every *.cpp there but
# main.cpp becomes <library> (Qt widgets, moc run automatically), and main.cpp the program. The
# windows' headers show the core's types and Qt's, so both are PUBLIC.
function(norva_gui library program core)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${library} STATIC ${sources} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  set_target_properties(${library} PROPERTIES AUTOMOC ON)
  target_link_libraries(${library} PUBLIC ${core} Qt6::Widgets ${ARGN})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
    add_executable(${program} ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
    target_link_libraries(${program} PRIVATE ${library})
  endif()
endfunction()
