# The independent metafile checker (mtfl_check.py) as ctest tests:
# - over every metafile that the edigeo test programs write into <build>/tests/edigeo/metafiles
#   (mtfltest::MetafileDir), after those tests (fixture edigeo_metafiles; the folder is emptied
#   first by fixture edigeo_metafile_dir, so only this run's files are checked);
# - over the golden files, which must conform;
# - over each hand-broken file of tests/data/edigeo/broken, which it must refuse.
set(mtfl_check ${CMAKE_CURRENT_SOURCE_DIR}/mtfl_check.py)
set(mtfl_written ${CMAKE_BINARY_DIR}/tests/edigeo/metafiles)

add_test(NAME edigeo.MetafileChecker.EmptiesOutputFolder
         COMMAND ${CMAKE_COMMAND} -E rm -rf ${mtfl_written})
set_tests_properties(edigeo.MetafileChecker.EmptiesOutputFolder PROPERTIES
                     FIXTURES_SETUP edigeo_metafile_dir)

add_test(NAME edigeo.MetafileChecker.WrittenFilesConform
         COMMAND Python3::Interpreter ${mtfl_check} ${mtfl_written})
set_tests_properties(edigeo.MetafileChecker.WrittenFilesConform PROPERTIES
                     FIXTURES_REQUIRED "edigeo_metafiles;edigeo_metafile_dir")

add_test(NAME edigeo.MetafileChecker.GoldenFilesConform
         COMMAND Python3::Interpreter ${mtfl_check} ${CMAKE_SOURCE_DIR}/tests/data/edigeo/ONEBLK.GEN)

file(GLOB mtfl_broken ${CMAKE_SOURCE_DIR}/tests/data/edigeo/broken/*.GEN)
foreach(broken ${mtfl_broken})
  get_filename_component(stem ${broken} NAME_WE)
  add_test(NAME edigeo.MetafileChecker.Refuses${stem}
           COMMAND Python3::Interpreter ${mtfl_check} ${broken})
  set_tests_properties(edigeo.MetafileChecker.Refuses${stem} PROPERTIES
                       PASS_REGULAR_EXPRESSION "0 of 1 metafiles conform"
                       FAIL_REGULAR_EXPRESSION "Traceback")
endforeach()

# The tests are known by name only once discovered, at test time: this file, included after
# the discovery files, makes every test of the edigeo programs a setup of the checker.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/mtfl_check_fixtures.cmake [=[
get_cmake_property(mtfl_variables VARIABLES)
foreach(mtfl_variable IN LISTS mtfl_variables)
  if(mtfl_variable MATCHES "^edigeo_.*_TESTS$")
    foreach(mtfl_test IN LISTS ${mtfl_variable})
      set_tests_properties("${mtfl_test}" PROPERTIES
                           FIXTURES_SETUP edigeo_metafiles
                           FIXTURES_REQUIRED edigeo_metafile_dir)
    endforeach()
  endif()
endforeach()
]=])
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
             ${CMAKE_CURRENT_BINARY_DIR}/mtfl_check_fixtures.cmake)
