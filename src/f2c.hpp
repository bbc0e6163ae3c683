// The program's only door to libf2c, the f2c run-time library.
#pragma once

// <f2c.h> defines abs, min, max, dabs, dmin, dmax and the bit_* helpers as
// function-like macros, which would break standard headers included after
// it: the standard headers come first, and the macros are dropped right
// away. Its types and declarations are this header's to give: its users
// include this one alone.
#include <cstdint>
#include <limits>

extern "C" {
#include <f2c.h> // IWYU pragma: export
}

#undef abs
#undef dabs
#undef min
#undef max
#undef dmin
#undef dmax
#undef bit_test
#undef bit_clear
#undef bit_set

// The exchange rests on these widths, and do_fio is told 4 bytes per item.
static_assert(sizeof(integer) == 4 && sizeof(ftnint) == 4 && sizeof(ftnlen) == 4,
              "libf2c built with 32-bit integers");
static_assert(sizeof(real) == 4 && std::numeric_limits<real>::is_iec559, "real is IEEE 754 binary32");

extern "C" {
// Formatted sequential write: start a record, hand it items, end it.
int s_wsfe(cilist *record);
int do_fio(ftnint *count, char *item, ftnlen length);
int e_wsfe();
// STOP: with an empty text it prints nothing and calls exit(0).
[[noreturn]] int s_stop(char *text, ftnlen length);

// The start-up that libf2c's own main() would do: the arguments, for its
// argument routines, and the connection of its standard units.
extern int xargc;
extern char **xargv;
void f_init();

// The names libf2c calls: the main program, and where a fatal error of the
// library ends; and this program's swap routine, named by the same rules.
int MAIN__();
void sig_die(const char *message, int core);
void swap_(real *c, real *d);

// The record cursor and high-water mark, as libf2c's formatted I/O takes
// them; the program defines them only where libf2c's own are too narrow
// (f2c_cursor.cpp).
extern std::int64_t f__cursor;
extern std::int64_t f__hiwater;
}
