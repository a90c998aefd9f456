# The Debian package: cpack -G DEB in a build folder. It holds what
# cmake --install puts under /usr, stripped, with the dependencies
# dpkg-shlibdeps finds in the programs (libtelnet2, libasound2, the C and
# C++ run times).
set(VTRX_MAINTAINER "VTRX maintainers <vtrx@example.org>")

# Debian's own files beside the README: the changelog a native package
# carries, from this release's date, and the copyright notice.
execute_process(COMMAND date -R -u -d "${VTRX_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE VTRX_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE)
configure_file(${CMAKE_SOURCE_DIR}/cmake/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.gz
                   COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/debian/changelog
                   DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/debian/changelog.gz ${CMAKE_SOURCE_DIR}/cmake/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vtrx)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VTRX_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The clients are terminal programs (bin); only the simulator is a game.
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "terminal for playing the Vantarion space-combat game on a BBS")
# The extended description; cpack indents it under the summary.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Vantarion is a text-based multi-player space-combat game run by a
bulletin-board host. vtrx3 (the newer release) and vtrx2 (the older) show
the host's text with ANSI colours, read the game's messages into a control
panel, and turn hot keys, macros and an autopilot into game commands.

They reach the host over telnet through a built-in modem, through a
command such as ssh, or over a serial line. The package also holds
vantarion_host, a small game host to play them against.")
find_program(VTRX_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VTRX_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libasound2 (>= 1.0.16), libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 12), libtelnet2 (>= 0.21)")
endif()
# The terminal description a command on the line is told (exec:).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ncurses-term)
include(CPack)
