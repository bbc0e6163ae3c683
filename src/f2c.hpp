// The program's only door to libf2c, the f2c run-time library.
#pragma once

// <f2c.h> includes <inttypes.h>, which must not be read inside extern "C",
// so <cinttypes> comes first. It also defines abs, min, max, dabs, dmin, dmax
// and the bit_* helpers as function-like macros, which would break standard
// headers included after it; they are dropped right away. Its types and
// declarations are this header's to give: its users include this one alone.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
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
// STOP: with an empty text it prints nothing and exits with status 0.
[[noreturn]] int s_stop(char *text, ftnlen length);

// Start-up and exit, which the program's process entry takes in hand.
extern int xargc;
extern char **xargv;
void f_init();
void f_exit();
// Where libf2c ends a fatal error: the program defines it (entry.cpp).
void sig_die(const char *message, int core);

// This program's routines, under the names libf2c's conventions give them.
int MAIN__();
void swap_(real *c, real *d);
}

// libf2c's exit processing, run once, without harm to the files behind the
// standard streams (entry.cpp).
void close_units();

// The reason the first record failed to reach standard output: an errno
// value, -1 when the stream failed without saying why, 0 while all is well.
// It is taken as soon as a record fails: when standard output is line
// buffered or unbuffered, the write happens inside libf2c, and by the end of
// the run errno no longer tells why.
inline int stdout_error = 0;

// Called right after an operation on standard output, with whether it failed.
inline void note_stdout_error(bool failed)
{
    if (stdout_error == 0 && failed)
        stdout_error = errno != 0 ? errno : -1;
}

// One output record of two single-precision items under the format of
// `record`. The statuses are not examined: the records set no error branch,
// so a failure that libf2c detects ends the run there.
inline void write_pair(cilist &record, real &first, real &second)
{
    static ftnint one = 1;
    errno = 0;
    s_wsfe(&record);
    do_fio(&one, reinterpret_cast<char *>(&first), sizeof first);
    do_fio(&one, reinterpret_cast<char *>(&second), sizeof second);
    e_wsfe();
    note_stdout_error(ferror_unlocked(stdout) != 0); // one thread: the unlocked test, inlined
}
