// The life of the process: its entry, a fatal signal, the end of standard
// output, and the end of libf2c's fatal errors. The entry takes the start-up
// steps of libf2c's own main(), without its faults: libf2c's signal handlers
// print with stdio and run the whole exit processing from inside whatever
// the program was doing, which can hang the run, crash it or write its
// output twice; and that exit processing, closing the standard units, cuts
// the files behind standard output and standard error. It has nothing else
// to close here, the program opening no unit of its own, so it never runs.
#include "process.hpp"

#include "f2c.hpp"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <signal.h> // NOLINT(modernize-deprecated-headers): sigaction and SIGQUIT, SIGTRAP are POSIX's
#include <string_view>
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

void set_action(int number, void (*handler)(int))
{
    struct sigaction action = {}; // an empty mask, no flags
    action.sa_handler = handler;
    static_cast<void>(sigaction(number, &action, nullptr));
}

// libf2c's message, if standard error takes it now. Whatever standard error
// is, nothing here waits: a full pipe or a stopped terminal gets no message,
// a pipe with no reader refuses it rather than raising SIGPIPE, and the
// terminal of a background job takes it rather than stopping the job with
// SIGTTOU. Standard error's flags are left alone: they are shared with
// whoever else writes there.
void say(int number)
{
    set_action(SIGPIPE, SIG_IGN);
    set_action(SIGTTOU, SIG_IGN);
    pollfd err = {STDERR_FILENO, POLLOUT, 0};
    if (poll(&err, 1, 0) != 1 || (err.revents & POLLOUT) == 0)
        return;
    for (const FatalSignal &signal : fatal_signals)
        if (signal.number == number) {
            [[maybe_unused]] const auto written =
                write(STDERR_FILENO, signal.message.data(), signal.message.size());
        }
}

// The first fatal signal's message, then the run ends by the signal itself,
// its default action taken once the handler returns. Until then the signal
// is blocked, and more of it only wait; another fatal signal, which may cut
// in, adds no message and ends the run by its own default.
extern "C" void die_by_signal(int number)
{
    static volatile std::sig_atomic_t dying = 0;
    if (dying == 0) {
        dying = 1;
        say(number);
    }
    set_action(number, SIG_DFL);
    static_cast<void>(raise(number));
}

// The six signals that libf2c catches, each but one that was ignored at
// start-up: a parent's choice to ignore one stands.
void catch_fatal_signals()
{
    struct sigaction old; // NOLINT(cppcoreguidelines-pro-type-member-init): sigaction() fills it
    for (const FatalSignal &signal : fatal_signals)
        if (sigaction(signal.number, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
            set_action(signal.number, die_by_signal);
}

} // namespace

// Flush, then close, and check both, as a file system may report a write
// error only at the close; nothing writes to standard output afterwards.
// The first failure is the one reported.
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
        std::perror("swapdemo: write error");
    } else {
        static_cast<void>(std::fputs("swapdemo: write error\n", stderr));
    }
    std::exit(EXIT_FAILURE);
}

// libf2c ends a fatal error of its own here, after its report on standard
// error. This definition takes the place of the library's, in a static link
// and over libf2c.so alike, and ends the run as the library's does, without
// its exit processing: status 1, or with a core a death by SIGABRT, as
// abort() gives. The records written before the error reach standard output
// first, which abort() would not see to.
void sig_die(const char *message, int core)
{
    static_cast<void>(std::fputs(message, stderr));
    static_cast<void>(std::putc('\n', stderr));
    static_cast<void>(std::fflush(stdout));
    if (core != 0) {
        set_action(SIGABRT, SIG_DFL);
        static_cast<void>(raise(SIGABRT));
    }
    std::exit(EXIT_FAILURE);
}

int main(int argc, char **argv)
{
    catch_fatal_signals();
    xargc = argc;
    xargv = argv;
    f_init();
    MAIN__(); // this program's ends the run with STOP, after close_stdout()
    close_stdout();
    return EXIT_SUCCESS;
}
