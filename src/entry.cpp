// The process entry, for a libf2c that does not supply main(): the same
// start-up as the library's own, step for step, then the main program.
#include "f2c.hpp"

#include <csignal>
#include <cstdlib>
#include <signal.h> // NOLINT(modernize-deprecated-headers): SIGQUIT and SIGTRAP are POSIX's

int xargc;
char **xargv;

namespace {

// libf2c's handlers: report the signal on stderr, close the units, and
// either exit with status 1 or abort for a core.
extern "C" void on_fpe(int /*signo*/) { sig_die("Floating Exception", 1); }
extern "C" void on_iot(int /*signo*/) { sig_die("IOT Trap", 1); }
extern "C" void on_trap(int /*signo*/) { sig_die("Trace trap", 1); }
extern "C" void on_quit(int /*signo*/) { sig_die("Quit signal", 1); }
extern "C" void on_int(int /*signo*/) { sig_die("Interrupt", 0); }
extern "C" void on_term(int /*signo*/) { sig_die("Killed", 0); }

// With keep_ignored, a signal that was ignored at start-up stays ignored, as a
// shell leaves SIGINT and SIGQUIT for a job it starts in the background.
void catch_signal(int signo, void (*handler)(int), bool keep_ignored = false)
{
    if (std::signal(signo, handler) == SIG_IGN && keep_ignored)
        static_cast<void>(std::signal(signo, SIG_IGN));
}

} // namespace

int main(int argc, char **argv)
{
    xargc = argc;
    xargv = argv;
    catch_signal(SIGFPE, on_fpe);
    catch_signal(SIGABRT, on_iot);
    catch_signal(SIGTRAP, on_trap);
    catch_signal(SIGQUIT, on_quit, true);
    catch_signal(SIGINT, on_int, true);
    catch_signal(SIGTERM, on_term);
    f_init();
    static_cast<void>(std::atexit(f_exit)); // the first 32 registrations cannot fail
    MAIN__();
    return EXIT_SUCCESS;
}
