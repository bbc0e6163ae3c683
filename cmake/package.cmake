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
# What the binary holds of libf2c: linked statically, the library's code,
# under its own notice; linked with libf2c.so, nothing, and the package
# depends on libf2c2, which carries that notice.
if(f2c_static)
  set(SWAPDEMO_F2C_COMMENT "/usr/bin/swapdemo is linked statically with libf2c, the f2c run-time
 library (Debian package libf2c2-dev), and so contains libf2c's code, under
 the ATT licence below.")
  set(SWAPDEMO_F2C_COPYRIGHT "\n 1990-1997 AT&T, Lucent Technologies, and Bellcore")
  set(SWAPDEMO_LICENSES "Expat and ATT")
  file(READ doc/libf2c-license.in SWAPDEMO_F2C_LICENSE)
else()
  set(SWAPDEMO_F2C_COMMENT "/usr/bin/swapdemo is linked with the shared library of libf2c, the f2c
 run-time library (package libf2c2, on which this package depends), and
 contains none of libf2c's code.")
  set(SWAPDEMO_F2C_COPYRIGHT "")
  set(SWAPDEMO_LICENSES "Expat")
  set(SWAPDEMO_F2C_LICENSE "")
endif()
configure_file(doc/copyright.in copyright @ONLY)

# The changelog's top entry names the version that project() gives.
file(STRINGS doc/changelog.in top LIMIT_COUNT 1)
string(REGEX MATCH "^swapdemo \\(([^)]*)\\)" top "${top}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "doc/changelog.in begins with version '${CMAKE_MATCH_1}', but project() says ${PROJECT_VERSION}: add an entry for ${PROJECT_VERSION} at the top of doc/changelog.in")
endif()
configure_file(doc/changelog.in changelog @ONLY)

# Debian's layout differs from a plain install: compressed manual,
# changelog and README, copyright in place of LICENSE. CPack's own install run sets
# SWAPDEMO_DEBIAN_LAYOUT, so cmake --install is left as it is.
install(CODE "set(SWAPDEMO_PACKAGING_DIR \"${PROJECT_BINARY_DIR}\")\nset(SWAPDEMO_STRIP \"${CMAKE_STRIP}\")")
install(SCRIPT cmake/debian-layout.cmake)
set(CPACK_CUSTOM_INSTALL_VARIABLES SWAPDEMO_DEBIAN_LAYOUT=ON)

# cpack reads this file when it runs, and so the builder's environment of
# that moment. The same package from the same commit: CPack stamps every
# member of the archives with SOURCE_DATE_EPOCH, the packager's if it is
# set now, else the one that configure took. DEB_BUILD_OPTIONS' nostrip
# keeps the symbols.
file(CONFIGURE OUTPUT cpack-project.cmake CONTENT [[
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} @SWAPDEMO_SOURCE_DATE_EPOCH@)
endif()
if("$ENV{DEB_BUILD_OPTIONS}" MATCHES "(^|[ \t])nostrip([ \t]|$)")
  set(CPACK_STRIP_FILES OFF)
endif()
]] @ONLY)
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/cpack-project.cmake")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME swapdemo)
set(CPACK_PACKAGE_CONTACT "${SWAPDEMO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two reals swapped through an integer temporary")
set(CPACK_PACKAGE_DESCRIPTION "swapdemo shows what happens when two single-precision variables are
handed by reference to an exchange routine whose temporary is a 32-bit
integer. It is written on libf2c, the f2c run-time library.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
# The release tarball is make dist's; CPack's package_source would pack the
# build tree with the sources. Without this file CMake adds no such target.
file(REMOVE "${PROJECT_BINARY_DIR}/CPackSourceConfig.cmake")
