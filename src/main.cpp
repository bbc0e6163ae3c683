// MAIN__: the main program, called once by libf2c's start-up.
#include "f2c.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

char format_10[] = "(1X,\002A IS \002,F6.3,\002 AND B IS \002,F6.3)";
cilist io_first = {0, 6, 0, format_10, 0};
cilist io_last = {0, 6, 0, format_10, 0};
char no_stop_text[] = "";

// libf2c's STOP ends the run with status 0 whether or not the records
// reached standard output, and they sit in its buffer until then. So flush
// them first, while errno still tells why a write failed, and turn a failure
// into a diagnostic and status 1.
void check_stdout()
{
    errno = 0;
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0)
        return;
    const int error = errno != 0 ? errno : EIO;
    static_cast<void>(std::fprintf(stderr, "swapdemo: write error: %s\n", std::strerror(error)));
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
    check_stdout();
    s_stop(no_stop_text, 0);
}
