// A main program for comparing process entries: shows the arguments as
// libf2c's argument routines see them, then raises the signal whose number
// is the first argument, if there is one.
#include "f2c.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>

extern "C" {
ftnint iargc_();
void getarg_(ftnint *n, char *text, ftnlen length);
}

int MAIN__()
{
    ftnint first = 1;
    char text[16] = {}; // getarg_ pads with blanks; the last byte stays NUL
    getarg_(&first, text, sizeof text - 1);
    std::printf("%d [%s]\n", static_cast<int>(iargc_()), text);
    if (iargc_() >= 1)
        static_cast<void>(std::raise(static_cast<int>(std::strtol(text, nullptr, 10))));
    return 0;
}
