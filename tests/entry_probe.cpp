// A main program for comparing process entries: shows the arguments as
// libf2c's argument routines see them, then, if there is a first argument,
// raises the signal of that number or, for `io`, makes libf2c end the run
// with a fatal error of its own (a format it cannot read), the line above
// still in stdout's buffer; for `die`, ends it as libf2c ends one without a
// core.
#include "f2c.hpp"
#include "output.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
ftnint iargc_();
void getarg_(ftnint *n, char *text, ftnlen length);
}

namespace {
char bad_format[] = "(1X,Q)";
cilist io_bad = {0, 6, 0, bad_format, 0};
} // namespace

int MAIN__()
{
    ftnint first = 1;
    char text[16] = {}; // getarg_ pads with blanks; the last byte stays NUL
    getarg_(&first, text, sizeof text - 1);
    std::printf("%d [%s]\n", static_cast<int>(iargc_()), text);
    if (std::strncmp(text, "io ", 3) == 0) {
        real x = 0;
        write_pair(io_bad, x, x);
    } else if (std::strncmp(text, "die ", 4) == 0) {
        sig_die("probe error", 0);
    } else if (iargc_() >= 1) {
        static_cast<void>(std::fflush(stdout)); // a signal's death would lose it
        static_cast<void>(std::raise(static_cast<int>(std::strtol(text, nullptr, 10))));
    }
    return 0;
}
