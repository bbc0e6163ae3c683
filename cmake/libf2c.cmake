# libf2c, the f2c run-time library: the program's start-up, output and stop.
# Linked statically where there is an archive, the installed program needs
# the C library alone, and starts faster: no libf2c.so to load and bind.
set(SWAPDEMO_STATIC_F2C AUTO CACHE STRING "Link libf2c statically: AUTO (where libf2c.a exists), ON or OFF")
set_property(CACHE SWAPDEMO_STATIC_F2C PROPERTY STRINGS AUTO ON OFF)
find_path(F2C_INCLUDE_DIR f2c.h)
find_library(F2C_STATIC_LIBRARY NAMES libf2c.a)
find_library(F2C_SHARED_LIBRARY NAMES libf2c.so)
if(NOT F2C_INCLUDE_DIR OR NOT (F2C_STATIC_LIBRARY OR F2C_SHARED_LIBRARY))
  message(FATAL_ERROR "libf2c (f2c.h and libf2c) not found: install the Debian package libf2c2-dev (make run installs it, with the build's other packages)")
endif()
if(NOT SWAPDEMO_STATIC_F2C MATCHES "^(AUTO|ON|OFF)$")
  message(FATAL_ERROR "SWAPDEMO_STATIC_F2C must be AUTO, ON or OFF, not '${SWAPDEMO_STATIC_F2C}'")
endif()

# libf2c's record cursor and high-water mark, f__cursor and f__hiwater, are
# read and written as glibc's 8-byte __off64_t by every object of the library
# but the one that defines them: that one (err.c) reads libf2c's own system
# header before any of glibc's, and so takes the plain off_t. On a 32-bit
# system without large-file offsets that is 4 bytes, and each write of the
# cursor runs over what follows it: the records come out cut short or empty,
# or the run dies. f2c_cursor(LIBRARY SIZE KIND SEEN) reads what LIBRARY
# defines: SIZE, the bytes of f__cursor (0 where it is missing, or where
# f__hiwater has another size); KIND, "common" where both are common symbols
# (nm's C, or c: MIPS's small common), "defined" where either is defined in
# a section (any other letter); SEEN, nm's lines that define them.
if(NOT CMAKE_NM)
  message(FATAL_ERROR "nm not found, which reads libf2c's symbols: install binutils")
endif()
function(f2c_cursor library size kind seen)
  set(dynamic "")
  if(library MATCHES "\\.so$")
    set(dynamic -D)
  endif()
  execute_process(COMMAND "${CMAKE_NM}" ${dynamic} -S "${library}" OUTPUT_VARIABLE symbols ERROR_QUIET)
  set(sizes "")
  set(lines "")
  set(${kind} common PARENT_SCOPE)
  foreach(name f__cursor f__hiwater)
    # nm -S: VALUE SIZE LETTER NAME; no SIZE where the object gives none,
    # no VALUE either where the symbol is undefined (U), as in libf2c.a's
    # objects that use the two.
    string(REGEX MATCHALL "[0-9a-fA-F]+( [0-9a-fA-F]+)? [A-Za-z] ${name}\n" found "${symbols}")
    string(REPLACE "\n" "" found "${found}")
    list(APPEND lines ${found})
    string(REGEX MATCH "[0-9a-fA-F]+ ([0-9a-fA-F]+) ([A-Za-z]) ${name}\n" found "${symbols}")
    set(bytes 0)
    if(found)
      math(EXPR bytes "0x${CMAKE_MATCH_1}")
      if(NOT CMAKE_MATCH_2 MATCHES "^[Cc]$")
        set(${kind} defined PARENT_SCOPE)
      endif()
    endif()
    list(APPEND sizes ${bytes})
  endforeach()
  list(REMOVE_DUPLICATES sizes)
  list(LENGTH sizes count)
  if(count EQUAL 1)
    set(${size} ${sizes} PARENT_SCOPE)
  else()
    set(${size} 0 PARENT_SCOPE)
  endif()
  if(NOT lines)
    set(lines "no definition of either")
  endif()
  list(JOIN lines "; " lines)
  set(${seen} "${lines}" PARENT_SCOPE)
endfunction()

# The mend: the program defines the two itself, in 8 bytes (src/f2c_cursor.cpp).
# Its definition takes the place of a common symbol in libf2c.a, and of
# libf2c.so's, whose references it interposes; not of a defined one in
# libf2c.a, which would be defined twice: the shared link is taken then.
set(f2c_static OFF)
if(F2C_STATIC_LIBRARY AND NOT SWAPDEMO_STATIC_F2C STREQUAL "OFF")
  set(f2c_static ON)
endif()
set(f2c_why "")
if(f2c_static)
  f2c_cursor("${F2C_STATIC_LIBRARY}" cursor_size cursor_kind cursor_seen)
  if(cursor_size EQUAL 4 AND cursor_kind STREQUAL "defined" AND SWAPDEMO_STATIC_F2C STREQUAL "AUTO"
     AND F2C_SHARED_LIBRARY)
    set(f2c_static OFF)
    set(f2c_why " (libf2c.a defines its 4-byte record cursor, which only libf2c.so lets the program replace)")
  endif()
endif()
if(SWAPDEMO_STATIC_F2C STREQUAL "ON" AND NOT F2C_STATIC_LIBRARY)
  message(FATAL_ERROR "SWAPDEMO_STATIC_F2C=ON, but there is no libf2c.a: install libf2c2-dev, or configure with AUTO or OFF")
elseif(NOT f2c_static AND NOT F2C_SHARED_LIBRARY)
  message(FATAL_ERROR "SWAPDEMO_STATIC_F2C=OFF, but there is no libf2c.so: install libf2c2-dev, or configure with AUTO or ON")
endif()
if(f2c_static)
  set(F2C_LIBRARY "${F2C_STATIC_LIBRARY}")
  set(SWAPDEMO_F2C_LINK static CACHE INTERNAL "How libf2c is linked, for the package's tests")
  message(STATUS "swapdemo links libf2c statically: ${F2C_LIBRARY}")
else()
  set(F2C_LIBRARY "${F2C_SHARED_LIBRARY}")
  set(SWAPDEMO_F2C_LINK shared CACHE INTERNAL "How libf2c is linked, for the package's tests")
  message(STATUS "swapdemo links libf2c as a shared library: ${F2C_LIBRARY}${f2c_why}")
  f2c_cursor("${F2C_LIBRARY}" cursor_size cursor_kind cursor_seen)
endif()

set(SWAPDEMO_F2C_CURSOR OFF)
if(cursor_size EQUAL 4 AND NOT (f2c_static AND cursor_kind STREQUAL "defined"))
  set(SWAPDEMO_F2C_CURSOR ON)
  message(STATUS "swapdemo mends libf2c's record cursor: ${F2C_LIBRARY} defines f__cursor and f__hiwater "
    "in 4 bytes, its other objects use 8; the program defines them in 8")
elseif(NOT cursor_size EQUAL 8)
  # A libf2c that the mend cannot reach builds no program, rather than one
  # that would print anything but the listing.
  if(CMAKE_CROSSCOMPILING)
    set(arch "${SWAPDEMO_ARCH}")
  else()
    execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  # The package's version tops its changelog: a binary-only rebuild's
  # (+bN) in the architecture's own.
  set(version "of unknown version")
  set(doc "${F2C_INCLUDE_DIR}/../share/doc/libf2c2-dev")
  foreach(changelog "${doc}/changelog.Debian.gz" "${doc}/changelog.Debian.${arch}.gz")
    if(NOT EXISTS "${changelog}")
      continue()
    endif()
    execute_process(COMMAND gzip -dc "${changelog}" OUTPUT_VARIABLE top ERROR_QUIET)
    string(REGEX MATCH "^[^ ]+ \\(([^)]+)\\)" top "${top}")
    set(version "${CMAKE_MATCH_1}")
  endforeach()
  file(REMOVE "${PROJECT_BINARY_DIR}/swapdemo")
  if(cursor_size EQUAL 4)
    set(fault "${F2C_LIBRARY} defines f__cursor and f__hiwater in 4 bytes, where the program cannot replace them; libf2c.so would let it (SWAPDEMO_STATIC_F2C=AUTO or OFF)")
  else()
    set(fault "${F2C_LIBRARY} has an f__cursor and f__hiwater of ${cursor_size} bytes (0: missing, or of two sizes), which the program cannot match (nm -S shows: ${cursor_seen})")
  endif()
  message(FATAL_ERROR "libf2c ${version} for ${arch}: its record cursor cannot be mended\n${fault}")
endif()

add_library(f2c::f2c UNKNOWN IMPORTED)
set_target_properties(f2c::f2c PROPERTIES
  IMPORTED_LOCATION "${F2C_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${F2C_INCLUDE_DIR}")
if(SWAPDEMO_F2C_CURSOR)
  # Linked into every program that links libf2c: the program itself, its tests and probes.
  add_library(f2c_cursor OBJECT src/f2c_cursor.cpp)
  target_include_directories(f2c_cursor PRIVATE "${F2C_INCLUDE_DIR}")
  target_link_libraries(f2c::f2c INTERFACE $<TARGET_OBJECTS:f2c_cursor>)
endif()
