#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Runs, in this process and with the same arguments, the probe beside this one that holds the command: the lean one,
// which loads only the libraries that its commands call, or the whole one, with the program behind it. This program
// itself loads nothing but the C library, so that neither pays for the other's.
int main(int, char** argv) {
    static const char* const lean[] = {CVN_LEAN_COMMANDS};
    const char* program = "cvn-probe-app";
    for (const char* command : lean) {
        if (argv[1] && std::strcmp(argv[1], command) == 0) program = "cvn-probe-lean";
    }
    // The lean commands spend much of their time in the kernel, giving them fresh pages (an ENC cell takes some
    // 4,000 of them, several microseconds each): the allocator takes huge pages where the kernel grants them, and
    // grows its heap 4 MB at a time. Tunables that the caller sets stand.
    if (std::strcmp(program, "cvn-probe-lean") == 0) {
        setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=4194304", 0);
    }
    char path[4096];
    const ssize_t size = readlink("/proc/self/exe", path, sizeof path);
    const char* const slash = size > 0 ? static_cast<const char*>(memrchr(path, '/', size)) : nullptr;
    const std::size_t folder = slash ? slash - path + 1 : 0;
    if (folder + std::strlen(program) >= sizeof path) return 127;
    std::strcpy(path + folder, program);
    execv(path, argv);
    std::fprintf(stderr, "Cannot run %s: %s\n", path, std::strerror(errno));
    return 127;
}
