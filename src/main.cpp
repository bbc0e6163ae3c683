// MAIN__: the main program, called once by libf2c's start-up.
#include "f2c.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

char format_10[] = "(1X,\002A IS \002,F6.3,\002 AND B IS \002,F6.3)";
cilist io_first = {0, 6, 0, format_10, 0};
cilist io_last = {0, 6, 0, format_10, 0};
char no_stop_text[] = "";

// libf2c's STOP ends the run with status 0 whether or not the records
// reached standard output. So, before it, flush and close standard output
// and check both, as a file system may report an error only at the close;
// any failure becomes one line with the first reason and status 1. The
// descriptor is closed rather than the stream, which libf2c's exit
// processing, run next, still takes as open.
void close_stdout()
{
    errno = 0;
    note_stdout_error(std::fflush(stdout) != 0);
    errno = 0;
    note_stdout_error(close(STDOUT_FILENO) != 0);
    close_units();
    if (stdout_error == 0)
        return;
    if (stdout_error > 0) {
        errno = stdout_error;
        std::perror("swapdemo: write error");
    } else {
        static_cast<void>(std::fputs("swapdemo: write error\n", stderr));
    }
    std::exit(EXIT_FAILURE);
}

} // namespace

int MAIN__()
{
    real a = 5.6F;
    real b = 2.34F;
    write_pair(io_first, a, b);
    swap_(&a, &b);
    write_pair(io_last, a, b);
    close_stdout();
    s_stop(no_stop_text, 0);
}
