// A library to preload (LD_PRELOAD) over the C library: fclose() of
// standard output closes it, then reports a failure without setting errno,
// as a stream may; fflush() of it succeeds but sets errno, as a call that
// succeeds may. Loaded, it creates the file that QUIET_FCLOSE_LOADED names,
// so that a test can tell it was.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

__attribute__((constructor)) void note_loaded()
{
    const char *path = std::getenv("QUIET_FCLOSE_LOADED");
    if (path != nullptr)
        static_cast<void>(close(open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644)));
}

template <typename Function> Function next(const char *name)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): dlsym gives a function as void *
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int fflush(FILE *stream)
{
    static const auto real = next<int (*)(FILE *)>("fflush");
    const int result = real(stream);
    if (stream == stdout && result == 0)
        errno = EIO;
    return result;
}

extern "C" int fclose(FILE *stream)
{
    static const auto real = next<int (*)(FILE *)>("fclose");
    const bool is_stdout = stream == stdout;
    const int saved = errno;
    const int result = real(stream);
    if (!is_stdout)
        return result;
    errno = saved;
    return EOF;
}
