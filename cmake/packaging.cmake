# Packages made by CPack from what the installation carries:
#   cpack -G DEB   a Debian package (on Debian), with its dependencies found
#                  by dpkg-shlibdeps (SQLite's library for zarvo-hydat,
#                  libcurl's for zarvo-realtime);
#   cpack -G ZIP   from the Windows build: the programs, the manual pages as
#                  text, the documents and the example project.
# The version is the project's (CMakeLists.txt), as --version shows it.
set(CPACK_PACKAGE_NAME zarvo)
set(CPACK_PACKAGE_VENDOR "The Zarvo developers")
set(CPACK_PACKAGE_CONTACT "The Zarvo developers <zarvo@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "yearly reservoir-release and lake-level files from recorded daily discharges")
set(CPACK_PACKAGE_DESCRIPTION
    "Zarvo turns the recorded daily discharges of lake and reservoir outlet\n\
stations, as the Water Survey of Canada exports them, into the yearly\n\
reservoir-release (EnSim tb0) and initial-lake-level (EnSim pt2) files a\n\
hydrological model reads. zarvo-hydat writes its station files from the\n\
national HYDAT database; zarvo-realtime writes the days since from the\n\
survey's provisional real-time data.")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/zarvo/zarvo")
  # What Debian asks of every package's documents: its copyright and a
  # changelog, compressed (changelog.gz: the package is Debian's own build
  # of its sources, a native package).
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright DESTINATION ${ZARVO_INSTALL_DOCDIR})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in
                 ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
  find_program(ZARVO_GZIP gzip)
  if(ZARVO_GZIP)
    add_custom_command(
      OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.gz
      COMMAND ${ZARVO_GZIP} -9n -c ${CMAKE_BINARY_DIR}/debian/changelog
              > ${CMAKE_BINARY_DIR}/debian/changelog.gz
      DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog)
    add_custom_target(zarvo_debian_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.gz)
    install(FILES ${CMAKE_BINARY_DIR}/debian/changelog.gz DESTINATION ${ZARVO_INSTALL_DOCDIR})
  endif()
endif()
include(CPack)
