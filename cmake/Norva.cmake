# The headers every test program includes, GoogleTest's and the standard library's most used,
# compiled once into a precompiled header that each test program reuses; the programs that drive
# windows reuse a second one that holds Qt's as well. A precompiled header is only taken with the
# compile options it was made with: each is made by a target with the options of the programs
# that reuse it (the window tests' are executables that link Qt Widgets and Qt Test, as they do).
set(NORVA_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h> <algorithm> <chrono> <cstring> <filesystem>
    <fstream> <functional> <map> <set> <sstream> <string> <thread> <vector>)
function(norva_test_pch target)
  if(target STREQUAL "norva_test_pch")
    add_library(${target} STATIC ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
    target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock)
    target_precompile_headers(${target} PRIVATE ${NORVA_TEST_HEADERS})
  else()
    add_executable(${target} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
    target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock
                                            Qt6::Widgets Qt6::Test)
    target_precompile_headers(${target} PRIVATE ${NORVA_TEST_HEADERS}
      <QApplication> <QCheckBox> <QDialog> <QLabel> <QLineEdit> <QMessageBox> <QPushButton>
      <QString> <QWidget>)
    norva_test_qt_options(${target})
  endif()
  norva_test_options(${target})
endfunction()

# Qt Test names the folders of the target it is compiled for (where QFINDTESTDATA looks), which
# differ from one test folder to the next and would refuse the header made in another; no test
# looks up data that way.
function(norva_test_qt_options target)
  target_compile_options(${target} PRIVATE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
endfunction()

function(norva_test_options target)
  # A precompiled header that the compiler refuses is read as text, slower but silently: say so.
  target_compile_options(${target} PRIVATE -Winvalid-pch)
  # g++ 12 optimising "text" + std::string warns of an overlapping copy that cannot happen; tests
  # build their names that way throughout.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  target_compile_definitions(${target} PRIVATE
    NORVA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    NORVA_BINARY_DIR="${CMAKE_BINARY_DIR}"
    NORVA_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
    NORVA_PYTHON3="${Python3_EXECUTABLE}")
endfunction()

# The time each test took in a whole run, kept in tests/costs.txt, orders a run (the longest
# start first, also in a build that has not run them yet) and bounds each test at twice that
# time, and never under 30 s; a test not in the file has NORVA_TEST_TIMEOUT seconds. Applied at
# the end of each test folder: to its own tests there, to the discovered GoogleTest cases when
# ctest starts.
set(NORVA_TEST_TIMEOUT 60 CACHE STRING
    "Seconds a test not in tests/costs.txt may run (raised for the run that renews the file)")
set(NORVA_TEST_COSTS_SCRIPT ${CMAKE_SOURCE_DIR}/cmake/NorvaTestCosts.cmake)
function(norva_test_costs)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${NORVA_TEST_COSTS_SCRIPT})
  get_property(tests DIRECTORY PROPERTY TESTS)
  if(tests)
    set_tests_properties(${tests} PROPERTIES TIMEOUT ${NORVA_TEST_TIMEOUT})
    set(NORVA_TEST_COSTS_TESTS ${tests})
    include(${NORVA_TEST_COSTS_SCRIPT})
  endif()
endfunction()

# norva_test_dir(<subsystem> <libraries...>)
# The *_test.cpp files of the calling tests/<subsystem>/ folder become GoogleTest programs: one
# for the window tests (those that include Qt's headers, linked with Qt Test), one for the rest,
# and one of its own for each file the folder lists in NORVA_TEST_OWN_PROGRAM (with the reason).
# Their cases are registered with CTest as "<subsystem>.<Suite>.<Case>". Only tests/ calls it, and
# finds GoogleTest and defines norva_test_support (tests/support/) first.
#
# At -O0 under the sanitizers, compiling a test is mostly generating code for the inline functions
# and templates it uses (GoogleTest's, the standard library's), again in each file: a program's
# files are compiled NORVA_TEST_UNITY_BATCH at a time as one unit, so that work is done once a
# unit. Each test file keeps its names in a namespace named after the file, so that helpers of two
# files can share a name.
set(NORVA_TEST_UNITY_BATCH 8 CACHE STRING "Test files compiled together as one unit (1: each alone)")
function(norva_test_dir subsystem)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  set(plain)
  set(window)
  foreach(src ${sources})
    get_filename_component(stem ${src} NAME_WE)
    file(STRINGS ${src} qt REGEX "^#include <Q" LIMIT_COUNT 1)
    if(stem IN_LIST NORVA_TEST_OWN_PROGRAM)
      norva_test_program(${subsystem} ${subsystem}_${stem} "${qt}" ${src} ${ARGN})
    elseif(qt)
      list(APPEND window ${src})
    else()
      list(APPEND plain ${src})
    endif()
  endforeach()
  if(plain)
    norva_test_program(${subsystem} ${subsystem}_tests "" "${plain}" ${ARGN})
  endif()
  if(window)
    norva_test_program(${subsystem} ${subsystem}_window_tests yes "${window}" ${ARGN})
  endif()
  cmake_language(DEFER CALL norva_test_costs)
endfunction()

# The program of a test file: norva_test_target(<variable> <subsystem> <file stem>).
function(norva_test_target variable subsystem stem)
  get_property(target GLOBAL PROPERTY NORVA_TEST_TARGET_${subsystem}_${stem})
  if(NOT target)
    message(FATAL_ERROR "no test program holds tests/${subsystem}/${stem}.cpp")
  endif()
  set(${variable} ${target} PARENT_SCOPE)
endfunction()

function(norva_test_program subsystem exe qt sources)
  add_executable(${exe} ${sources})
  foreach(src ${sources})
    get_filename_component(stem ${src} NAME_WE)
    set_property(GLOBAL PROPERTY NORVA_TEST_TARGET_${subsystem}_${stem} ${exe})
  endforeach()
  list(LENGTH sources count)
  if(count GREATER 1)
    set_target_properties(${exe} PROPERTIES UNITY_BUILD ON
                                            UNITY_BUILD_BATCH_SIZE ${NORVA_TEST_UNITY_BATCH})
  endif()
  target_link_libraries(${exe} PRIVATE ${ARGN} norva_test_support GTest::gtest GTest::gtest_main
                                       GTest::gmock)
  norva_test_options(${exe})
  if(qt)
    set(pch norva_test_qt_pch)
    target_link_libraries(${exe} PRIVATE Qt6::Widgets Qt6::Test)
    norva_test_qt_options(${exe})
  else()
    set(pch norva_test_pch)
  endif()
  if(NOT TARGET ${pch})
    norva_test_pch(${pch})
  endif()
  target_precompile_headers(${exe} REUSE_FROM ${pch})
  # Each program lists its cases right after its link, inside the parallel build, rather than
  # one program after another when ctest starts.
  gtest_discover_tests(${exe}
    TEST_PREFIX "${subsystem}."
    DISCOVERY_MODE POST_BUILD
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${NORVA_TEST_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# At -O0 under the sanitizers a library source's compile, like a test's, is mostly code generated
# again for the inline functions and templates it uses: the sanitizer build compiles a library's
# sources up to NORVA_LIBRARY_UNITY_BATCH at a time as one unit. Every other build compiles each
# source alone, so that its objects are those a user gets and a missing include shows there.
if(NORVA_SANITIZE)
  set(norva_library_unity_default 8)
else()
  set(norva_library_unity_default 1)
endif()
set(NORVA_LIBRARY_UNITY_BATCH ${norva_library_unity_default} CACHE STRING
    "Library sources compiled together as one unit (1: each alone)")

# The names a source declares at the left margin, where a file's own functions, constants, types
# and its module's state (`g`, `state`) are, the layout kept by .clang-format.
function(norva_file_scope_names variable src)
  file(READ ${src} text)
  # Semicolons and brackets would split or join the lines as CMake reads a list.
  string(REPLACE ";" "@" text "${text}")
  string(REPLACE "[" "@" text "${text}")
  string(REPLACE "]" "@" text "${text}")
  string(REGEX MATCHALL "\n[A-Za-z_}][^\n]*" lines "${text}")
  set(names)
  foreach(line IN LISTS lines)
    string(SUBSTRING "${line}" 1 -1 line)
    if(line MATCHES "^(namespace|using namespace|template|extern \"|(class|struct) [A-Za-z0-9_]+@$)")
      continue()
    endif()
    if(line MATCHES "^enum (class |struct )?([A-Za-z_][A-Za-z0-9_]*)")
      list(APPEND names ${CMAKE_MATCH_2})
    elseif(line MATCHES "^} ([A-Za-z_][A-Za-z0-9_]*)@")
      list(APPEND names ${CMAKE_MATCH_1})
    elseif(line MATCHES "^[A-Za-z_][A-Za-z0-9_:<>,*& ]* [*&]*([A-Za-z_][A-Za-z0-9_]*)(\\(| =| ?{|@)")
      list(APPEND names ${CMAKE_MATCH_1})
    endif()
  endforeach()
  # The values of a plain enumeration are names of the file's scope too.
  string(REGEX MATCHALL "\nenum [A-Za-z_][^\n{]*{[^}]*}" enums "${text}")
  foreach(enum IN LISTS enums)
    if(NOT enum MATCHES "^\nenum (class|struct) ")
      string(REGEX REPLACE "^[^{]*{" "" values "${enum}")
      string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" values "${values}")
      list(APPEND names ${values})
    endif()
  endforeach()
  set(${variable} ${names} PARENT_SCOPE)
endfunction()

# Two sources of a library may each give a file-local name its own meaning (each module keeps its
# state in a `g`), which one unit would refuse or, for functions that overload, would silently
# mix: no unit holds two sources that declare one name. The units are as many as the batch size
# asks, or as the sources sharing a name need, and of even size; each source goes to the first
# with room that holds none of its names. Sources added later (the generated parsers) and those
# with options of their own stay alone.
function(norva_library_units target)
  if(NORVA_LIBRARY_UNITY_BATCH LESS 2)
    return()
  endif()
  get_target_property(all ${target} SOURCES)
  set(sources)
  set(declared)
  foreach(src IN LISTS all)
    # A source that takes a namespace's names in (`using namespace dastate;`) could meet with them
    # the names of the sources before it in a unit, and those of the ones after it would meet its
    # own: it stays alone.
    if(src MATCHES "\\.cpp$")
      file(STRINGS ${src} directive REGEX "^using namespace [A-Za-z_:]+;$" LIMIT_COUNT 1)
      if(directive AND NOT directive MATCHES "^using namespace std::")
        continue()
      endif()
    endif()
    if(src MATCHES "\\.cpp$" AND NOT src STREQUAL "${CMAKE_SOURCE_DIR}/cmake/empty.cpp")
      list(APPEND sources ${src})
      norva_file_scope_names(names_${src} ${src})
      list(REMOVE_DUPLICATES names_${src})
      list(APPEND declared ${names_${src}})
    endif()
  endforeach()
  list(LENGTH sources count)
  math(EXPR units "(${count} + ${NORVA_LIBRARY_UNITY_BATCH} - 1) / ${NORVA_LIBRARY_UNITY_BATCH}")
  set(distinct ${declared})
  list(REMOVE_DUPLICATES distinct)
  set(widest 1)
  foreach(name IN LISTS distinct)
    set(others ${declared})
    list(FILTER others INCLUDE REGEX "^${name}$")
    list(LENGTH others sharing_${name})
    if(sharing_${name} GREATER widest)
      set(widest ${sharing_${name}})
    endif()
  endforeach()
  if(widest GREATER units)
    set(units ${widest})
  endif()
  math(EXPR room "(${count} + ${units} - 1) / ${units}")
  # The sources of the most shared names are placed first, one a unit, then the others fill in.
  foreach(src IN LISTS sources)
    set(shared 1)
    foreach(name IN LISTS names_${src})
      if(sharing_${name} GREATER shared)
        set(shared ${sharing_${name}})
      endif()
    endforeach()
    list(APPEND sharing_order_${shared} ${src})
  endforeach()
  set(ordered)
  foreach(shared RANGE ${widest} 1 -1)
    list(APPEND ordered ${sharing_order_${shared}})
  endforeach()
  set(units 0)
  foreach(src IN LISTS ordered)
    set(unit 0)
    while(unit LESS units)
      list(LENGTH unit_${unit} size)
      set(clash NO)
      foreach(name IN LISTS names_${src})
        if(name IN_LIST unit_${unit}_names)
          set(clash YES)
          break()
        endif()
      endforeach()
      if(size LESS room AND NOT clash)
        break()
      endif()
      math(EXPR unit "${unit} + 1")
    endwhile()
    if(unit EQUAL units)
      math(EXPR units "${units} + 1")
      set(unit_${unit})
      set(unit_${unit}_names)
    endif()
    list(APPEND unit_${unit} ${src})
    list(APPEND unit_${unit}_names ${names_${src}})
    set_property(SOURCE ${src} PROPERTY UNITY_GROUP ${target}_${unit})
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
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
  norva_library_units(${target})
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
  norva_library_units(${library})
  target_link_libraries(${library} PUBLIC ${core} Qt6::Widgets ${ARGN})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
    add_executable(${program} ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
    target_link_libraries(${program} PRIVATE ${library})
  endif()
endfunction()
