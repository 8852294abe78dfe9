# What `cmake --install` puts on a machine, and the Debian package made of exactly that (CPack).
# Only the console and its documentation are installed: test programs, benchmarks and the
# stand-in server are development tools and have no install rules.
include(GNUInstallDirs)

set(ZEMBROVA_PACKAGE_NAME zembrova-client)  # Debian package names allow no underscore

install(TARGETS zembrova_client RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual page's title carries the project's version (@PROJECT_VERSION@ in its source).
# Manual pages are installed compressed, as Debian's man pages are; -n keeps the file free of
# the build's time stamp, so that the same page gives the same bytes.
configure_file(${PROJECT_SOURCE_DIR}/doc/zembrova_client.1 ${PROJECT_BINARY_DIR}/doc/zembrova_client.1
               @ONLY)
set(manual_page ${PROJECT_BINARY_DIR}/doc/zembrova_client.1.gz)
add_custom_command(
  OUTPUT ${manual_page}
  COMMAND gzip -9 -n -c ${PROJECT_BINARY_DIR}/doc/zembrova_client.1 > ${manual_page}
  DEPENDS ${PROJECT_BINARY_DIR}/doc/zembrova_client.1
  VERBATIM)
add_custom_target(zembrova_client_manual DEPENDS ${manual_page})
# Whatever builds the console also builds its page, so an install after any build finds it.
add_dependencies(zembrova_client zembrova_client_manual)
install(FILES ${manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${PROJECT_SOURCE_DIR}/doc/zembrova_client.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions
        RENAME zembrova_client)
install(FILES ${PROJECT_SOURCE_DIR}/doc/README.md
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${ZEMBROVA_PACKAGE_NAME})

# Debian's policy asks every package for a copyright file and a changelog, which a native
# package (one whose version has no Debian revision) names changelog.gz. They describe the package,
# so only the package carries them: `cmake --install` leaves them out. Compressed as the manual
# page is, without a time stamp.
set(package_doc ${PROJECT_BINARY_DIR}/package-doc)
add_custom_command(
  OUTPUT ${package_doc}/changelog.gz ${package_doc}/copyright
  COMMAND ${CMAKE_COMMAND} -E make_directory ${package_doc}
  COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/cmake/debian/changelog > ${package_doc}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${package_doc}
  DEPENDS ${PROJECT_SOURCE_DIR}/cmake/debian/changelog ${PROJECT_SOURCE_DIR}/cmake/debian/copyright
  VERBATIM)
add_custom_target(zembrova_client_package_doc DEPENDS ${package_doc}/changelog.gz
                                                      ${package_doc}/copyright)
add_dependencies(zembrova_client zembrova_client_package_doc)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${ZEMBROVA_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "command-line console of the Zembrova graph database")
# Lines of the extended description stay within 80 columns, as Debian's policy recommends.
set(CPACK_PACKAGE_DESCRIPTION
    "Logs in to a Zembrova server node over gRPC, runs statements given on the\n"
    "command line, in a file or typed at an interactive prompt with history, and\n"
    "prints their results as text tables.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_CONTACT "Zembrova console developers <console@zembrova.invalid>"
    CACHE STRING "Maintainer named in the Debian package")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Copied into the package beside what the install rules put there.
set(CPACK_INSTALLED_DIRECTORIES
    ${package_doc}
    ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_DATAROOTDIR}/doc/${ZEMBROVA_PACKAGE_NAME})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Run-time dependencies come from the shared libraries the console links, as dpkg-shlibdeps
# finds them, so that they follow the libraries of the machine that builds the package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The programs that draw graphs (\graph, the boxart format): the console runs them when they are
# installed and says which package to install when they are not, so they are recommended only.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "graphviz, libgraph-easy-perl")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
