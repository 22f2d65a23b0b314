# What `cmake --install` puts under the prefix: the programs in bin/, the shipped catalogues,
# language files and icons of adm/ in share/norva/adm/ (where the programs look for them,
# relative to their own bin/, when TAVO_ADM is unset), and the manual pages in share/man/man1/.
# The paths are fixed because the programs find the administration directory from bin/.
set(norva_programs nvt_edigeo tv_cache zelhubd zelrpcc NvImCod nv_upstream)
foreach(program ${norva_programs})
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION bin)
  endif()
endforeach()

install(DIRECTORY ${CMAKE_SOURCE_DIR}/adm/ DESTINATION share/norva/adm)

# The pages carry the family's version.
foreach(program ${norva_programs})
  configure_file(${CMAKE_SOURCE_DIR}/man/${program}.1 ${CMAKE_BINARY_DIR}/man/${program}.1 @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/man/${program}.1 DESTINATION share/man/man1)
endforeach()
