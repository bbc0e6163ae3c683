// stalled_mount DIR: mounts at DIR a file system of one empty file, `log`,
// whose writes never complete: each waits until the kernel says that the
// writer was interrupted by a signal, and then fails with EINTR, as a network
// file system whose server has stopped answering may. It serves until DIR
// is unmounted, and says "mounted" on stdout once it can be used. It speaks
// FUSE to the kernel itself, and needs /dev/fuse and the right to mount.
#include <linux/fuse.h>
#include <sys/mount.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int device = -1;

[[noreturn]] void fail(const char *what)
{
    static_cast<void>(std::fprintf(stderr, "stalled_mount: %s: %s\n", what, std::strerror(errno)));
    std::exit(2);
}

// The answer to request `unique`: an error, or a payload.
void reply(std::uint64_t unique, int error, const void *payload = nullptr, std::size_t size = 0)
{
    std::vector<char> message(sizeof(fuse_out_header) + size);
    const fuse_out_header header = {static_cast<std::uint32_t>(message.size()), -error, unique};
    std::memcpy(message.data(), &header, sizeof header);
    if (size != 0)
        std::memcpy(message.data() + sizeof header, payload, size);
    // A request that was interrupted meanwhile is refused with ENOENT: nothing to do.
    [[maybe_unused]] const ssize_t written = write(device, message.data(), message.size());
}

fuse_attr attributes(std::uint64_t node)
{
    fuse_attr attr = {};
    attr.ino = node;
    attr.mode = node == FUSE_ROOT_ID ? S_IFDIR | 0755 : S_IFREG | 0666;
    attr.nlink = node == FUSE_ROOT_ID ? 2 : 1;
    return attr;
}

void lookup(const fuse_in_header &in, const char *name)
{
    if (in.nodeid != FUSE_ROOT_ID || std::strcmp(name, "log") != 0) {
        reply(in.unique, ENOENT);
        return;
    }
    fuse_entry_out out = {};
    out.nodeid = 2;
    out.attr = attributes(2);
    reply(in.unique, 0, &out, sizeof out);
}

std::vector<std::uint64_t> stalled; // the writes that wait

// An interrupted write fails with EINTR.
void interrupt(const char *body)
{
    fuse_interrupt_in request;
    std::memcpy(&request, body, sizeof request);
    const auto write = std::find(stalled.begin(), stalled.end(), request.unique);
    if (write != stalled.end()) {
        reply(*write, EINTR);
        stalled.erase(write);
    }
}

void serve(const fuse_in_header &in, const char *body)
{
    switch (in.opcode) {
    case FUSE_INIT: {
        fuse_init_out out = {};
        out.major = FUSE_KERNEL_VERSION;
        out.minor = FUSE_KERNEL_MINOR_VERSION;
        out.max_write = 4096;
        reply(in.unique, 0, &out, sizeof out);
        break;
    }
    case FUSE_LOOKUP:
        lookup(in, body);
        break;
    case FUSE_GETATTR: {
        fuse_attr_out out = {};
        out.attr = attributes(in.nodeid);
        reply(in.unique, 0, &out, sizeof out);
        break;
    }
    case FUSE_OPEN: {
        const fuse_open_out out = {};
        reply(in.unique, 0, &out, sizeof out);
        break;
    }
    case FUSE_WRITE:
        stalled.push_back(in.unique);
        break;
    case FUSE_INTERRUPT:
        interrupt(body);
        break;
    case FUSE_FLUSH:
    case FUSE_RELEASE:
        reply(in.unique, 0);
        break;
    case FUSE_FORGET:
    case FUSE_BATCH_FORGET:
        break; // no answer
    default:
        reply(in.unique, ENOSYS);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        static_cast<void>(std::fputs("usage: stalled_mount DIR\n", stderr));
        return 2;
    }
    device = open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (device < 0)
        fail("/dev/fuse");
    const std::string options = "fd=" + std::to_string(device) + ",rootmode=40000,user_id=0,group_id=0";
    if (mount("stalled", argv[1], "fuse", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
        fail("mount");
    static_cast<void>(std::puts("mounted"));
    static_cast<void>(std::fflush(stdout));

    std::vector<char> buffer(FUSE_MIN_READ_BUFFER + 65536);
    for (;;) {
        const ssize_t n = read(device, buffer.data(), buffer.size());
        if (n < 0 && errno == ENODEV)
            return 0; // unmounted
        if (n < static_cast<ssize_t>(sizeof(fuse_in_header)))
            continue;
        fuse_in_header in;
        std::memcpy(&in, buffer.data(), sizeof in);
        serve(in, buffer.data() + sizeof in);
    }
}
