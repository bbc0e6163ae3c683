// The process entry: libf2c's start-up, step for step as the library's own
// main() takes it, without two of its faults. libf2c's signal handlers print
// with stdio and run the whole exit processing from inside whatever the
// program was doing, so a signal can hang the run, crash it or write its
// output twice; and that exit processing, closing the standard units, cuts
// the files behind standard output and standard error.
#include "f2c.hpp"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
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

// Where the handler writes: standard error, or its copy while close_units()
// has descriptor 2 closed.
volatile std::sig_atomic_t message_fd = STDERR_FILENO;

// libf2c's message with one write(2), then the signal's own default action,
// so that the parent sees a death by that signal; nothing that could wait on
// what the interrupted code holds. SA_RESETHAND has restored the default on
// entry, and the signal, blocked while the handler runs, is raised again:
// it takes that default as soon as the handler returns.
extern "C" void die_by_signal(int number)
{
    for (const FatalSignal &signal : fatal_signals)
        if (signal.number == number) {
            [[maybe_unused]] const auto written =
                write(message_fd, signal.message.data(), signal.message.size());
        }
    static_cast<void>(raise(number));
}

// The six signals that libf2c catches, each but one that was ignored at
// start-up: a parent's choice to ignore one stands.
void catch_fatal_signals()
{
    struct sigaction action = {}; // a zeroed mask: no other signal waits
    action.sa_handler = die_by_signal;
    action.sa_flags = static_cast<int>(SA_RESETHAND); // 0x80000000, an unsigned constant
    struct sigaction old; // NOLINT(cppcoreguidelines-pro-type-member-init): sigaction() fills it
    for (const FatalSignal &signal : fatal_signals) {
        if (sigaction(signal.number, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
            static_cast<void>(sigaction(signal.number, &action, nullptr));
    }
}

} // namespace

// libf2c's exit processing closes every unit. It takes the standard units,
// which it connected to standard input, output and error at start-up, for
// files of its own: closing one, it seeks to the end of the file behind the
// stream, and cuts the file to the stream's offset where that is short of
// the end, which empties a log behind `2>>log`. So, once standard output is
// flushed, descriptors 1 and 2 are closed while it runs, and its seeks and
// cuts fail; descriptor 2 is then put back. Where no copy of it can be made,
// the exit processing does not run: the units that libf2c opens itself,
// which it would close, hold nothing that the C library's exit would not
// flush.
void close_units()
{
    static bool closed = false;
    if (closed)
        return;
    closed = true;
    static_cast<void>(std::fflush(stdout));
    const int err = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3); // -1 with EBADF: already closed
    if (err < 0 && errno != EBADF)
        return;
    message_fd = err;
    // Nothing opens a descriptor from here until descriptor 2 is back, so
    // that 1 and 2 stay free: a close of 1 that close_stdout() made already
    // closes nothing here.
    static_cast<void>(close(STDOUT_FILENO));
    static_cast<void>(close(STDERR_FILENO));
    f_exit();
    if (err >= 0) {
        static_cast<void>(fcntl(err, F_DUPFD, STDERR_FILENO)); // the lowest free from 2 up: 2
        message_fd = STDERR_FILENO;
        static_cast<void>(close(err));
    }
}

// libf2c ends a fatal error of its own here, after its report on stderr.
// This definition takes the place of the library's, in a static link and
// over libf2c.so alike, and ends the run the same way, through the exit
// processing above rather than the library's: exit status 1, or with a
// core a death by SIGABRT, as abort() gives.
void sig_die(const char *message, int core)
{
    static_cast<void>(std::fputs(message, stderr));
    static_cast<void>(std::putc('\n', stderr));
    close_units();
    if (core != 0) {
        struct sigaction fallback = {};
        fallback.sa_handler = SIG_DFL;
        static_cast<void>(sigaction(SIGABRT, &fallback, nullptr));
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
    // libf2c's main() registers its exit processing with atexit(). Here each
    // end of the run calls it: a main program that returns, close_stdout()
    // before STOP, and sig_die().
    MAIN__();
    close_units();
    return EXIT_SUCCESS;
}
