#include "record/atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace varnel {

namespace {

std::string realTarget(const std::string& target) {
    // Replacing a link by a file would cut the link; write beside the file it names instead.
    std::error_code ec;
    if (std::filesystem::is_symlink(target, ec)) {
        const auto resolved = std::filesystem::weakly_canonical(target, ec);
        if (!ec) {
            return resolved.string();
        }
    }
    return target;
}

std::string folderOf(const std::string& path) {
    const auto parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

}  // namespace

AtomicFile::AtomicFile(const std::string& target) : m_target(realTarget(target)) {
    std::vector<char> name(m_target.begin(), m_target.end());
    const std::string suffix = ".tmp-XXXXXX";
    name.insert(name.end(), suffix.begin(), suffix.end());
    name.push_back('\0');
    m_fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (m_fd < 0) {
        const int err = errno;
        fail(err, "Cannot create a file beside \"" + target + "\"");
        return;
    }
    m_tempPath = name.data();

    // mkstemp makes the file private; give it what the file it replaces had, or what a newly
    // created file would get.
    struct stat old {};
    mode_t mode = 0;
    if (::stat(m_target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(m_fd, mode) != 0) {
        const int err = errno;
        fail(err, "Cannot set the permissions of \"" + m_tempPath + "\"");
    }
}

AtomicFile::~AtomicFile() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    if (!m_committed && !m_tempPath.empty()) {
        ::unlink(m_tempPath.c_str());
    }
}

void AtomicFile::fail(int err, const std::string& what) {
    if (m_error.empty()) {
        m_error = what + ": " + std::strerror(err);
    }
}

void AtomicFile::write(std::string_view data) {
    if (!ok()) {
        return;
    }
    while (!data.empty()) {
        const ssize_t n = ::write(m_fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int err = errno;
            fail(err, "Cannot write \"" + m_target + "\"");
            return;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
}

bool AtomicFile::commit() {
    if (!ok()) {
        return false;
    }
    if (::fsync(m_fd) != 0) {
        const int err = errno;
        fail(err, "Cannot write \"" + m_target + "\" to the disk");
        return false;
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        const int err = errno;
        fail(err, "Cannot write \"" + m_target + "\"");
        return false;
    }
    if (::rename(m_tempPath.c_str(), m_target.c_str()) != 0) {
        const int err = errno;
        fail(err, "Cannot replace \"" + m_target + "\"");
        return false;
    }
    m_committed = true;
    // The rename itself reaches the disk with the folder; a folder that cannot be synced (some
    // file systems refuse) still holds the new file.
    const int dir = ::open(folderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace varnel
