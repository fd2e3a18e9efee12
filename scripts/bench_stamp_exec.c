// The starter of scripts/bench: notes the monotonic time in the log file $1 as
// "start <ns>", then becomes the program $2 with the arguments after it (same process).
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    int fd = open(argv[1], O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[64];
    // NOLINTNEXTLINE(clang-analyzer-security.insecureAPI.DeprecatedOrUnsafeBufferHandling): bounded by sizeof line; glibc has no snprintf_s
    int n = snprintf(line, sizeof line, "start %lld\n",
                     (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    if (fd < 0 || write(fd, line, (size_t)n) != n)
        return 2;
    close(fd);
    execv(argv[2], argv + 2);
    perror(argv[2]);
    return 127;
}
