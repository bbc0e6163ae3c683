// alarm_left timer|pending COMMAND [ARG...]: runs COMMAND with SIGALRM
// blocked, as a parent can leave it across exec, and either an interval
// timer (ITIMER_REAL) that expires every 20 us or one SIGALRM pending. Built
// for the program's own architecture: a table of system call numbers in the
// test would be keyed by the kernel's, which an i386 root on amd64's kernel
// does not share.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <signal.h> // NOLINT(modernize-deprecated-headers): sigprocmask is POSIX's
#include <sys/time.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    const bool timer = argc > 2 && std::strcmp(argv[1], "timer") == 0;
    if (argc < 3 || (!timer && std::strcmp(argv[1], "pending") != 0)) {
        static_cast<void>(std::fputs("usage: alarm_left timer|pending COMMAND [ARG...]\n", stderr));
        return 2;
    }
    sigset_t alarm = {}; // NOLINT(misc-include-cleaner): <signal.h> gives it
    static_cast<void>(sigaddset(&alarm, SIGALRM));
    if (sigprocmask(SIG_BLOCK, &alarm, nullptr) != 0) {
        std::perror("alarm_left: sigprocmask");
        return 2;
    }
    if (timer) {
        const itimerval every = {{0, 20}, {0, 20}};
        if (setitimer(ITIMER_REAL, &every, nullptr) != 0) {
            std::perror("alarm_left: setitimer");
            return 2;
        }
    } else if (raise(SIGALRM) != 0) {
        std::perror("alarm_left: raise");
        return 2;
    }
    execvp(argv[2], argv + 2);
    std::perror("alarm_left: exec");
    return 127;
}
