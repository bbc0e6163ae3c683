// The life of the process: its entry, and the two ends of a run that STOP
// does not give, a fatal signal and a fatal error of libf2c. The entry takes
// the start-up steps of libf2c's own main(), in the same order, without its
// faults: libf2c's signal handlers print with stdio and run the whole exit
// processing from inside whatever the program was doing, which can hang the
// run, crash it or write its output twice; and that exit processing, closing
// the standard units, cuts the files behind standard output and standard
// error. It has nothing else to close here, the program opening no unit of
// its own, so it never runs.
#include "f2c.hpp"
#include "output.hpp"

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <signal.h> // NOLINT(modernize-deprecated-headers): sigaction, sigaddset and SIGQUIT, SIGTRAP are POSIX's
#include <string_view>
#include <sys/time.h>
#include <unistd.h>

int xargc;
char **xargv;

namespace {

struct FatalSignal {
    int number;
    std::string_view message; // libf2c's, and its newline
};

constexpr std::array<FatalSignal, 6> fatal_signals{{{SIGFPE, "Floating Exception\n"},
                                                    {SIGABRT, "IOT Trap\n"},
                                                    {SIGTRAP, "Trace trap\n"},
                                                    {SIGQUIT, "Quit signal\n"},
                                                    {SIGINT, "Interrupt\n"},
                                                    {SIGTERM, "Killed\n"}}};

// An action with an empty mask and no flags: a system call that the signal
// interrupts fails with EINTR.
void set_action(int number, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    static_cast<void>(sigaction(number, &action, nullptr));
}

extern "C" void interrupt_write(int /*number*/) {}

// Writes `text` on standard error, within 0.2 s: if standard error takes it
// without waiting, at once; if the write would wait (a full pipe, a stopped
// terminal, a file on a mount that stalls), a timer cuts it short. The timer
// fires every 0.2 s until the run ends, since an expiry can be spent outside
// the write, in a delay or a stop before it. The write raises no signal of
// its own: a pipe with no reader refuses it (EPIPE), the terminal of a
// background job under tostop takes it, a file at its size limit refuses it
// (EFBIG). Standard error's flags are left alone: they are shared with its
// other writers.
void say(std::string_view text)
{
    set_action(SIGPIPE, SIG_IGN);
    set_action(SIGTTOU, SIG_IGN);
    set_action(SIGXFSZ, SIG_IGN);
    set_action(SIGALRM, interrupt_write);
    const itimerval every = {{0, 200'000}, {0, 200'000}};
    static_cast<void>(setitimer(ITIMER_REAL, &every, nullptr));
    [[maybe_unused]] const auto written = write(STDERR_FILENO, text.data(), text.size());
}

// libf2c's message, then the run ends by the signal itself: raised again
// with its default action, and blocked until the handler returns, it is
// taken then. The other five are blocked meanwhile too, so that none can
// cut in. One that came, sent to the thread itself (tgkill), may be taken
// first as the handler returns, being lower in number: its handler returns
// at once, the first one's being the signal that ends the run.
extern "C" void die_by_signal(int number)
{
    static volatile std::sig_atomic_t dying = 0;
    if (dying != 0)
        return;
    dying = 1;
    for (const FatalSignal &signal : fatal_signals)
        if (signal.number == number)
            say(signal.message);
    set_action(number, SIG_DFL);
    static_cast<void>(raise(number));
}

// The six signals that libf2c catches, each but one that was ignored at
// start-up: a parent's choice to ignore one stands. While the handler runs,
// all six are blocked.
void catch_fatal_signals()
{
    struct sigaction action = {};
    action.sa_handler = die_by_signal;
    for (const FatalSignal &signal : fatal_signals)
        static_cast<void>(sigaddset(&action.sa_mask, signal.number));
    struct sigaction old; // NOLINT(cppcoreguidelines-pro-type-member-init): sigaction() fills it
    for (const FatalSignal &signal : fatal_signals)
        if (sigaction(signal.number, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
            static_cast<void>(sigaction(signal.number, &action, nullptr));
}

} // namespace

// libf2c ends a fatal error of its own here, after its report on standard
// error. This definition takes the place of the library's, in a static link
// and over libf2c.so alike, and ends the run as the library's does, without
// its exit processing: status 1, through exit() and so close_stdout(), or
// with a core a death by SIGABRT, which abort() gives even where the parent
// blocked it. abort() runs no exit handler: the records written before the
// error are pushed out first.
void sig_die(const char *message, int core)
{
    static_cast<void>(std::fprintf(stderr, "%s\n", message)); // one write, as libf2c's own
    if (core == 0)
        std::exit(EXIT_FAILURE);
    static_cast<void>(std::fflush(stdout));
    set_action(SIGABRT, SIG_DFL);
    std::abort();
}

int main(int argc, char **argv)
{
    xargc = argc;
    xargv = argv;
    catch_fatal_signals();
    f_init();
    // glibc keeps its first 32 exit handlers without allocating: this cannot fail.
    static_cast<void>(std::atexit(close_stdout));
    MAIN__();
    return EXIT_SUCCESS; // a main program that returns ends as STOP does
}
