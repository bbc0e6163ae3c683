// What the program's routines take from the process around them
// (process.cpp): the one way to write a record, and the end of the output.
#pragma once

#include "f2c.hpp"

#include <cerrno>
#include <cstdio>

// The reason of the first failure on standard output: an errno value, -1
// when the stream failed without saying why, 0 while all is well.
inline int stdout_error = 0;

// Called right after an operation on standard output, with errno cleared
// before it, and whether it failed.
inline void note_stdout_error(bool failed)
{
    if (stdout_error == 0 && failed)
        stdout_error = errno != 0 ? errno : -1;
}

// Flushes and closes standard output, checking both; a failure ends the run
// with one line on standard error and status 1.
void close_stdout();

// One output record of two single-precision items under the format of
// `record`. The statuses are not examined: the records set no error branch,
// so a failure that libf2c detects ends the run there. A failed write is
// noted at once: when standard output is line buffered or unbuffered, the
// write happens inside libf2c, and by the end of the run errno no longer
// tells why.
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
