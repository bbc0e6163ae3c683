# make package: a Debian package of the installed tree, through CPack.
set(SWAPDEMO_MAINTAINER "The swapdemo developers <swapdemo@example.org>"
    CACHE STRING "Maintainer of the Debian package, as \"Name <address>\"")

# debian/copyright carries LICENSE in the machine-readable format: its text
# after the title and copyright lines, each line indented, blank lines as " .".
file(READ LICENSE text)
string(REGEX REPLACE "^[^\n]*\n\n[^\n]*\n\n" "" text "${text}")
string(STRIP "${text}" text)
string(REPLACE "\n\n" "\n.\n" text "${text}")
string(REPLACE "\n" "\n " SWAPDEMO_LICENSE_TEXT " ${text}")
configure_file(doc/copyright.in copyright @ONLY)
configure_file(doc/changelog.in changelog @ONLY)

# Debian's layout differs from a plain install: compressed manual and
# changelog, copyright in place of LICENSE. CPack's own install run sets
# SWAPDEMO_DEBIAN_LAYOUT, so cmake --install is left as it is.
install(CODE "set(SWAPDEMO_PACKAGING_DIR \"${PROJECT_BINARY_DIR}\")")
install(SCRIPT cmake/debian-layout.cmake)
set(CPACK_CUSTOM_INSTALL_VARIABLES SWAPDEMO_DEBIAN_LAYOUT=ON)

# The same package from the same commit: CPack stamps every member of the
# archives with SOURCE_DATE_EPOCH, which it reads when it runs.
file(CONFIGURE OUTPUT cpack-project.cmake CONTENT "set(ENV{SOURCE_DATE_EPOCH} @SWAPDEMO_SOURCE_DATE_EPOCH@)\n" @ONLY)
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/cpack-project.cmake")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME swapdemo)
set(CPACK_PACKAGE_CONTACT "${SWAPDEMO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two reals swapped through an integer temporary")
set(CPACK_PACKAGE_DESCRIPTION "swapdemo prints two single-precision variables, hands them by
reference to an exchange routine whose temporary is a 32-bit integer, and
prints them again: the second comes back as 5.000, not 5.600, since the
integer kept only the whole part, while the first receives 2.34 bit for bit.
It is written on libf2c, the f2c run-time library.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
