# What `cmake --install` puts under the prefix: the programs in bin/, the shipped catalogues,
# language files and icons of adm/ in share/norva/adm/ (where the programs look for them,
# relative to their own bin/, when TAVO_ADM is unset), and the manual pages in share/man/man1/;
# each folder as GNUInstallDirs names it (CMAKE_INSTALL_BINDIR, _DATADIR, _MANDIR). The programs
# are built knowing the path from the one to the other, so the tree still runs after a move.
set(norva_programs nvt_edigeo tv_cache zelhubd zelrpcc NvImCod nv_upstream)
foreach(program ${norva_programs})
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

install(DIRECTORY ${CMAKE_SOURCE_DIR}/adm/ DESTINATION ${NORVA_ADM_INSTALL_DIR})

# The pages carry the family's version.
foreach(program ${norva_programs})
  configure_file(${CMAKE_SOURCE_DIR}/man/${program}.1 ${CMAKE_BINARY_DIR}/man/${program}.1 @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/man/${program}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
