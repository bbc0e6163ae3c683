// The process entry, for a libf2c that does not supply main(): the same
// start-up as the library's own, step for step, then the main program.
#include "f2c.hpp"

#include <csignal>
#include <cstdlib>

int xargc;
char **xargv;

namespace {

// libf2c's handlers: report the signal on stderr, close the units, and
// either exit with status 1 or abort for a core.
extern "C" void on_fpe(int) { sig_die("Floating Exception", 1); }
extern "C" void on_iot(int) { sig_die("IOT Trap", 1); }
extern "C" void on_trap(int) { sig_die("Trace trap", 1); }
extern "C" void on_quit(int) { sig_die("Quit signal", 1); }
extern "C" void on_int(int) { sig_die("Interrupt", 0); }
extern "C" void on_term(int) { sig_die("Killed", 0); }

// A shell that starts a job in the background ignores SIGINT and SIGQUIT for
// it; leave them ignored.
void catch_unless_ignored(int signo, void (*handler)(int))
{
    if (std::signal(signo, handler) == SIG_IGN)
        std::signal(signo, SIG_IGN);
}

} // namespace

int main(int argc, char **argv)
{
    xargc = argc;
    xargv = argv;
    std::signal(SIGFPE, on_fpe);
    std::signal(SIGABRT, on_iot);
    std::signal(SIGTRAP, on_trap);
    catch_unless_ignored(SIGQUIT, on_quit);
    catch_unless_ignored(SIGINT, on_int);
    std::signal(SIGTERM, on_term);
    f_init();
    std::atexit(f_exit);
    MAIN__();
    return EXIT_SUCCESS;
}
