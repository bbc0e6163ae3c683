// close_fails COMMAND [ARG...]: runs COMMAND with every close(2) of file
// descriptor 1 failing with EIO, as a file system that reports a deferred
// write error at the close would. The C library's stdio calls its own
// internal close, which LD_PRELOAD cannot replace, so a seccomp filter makes
// the system call itself fail; it is inherited across the exec.
#include <linux/audit.h>
#include <linux/bpf_common.h>
#include <linux/filter.h>
#include <linux/prctl.h>
#include <linux/seccomp.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

// The filter's system call numbers are this target's, and so is its audit
// architecture.
#if defined(__x86_64__)
constexpr unsigned int audit_arch = AUDIT_ARCH_X86_64;
#elif defined(__i386__)
constexpr unsigned int audit_arch = AUDIT_ARCH_I386;
#elif defined(__aarch64__)
constexpr unsigned int audit_arch = AUDIT_ARCH_AARCH64;
#elif defined(__arm__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned int audit_arch = AUDIT_ARCH_ARM;
#elif defined(__riscv) && __riscv_xlen == 64
constexpr unsigned int audit_arch = AUDIT_ARCH_RISCV64;
#elif defined(__powerpc64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned int audit_arch = AUDIT_ARCH_PPC64LE;
#elif defined(__s390x__)
constexpr unsigned int audit_arch = AUDIT_ARCH_S390X;
#elif defined(__mips__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && _MIPS_SIM == _ABIO32
constexpr unsigned int audit_arch = AUDIT_ARCH_MIPSEL;
#elif defined(__mips__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && _MIPS_SIM == _ABI64
constexpr unsigned int audit_arch = AUDIT_ARCH_MIPSEL64;
#else
#error "no seccomp architecture for this target"
#endif

// Each argument is 64 bits wide; its low half is the first word on a
// little-endian machine, the second on a big-endian one.
constexpr unsigned int first_argument_low =
    offsetof(seccomp_data, args) + (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 4 : 0);

int main(int argc, char **argv)
{
    if (argc < 2) {
        static_cast<void>(std::fputs("usage: close_fails COMMAND [ARG...]\n", stderr));
        return 2;
    }
    constexpr unsigned short load = BPF_LD | BPF_W | BPF_ABS;
    constexpr unsigned short equal = BPF_JMP | BPF_JEQ | BPF_K;
    constexpr unsigned short give = BPF_RET | BPF_K;
    // A close of fd 1 fails with EIO; any other call goes through, as does
    // everything on a foreign architecture's system call table.
    sock_filter code[] = {
        {load, 0, 0, offsetof(seccomp_data, arch)},
        {equal, 0, 5, audit_arch},
        {load, 0, 0, offsetof(seccomp_data, nr)},
        {equal, 0, 3, SYS_close},
        {load, 0, 0, first_argument_low}, // the descriptor
        {equal, 0, 1, STDOUT_FILENO},
        {give, 0, 0, SECCOMP_RET_ERRNO | EIO},
        {give, 0, 0, SECCOMP_RET_ALLOW},
    };
    sock_fprog program = {sizeof code / sizeof code[0], code};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        static_cast<void>(std::fprintf(stderr, "close_fails: seccomp: %s\n", std::strerror(errno)));
        return 2;
    }
    execvp(argv[1], argv + 1);
    static_cast<void>(std::fprintf(stderr, "close_fails: %s: %s\n", argv[1], std::strerror(errno)));
    return 2;
}
