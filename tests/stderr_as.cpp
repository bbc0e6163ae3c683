// stderr_as KIND OUT COMMAND [ARG...]: runs COMMAND, in this process, with
// standard error one end of a pipe, a socket or a pseudo-terminal of KIND.
// A child holds the other end, unread, until every holder of COMMAND's end
// has closed it; it then writes what arrived there (past the filling that
// KIND begins with) to OUT, whole, by a rename. (It is COMMAND's child: a
// COMMAND that waits for every child of its own, as strace does, goes
// through a shell. A second fork would spare that.)
//   small-pipe        a one-page pipe holding one byte: full to poll(2), yet
//                     with room for a short write
//   full-pipe         a pipe filled to capacity
//   socket            a Unix stream socket, empty
//   full-socket       a Unix stream socket that takes no more
//   terminal          a pseudo-terminal whose output nobody reads, empty
//   stalled-terminal  the same, full
//   hung-up-terminal  a pseudo-terminal whose other side has closed: no
//                     child, and nothing written to OUT
// The filling goes through descriptions of its own, or per call: the flags
// of COMMAND's standard error are its own.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdlib.h> // NOLINT(modernize-deprecated-headers): posix_openpt, grantpt, unlockpt and ptsname are POSIX's
#include <string>
#include <string_view>

namespace {

[[noreturn]] void fail(const char *what)
{
    static_cast<void>(std::fprintf(stderr, "stderr_as: %s: %s\n", what, std::strerror(errno)));
    std::exit(2);
}

struct Ends {
    int kept = -1;    // the child's, read at the end
    int given = -1;   // COMMAND's standard error
    long filling = 0; // bytes written into it beforehand
};

// Writes into `fd` until it takes no more, even after a pause (a terminal
// moves what it holds on to its reader's side meanwhile); `fd` is a
// description of this program's own, or `flags` makes each call
// non-blocking.
long fill(int fd, int flags)
{
    static char zeros[4096];
    long total = 0;
    for (long round = 1; round != 0; total += round) {
        round = 0;
        for (ssize_t n;
             (n = flags != 0 ? send(fd, zeros, sizeof zeros, flags) : write(fd, zeros, sizeof zeros)) > 0;)
            round += n;
        if (errno != EAGAIN)
            fail("fill");
        usleep(20000);
    }
    return total;
}

Ends make_pipe(bool small)
{
    int pair[2];
    if (pipe(pair) != 0)
        fail("pipe");
    Ends ends = {pair[0], pair[1], 0};
    if (small) {
        if (fcntl(ends.given, F_SETPIPE_SZ, 4096) < 0 || write(ends.given, "x", 1) != 1)
            fail("small pipe");
        ends.filling = 1;
        return ends;
    }
    const int own = open(("/proc/self/fd/" + std::to_string(ends.given)).c_str(), O_WRONLY | O_NONBLOCK);
    if (own < 0)
        fail("open the pipe again");
    ends.filling = fill(own, 0);
    close(own);
    return ends;
}

Ends make_socket(bool full)
{
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
        fail("socketpair");
    Ends ends = {pair[0], pair[1], 0};
    if (full)
        ends.filling = fill(ends.given, MSG_DONTWAIT);
    return ends;
}

Ends make_terminal(std::string_view kind)
{
    Ends ends;
    ends.kept = posix_openpt(O_RDWR | O_NOCTTY);
    if (ends.kept < 0 || grantpt(ends.kept) != 0 || unlockpt(ends.kept) != 0)
        fail("posix_openpt");
    const char *name = ptsname(ends.kept);
    ends.given = open(name, O_WRONLY | O_NOCTTY);
    const int own = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK);
    if (ends.given < 0 || own < 0)
        fail("open the terminal");
    if (kind == "stalled-terminal")
        ends.filling = fill(own, 0);
    close(own);
    if (kind == "hung-up-terminal") {
        close(ends.kept);
        ends.kept = -1;
    }
    return ends;
}

Ends make(std::string_view kind)
{
    if (kind == "small-pipe" || kind == "full-pipe")
        return make_pipe(kind == "small-pipe");
    if (kind == "socket" || kind == "full-socket")
        return make_socket(kind == "full-socket");
    if (kind == "terminal" || kind == "stalled-terminal" || kind == "hung-up-terminal")
        return make_terminal(kind);
    errno = EINVAL;
    fail(std::string(kind).c_str());
}

// What arrived at `fd` once its other end is closed everywhere, past the filling.
[[noreturn]] void report(int fd, long filling, const std::string &out)
{
    pollfd hangup = {fd, 0, 0};
    while (poll(&hangup, 1, -1) < 0 || (hangup.revents & (POLLHUP | POLLERR)) == 0) {
    }
    static_cast<void>(fcntl(fd, F_SETFL, O_NONBLOCK)); // the child's own description
    std::string got;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        got.append(buffer, static_cast<std::size_t>(n));
    got.erase(0, static_cast<std::size_t>(filling));
    const std::string part = out + ".part";
    std::FILE *file = std::fopen(part.c_str(), "w");
    if (file == nullptr || std::fwrite(got.data(), 1, got.size(), file) != got.size() ||
        std::fclose(file) != 0 || std::rename(part.c_str(), out.c_str()) != 0)
        fail(out.c_str());
    std::exit(0);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        static_cast<void>(std::fputs("usage: stderr_as KIND OUT COMMAND [ARG...]\n", stderr));
        return 2;
    }
    const Ends ends = make(argv[1]);
    if (ends.kept >= 0) {
        const pid_t child = fork();
        if (child < 0)
            fail("fork");
        if (child == 0) {
            // Nothing of COMMAND's but the end it reads.
            for (int fd = 0; fd < 1024; ++fd)
                if (fd != ends.kept && fd != STDERR_FILENO)
                    close(fd);
            report(ends.kept, ends.filling, argv[2]);
        }
        close(ends.kept);
    }
    if (dup2(ends.given, STDERR_FILENO) < 0)
        fail("dup2");
    close(ends.given);
    execvp(argv[3], argv + 3);
    fail(argv[3]);
}
