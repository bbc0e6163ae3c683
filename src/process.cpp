// The life of the process: its entry, and the two ends of a run that STOP
// does not give, a fatal signal and a fatal error of libf2c. The entry takes
// the start-up steps of libf2c's own main(), in the same order, but neither
// its signal handlers, which run stdio and the exit processing from inside
// whatever the program was doing, nor that exit processing, which cuts the
// files behind the standard units (HACKING.md, The process entry).
#include "f2c.hpp"
#include "output.hpp"

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

void unblock(int number)
{
    sigset_t set = {}; // NOLINT(misc-include-cleaner): <signal.h> gives it, from a header of its own
    static_cast<void>(sigaddset(&set, number));
    static_cast<void>(sigprocmask(SIG_UNBLOCK, &set, nullptr));
}

// Lets the raised signal through, and the rest of the six with it, whose
// handler returns at once by then. Held alone, a synchronous one (SIGFPE,
// SIGTRAP) that the kernel sent, as a tracer injects it, would still be
// taken first once the raised one is let through, and under the tracer be
// put back and taken again, for good. So would a SIGILL, SIGBUS, SIGSEGV
// or SIGSYS that the kernel sent and the mask still holds: the kernel hands
// over the first synchronous signal of its queue once any is let through,
// held or not. Those are discarded first, by ignoring them; a fault of the
// handler's own still ends the run, as the kernel takes back the action.
void let_through()
{
    for (const int fault : {SIGILL, SIGBUS, SIGSEGV, SIGSYS})
        set_action(fault, SIG_IGN);
    sigset_t set = {};
    for (const FatalSignal &signal : fatal_signals)
        static_cast<void>(sigaddset(&set, signal.number));
    static_cast<void>(sigprocmask(SIG_UNBLOCK, &set, nullptr));
}

volatile std::sig_atomic_t dying = 0;   // the fatal signal being handled
volatile std::sig_atomic_t writing = 0; // the handler's write has started
volatile std::sig_atomic_t early = 0;   // expiries before it
volatile std::sig_atomic_t late = 0;    // expiries since

// An expiry cuts a waiting write short, and the fatal signal's handler then
// lets through the death that its raised signal holds. Where this handler's
// return is slower than the period (a tracer), each return could meet the
// next expiry, for good: at the second expiry since the write started, the
// signal is let through here, with no return needed. Expiries spent before
// the write (in a delay or a stop) do not count towards that; but at the
// third of them, so that slow returns cannot hold the run before the write
// either, the signal is let through as well.
extern "C" void interrupt_write(int /*number*/)
{
    if (writing == 0)
        early = early + 1;
    else
        late = late + 1;
    if (late > 1 || early > 2)
        let_through();
}

// Writes `text` on standard error in one write, which the timer cuts short
// if it waits. The timer repeats, as an expiry can be spent in a delay or a
// stop before the write. Held by the mask, SIGPIPE and SIGXFSZ turn into
// errors of the write, and SIGTTOU lets it through, not a death or a stop.
// SIGALRM is the handler's own, whatever the parent left: ignored, which
// discards one left pending; then the timer set, which replaces one
// inherited across exec; and only then caught and unblocked. Not the other
// way round: Linux re-arms an interval timer as its signal is taken, so
// that discarding one of the handler's own expiries would stop its timer.
// Standard error's flags are shared with its other writers, so no
// O_NONBLOCK.
void say(std::string_view text)
{
    set_action(SIGALRM, SIG_IGN);
    const itimerval every = {{0, 200'000}, {0, 200'000}};
    static_cast<void>(setitimer(ITIMER_REAL, &every, nullptr));
    set_action(SIGALRM, interrupt_write);
    unblock(SIGALRM);
    writing = 1;
    [[maybe_unused]] const auto written = write(STDERR_FILENO, text.data(), text.size());
}

// The run ends by the signal itself, raised with its default action before
// libf2c's message and held by the mask: let through with the six once the
// write is done, or by the timer. Not by a return, which would restore the
// whole mask and let another signal held meanwhile go first (the kernel's
// order is not the order of arrival). Another of the six can still be
// taken before it: the flag makes its handler return at once.
extern "C" void die_by_signal(int number)
{
    if (dying != 0)
        return;
    dying = number;
    set_action(number, SIG_DFL);
    static_cast<void>(raise(number));
    for (const FatalSignal &signal : fatal_signals)
        if (signal.number == number)
            say(signal.message);
    let_through();
}

// The six signals that libf2c catches, but one that the parent ignored,
// queried first so that it is never caught, even for a moment. While the
// handler runs, every signal that can be held is: none cuts into its write,
// ends the run before it or stops it, and none but the timer's is taken
// before the raised one. A fault of the handler's own (SIGSEGV, SIGBUS)
// still ends the run: the kernel does not hold a blocked one. The mask has
// every bit set, glibc's own two signals' (32 and 33) too, which sigfillset
// leaves out: glibc's sigaction passes the mask to the kernel as it is,
// and the kernel drops SIGKILL and SIGSTOP from it.
void catch_fatal_signals()
{
    struct sigaction action = {};
    action.sa_handler = die_by_signal;
    static_cast<void>(std::memset(&action.sa_mask, 0xff, sizeof action.sa_mask));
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
