// Hands each fuzz input to the code under test as a file: one per process,
// in memory when /dev/shm exists, rewritten for every input.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace quarn::fuzz {

inline const std::string& InputPath(const char* tag)
{
    static const std::string path = [&] {
        const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp");
        return std::string(dir) + "/quarn-fuzz-" + tag + "-" + std::to_string(getpid());
    }();
    return path;
}

inline const std::string& WriteInput(const char* tag, const uint8_t* data, size_t size)
{
    const std::string& path = InputPath(tag);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        abort();
    for (size_t done = 0; done < size;) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0)
            abort();
        done += static_cast<size_t>(n);
    }
    close(fd);
    return path;
}

}  // namespace quarn::fuzz
