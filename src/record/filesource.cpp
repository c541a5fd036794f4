/*
 * Reads a regular file through a POSIX descriptor that the object owns from construction to
 * destruction. A failed open or read leaves its text in m_error, after which read() gives 0 bytes.
 */
#include "record/filesource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace varnel {

FileByteSource::FileByteSource(const std::string& path) {
    // Without O_NONBLOCK, opening a named pipe would wait for a writer before fstat() could turn
    // it down.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        m_error = "Cannot open \"" + path + "\": " + std::strerror(errno);
        return;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        m_error = "Cannot open \"" + path + "\": it is not a file";
        return;
    }
    // Back to blocking reads for an ordinary file.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_fd = fd;
}

FileByteSource::~FileByteSource() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

std::optional<FileState> FileByteSource::state() const {
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) {
        return std::nullopt;
    }
    // One number per time keeps the full resolution: 2 s and 5 ns become 2000000005.
    const auto ns = [](const struct timespec& t) {
        return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
    };
    return FileState{static_cast<unsigned long long>(st.st_dev),
                     static_cast<unsigned long long>(st.st_ino), static_cast<long long>(st.st_size),
                     ns(st.st_mtim), ns(st.st_ctim)};
}

// 0 means the end of the file or a failure, and only the error text tells which. A read
// interrupted by a signal is tried again.
std::size_t FileByteSource::read(char* buffer, std::size_t size) {
    if (m_fd < 0 || !m_error.empty()) {
        return 0;
    }
    ssize_t n = 0;
    do {
        n = ::read(m_fd, buffer, size);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        m_error = std::strerror(errno);
        return 0;
    }
    return static_cast<std::size_t>(n);
}

}  // namespace varnel
