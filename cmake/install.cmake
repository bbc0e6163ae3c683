# What cmake --install puts where.
include(GNUInstallDirs)

configure_file(doc/swapdemo.1.in swapdemo.1 @ONLY)
install(TARGETS swapdemo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/swapdemo.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
