#include "record/filesource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace varnel {

FileByteSource::FileByteSource(const std::string& path) {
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
