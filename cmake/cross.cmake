# Cross-building for the Debian architecture SWAPDEMO_ARCH (make cross): the
# compiler from g++-TRIPLET, the target's libf2c2-dev and libgtest-dev
# unpacked into SWAPDEMO_SYSROOT (scripts/sysroot). There is no binfmt_misc
# handler to run the target's programs directly, so the tests run them under
# qemu-user, with the sysroot as their root.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SWAPDEMO_ARCH SWAPDEMO_SYSROOT)
foreach(field GNU_TYPE MULTIARCH GNU_CPU)
  execute_process(COMMAND dpkg-architecture -a "${SWAPDEMO_ARCH}" -qDEB_HOST_${field}
    OUTPUT_VARIABLE ${field} OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
endforeach()
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${GNU_CPU})
set(CMAKE_LIBRARY_ARCHITECTURE ${MULTIARCH})
set(CMAKE_CXX_COMPILER ${GNU_TYPE}-g++)
set(CMAKE_FIND_ROOT_PATH "${SWAPDEMO_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# qemu-user names some targets its own way.
string(REGEX REPLACE "^i686$" "i386" qemu ${GNU_CPU})
string(REGEX REPLACE "^powerpc64le$" "ppc64le" qemu ${qemu})
find_program(SWAPDEMO_QEMU qemu-${qemu}-static)
if(SWAPDEMO_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${SWAPDEMO_QEMU};-L;${SWAPDEMO_SYSROOT}")
endif()
