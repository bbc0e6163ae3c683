# Warnings, and the hardening that this toolchain and target accept, each
# flag checked at configure time. They go before the builder's CXXFLAGS and
# LDFLAGS on the command line, so that where the two differ the builder's win.
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)

set(SWAPDEMO_WARNINGS "-Wall -Wextra" CACHE STRING "Warning options for the compiler")
# The build type's own flags (Release: -O2 -DNDEBUG), which CMake would put
# after CMAKE_CXX_FLAGS, go before the builder's as well (at the end of this
# file): a builder's -O0 or -Os is then the last -O on the line.
string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
if(build_type)
  set(type_flags " ${CMAKE_CXX_FLAGS_${build_type}}")
endif()
option(SWAPDEMO_HARDENING "Harden the program as far as the toolchain and target allow" ON)

set(SWAPDEMO_HARDENING_CXXFLAGS "")
set(SWAPDEMO_HARDENING_LDFLAGS "")
if(SWAPDEMO_HARDENING)
  # PIE, the stack protector, stack clash protection, and protection of
  # indirect branches: CET where the target is x86, PAC and BTI on arm64.
  # A flag that clang merely warns is unused for the target does not count.
  set(CMAKE_REQUIRED_FLAGS -Werror)
  foreach(flag -fPIE -fstack-protector-strong -fstack-clash-protection -fcf-protection -mbranch-protection=standard)
    string(MAKE_C_IDENTIFIER "SWAPDEMO_CXX${flag}" accepted)
    check_cxx_compiler_flag(${flag} ${accepted})
    if(${accepted})
      string(APPEND SWAPDEMO_HARDENING_CXXFLAGS " ${flag}")
    endif()
  endforeach()

  # Some compilers define _FORTIFY_SOURCE themselves when optimizing, and a
  # builder's CPPFLAGS may too; a second definition would be an error.
  set(CMAKE_REQUIRED_FLAGS "-Werror -O2")
  check_cxx_source_compiles("#ifdef _FORTIFY_SOURCE\n#error defined\n#endif\nint main() { return 0; }"
                            SWAPDEMO_FORTIFY_UNDEFINED)
  unset(CMAKE_REQUIRED_FLAGS)
  # It needs optimisation: not where the last -O on the line is -O0, as
  # with DEB_BUILD_OPTIONS=noopt, or where there is none.
  string(REGEX MATCHALL "(^| )-O[^ ]*" levels "${type_flags} ${CMAKE_CXX_FLAGS}")
  list(POP_BACK levels level)
  if(SWAPDEMO_FORTIFY_UNDEFINED AND level MATCHES "^ -O([1-9gsz]|fast)?$")
    string(APPEND SWAPDEMO_HARDENING_CXXFLAGS " -D_FORTIFY_SOURCE=2")
  endif()

  # PIE, full RELRO (relocations read-only, every symbol bound at start-up)
  # and a stack that cannot be executed.
  foreach(flag -pie -Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack)
    string(MAKE_C_IDENTIFIER "SWAPDEMO_LD${flag}" accepted)
    check_linker_flag(CXX ${flag} ${accepted})
    if(${accepted})
      string(APPEND SWAPDEMO_HARDENING_LDFLAGS " ${flag}")
    endif()
  endforeach()
  message(STATUS "swapdemo hardening:${SWAPDEMO_HARDENING_CXXFLAGS}${SWAPDEMO_HARDENING_LDFLAGS}")
endif()

# Start-up cost, which is most of a run's, not hardening. -fPIC: the C
# library's stdout and stderr reached through the GOT, not copied into the
# program at start-up (a position-independent program still). No look-ups at
# start-up for the weak symbols of the toolchain's start files that nothing
# defines (_ITM_*, __gmon_start__): a linker that ignores the option with a
# warning (arm's, arm64's, MIPS's, RISC-V's, s390x's) does not count as
# taking it. The check makes the warning fatal in the flag itself, before
# the option, as ld reads its options in order: check_linker_flag replaces
# CMAKE_REQUIRED_LINK_OPTIONS with the flag, and its own pattern for the
# warning quotes the flag as given to the compiler (-Wl,-z,...), not as ld
# says it (-z ...).
set(CMAKE_REQUIRED_FLAGS -Werror)
check_cxx_compiler_flag(-fPIC SWAPDEMO_CXX_fPIC)
check_linker_flag(CXX -Wl,--fatal-warnings,-z,nodynamic-undefined-weak SWAPDEMO_LD_nodynamic_undefined_weak)
unset(CMAKE_REQUIRED_FLAGS)
set(startup_cxxflags "")
set(startup_ldflags "")
if(SWAPDEMO_CXX_fPIC)
  set(startup_cxxflags " -fPIC")
endif()
if(SWAPDEMO_LD_nodynamic_undefined_weak)
  set(startup_ldflags " -Wl,-z,nodynamic-undefined-weak")
endif()
message(STATUS "swapdemo start-up:${startup_cxxflags}${startup_ldflags}")

# For make bench, which builds its C peer with the same hardening.
set(SWAPDEMO_HARDENING_CXXFLAGS "${SWAPDEMO_HARDENING_CXXFLAGS}" CACHE INTERNAL "")
set(SWAPDEMO_HARDENING_LDFLAGS "${SWAPDEMO_HARDENING_LDFLAGS}" CACHE INTERNAL "")

# Normal variables over the cache's, which keeps the builder's flags alone.
if(build_type)
  set(CMAKE_CXX_FLAGS_${build_type} "")
endif()
string(STRIP "${SWAPDEMO_WARNINGS}${SWAPDEMO_HARDENING_CXXFLAGS}${startup_cxxflags}${type_flags} ${CMAKE_CXX_FLAGS}"
  CMAKE_CXX_FLAGS)
string(STRIP "${SWAPDEMO_HARDENING_LDFLAGS}${startup_ldflags} ${CMAKE_EXE_LINKER_FLAGS}" CMAKE_EXE_LINKER_FLAGS)
