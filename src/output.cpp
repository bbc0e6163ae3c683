// Standard output: each record written, then flushed, closed and checked at
// exit. The first failure is the one reported.
#include "output.hpp"

#include "f2c.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdio.h> // NOLINT(modernize-deprecated-headers): ferror_unlocked, a GNU extension
#include <unistd.h>

namespace {

// The reason of the first failure on standard output: an errno value, -1
// when the stream failed without saying why, 0 while all is well.
int stdout_error = 0;

// Called right after an operation on standard output, with errno cleared
// before it, and whether it failed.
void note_stdout_error(bool failed)
{
    if (stdout_error == 0 && failed)
        stdout_error = errno != 0 ? errno : -1;
}

} // namespace

// The statuses are not examined: the records set no error branch, so a
// failure that libf2c detects ends the run there. A failed write is noted
// at once: when standard output is line buffered or unbuffered, the write
// happens inside libf2c, and only then does errno tell why. It is also the
// only sign of it in those modes, since the buffer is then empty at exit.
void write_pair(cilist &record, real &first, real &second)
{
    static ftnint one = 1;
    errno = 0;
    s_wsfe(&record);
    do_fio(&one, reinterpret_cast<char *>(&first), sizeof first);
    do_fio(&one, reinterpret_cast<char *>(&second), sizeof second);
    e_wsfe();
    note_stdout_error(ferror_unlocked(stdout) != 0); // one thread: the unlocked test, inlined
}

// Flush, then close, as a file system may report a write error only at the
// close; nothing writes to standard output afterwards. An exit handler must
// not call exit() again, so a failure ends the run with _exit(), standard
// error being unbuffered. The report is one fprintf (%m, glibc's text of
// errno): perror would dup standard error onto the descriptor just closed.
void close_stdout()
{
    errno = 0;
    note_stdout_error(std::fflush(stdout) != 0);
    errno = 0;
    note_stdout_error(std::fclose(stdout) != 0);
    if (stdout_error == 0)
        return;
    if (stdout_error > 0) {
        errno = stdout_error;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat" // %m, strerror(errno) in one call, is glibc's, not ISO C++'s
        static_cast<void>(std::fprintf(stderr, "swapdemo: write error: %m\n"));
#pragma GCC diagnostic pop
    } else {
        static_cast<void>(std::fprintf(stderr, "swapdemo: write error\n"));
    }
    _exit(EXIT_FAILURE);
}
