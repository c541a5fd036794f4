#include "record/atomicfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

namespace varnel {

namespace {

constexpr std::string_view TempInfix = ".tmp-";
constexpr std::size_t TempTagLength = 6;
constexpr int CreateAttempts = 16;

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

bool isTagCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// "<name>.tmp-" followed by six letters or digits: the names mkstemp and nameless files get.
bool isTemporaryOf(std::string_view entry, std::string_view name) {
    if (entry.size() != name.size() + TempInfix.size() + TempTagLength ||
        !entry.starts_with(name) || entry.substr(name.size(), TempInfix.size()) != TempInfix) {
        return false;
    }
    for (const char c : entry.substr(name.size() + TempInfix.size())) {
        if (!isTagCharacter(c)) {
            return false;
        }
    }
    return true;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A temporary file that a save still holds is locked by it; one whose save ended without
// commit (the process was killed) is not. The lock goes with the process, whatever ends it.
bool removeIfStale(const std::string& path) {
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode) ||
        named.st_uid != ::geteuid()) {
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    bool removed = false;
    struct stat opened {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
        sameFile(opened, named)) {
        removed = ::unlink(path.c_str()) == 0;
    }
    ::close(fd);
    return removed;
}

std::string randomTag() {
    static constexpr std::string_view Alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::array<unsigned char, TempTagLength> bytes{};
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    std::string tag;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Without the random source the process and the time still tell two savers apart.
        const unsigned value = i < got ? bytes[i]
                                       : static_cast<unsigned>(::getpid()) * 31u + i * 7u +
                                             static_cast<unsigned>(::time(nullptr));
        tag += Alphabet[value % Alphabet.size()];
    }
    return tag;
}

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

int removeStaleTemporaries(const std::string& target) {
    const std::filesystem::path file(target);
    const std::string name = file.filename().string();
    const std::string folder = folderOf(target);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return 0;
    }
    std::vector<std::string> candidates;
    while (const dirent* entry = ::readdir(dir)) {
        if (isTemporaryOf(entry->d_name, name)) {
            candidates.emplace_back(entry->d_name);
        }
    }
    ::closedir(dir);
    int removed = 0;
    for (const auto& candidate : candidates) {
        removed += removeIfStale((std::filesystem::path(folder) / candidate).string()) ? 1 : 0;
    }
    return removed;
}

AtomicFile::AtomicFile(const std::string& target, Temporary temporary)
    : m_target(realTarget(target)) {
    struct stat old {};
    if (::stat(m_target.c_str(), &old) == 0 && !S_ISREG(old.st_mode)) {
        // Renaming over a folder fails anyway; over a device or a pipe it would replace it.
        fail(S_ISDIR(old.st_mode) ? std::strerror(EISDIR) : "Not a regular file",
             "Cannot write \"" + target + "\"");
        return;
    }
    removeStaleTemporaries(m_target);
    if (!(temporary == Temporary::Nameless && openNameless()) && !openNamed()) {
        return;
    }
    takeOverAttributes();
}

AtomicFile::~AtomicFile() {
    // Removed while the lock is still held, so that no other save takes it for stale meanwhile.
    if (!m_committed && !m_tempPath.empty()) {
        ::unlink(m_tempPath.c_str());
    }
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

void AtomicFile::fail(int err, const std::string& what) {
    if (m_error.empty()) {
        m_errno = err;
    }
    fail(std::string(std::strerror(err)), what);
}

void AtomicFile::fail(const std::string& reason, const std::string& what) {
    if (m_error.empty()) {
        m_error = what + ": " + reason;
        m_reason = reason;
    }
}

bool AtomicFile::openNameless() {
    // Not every file system has nameless files; those that lack them say so in several ways, and
    // any failure here simply leaves the named way.
    const int fd = ::open(folderOf(m_target).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    m_fd = fd;
    m_nameless = true;
    // Held from the start: once the file gets its name, no other save may take it for stale.
    ::flock(m_fd, LOCK_EX | LOCK_NB);
    return true;
}

bool AtomicFile::openNamed() {
    int err = 0;
    for (int attempt = 0; attempt < CreateAttempts; ++attempt) {
        std::string pattern = m_target + std::string(TempInfix) + "XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) {
            err = errno;
            break;
        }
        // Another save's clean-up may have removed the file between its creation and the lock:
        // then the name no longer leads to it, and another name is tried.
        struct stat opened {};
        struct stat named {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
            ::lstat(name.data(), &named) == 0 && sameFile(opened, named)) {
            m_fd = fd;
            m_tempPath = name.data();
            return true;
        }
        ::close(fd);
        err = EEXIST;
    }
    fail(err, "Cannot create a file beside \"" + m_target + "\"");
    return false;
}

void AtomicFile::takeOverAttributes() {
    // The new file gets what the file it replaces had, or what a newly created file would get.
    // Owner and group are kept where this user may set them: the owner only for the superuser,
    // the group also for a member of it.
    struct stat old {};
    mode_t mode = 0;
    if (::stat(m_target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        mode = old.st_mode & 07777;
        struct stat now {};
        if (::fstat(m_fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid)) {
            if (::fchown(m_fd, old.st_uid, old.st_gid) != 0) {
                // Where not even the group may be set, the file becomes this user's, as any
                // copy they make would.
                [[maybe_unused]] const int groupOnly =
                    ::fchown(m_fd, static_cast<uid_t>(-1), old.st_gid);
            }
        }
    } else {
        mode = newFileMode();
    }
    // After the owner: a change of owner clears the set-id bits.
    if (::fchmod(m_fd, mode) != 0) {
        const int err = errno;
        fail(err, "Cannot set the permissions of the file beside \"" + m_target + "\"");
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

bool AtomicFile::nameNameless() {
    const std::string fdPath = "/proc/self/fd/" + std::to_string(m_fd);
    int err = 0;
    for (int attempt = 0; attempt < CreateAttempts; ++attempt) {
        const std::string name = m_target + std::string(TempInfix) + randomTag();
        if (::linkat(AT_FDCWD, fdPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
            ::linkat(m_fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) {
            m_tempPath = name;
            m_nameless = false;
            return true;
        }
        err = errno;
        if (err != EEXIST) {
            break;
        }
    }
    // Without /proc nor the right to link by descriptor the nameless file cannot get a name:
    // its bytes go into a named one instead.
    const int nameless = m_fd;
    m_fd = -1;
    m_nameless = false;
    if (!openNamed()) {
        ::close(nameless);
        return false;
    }
    takeOverAttributes();
    std::array<char, 64 * 1024> buffer{};
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(nameless, buffer.data(), buffer.size(), offset);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            err = errno;
            ::close(nameless);
            fail(err, "Cannot write \"" + m_target + "\"");
            return false;
        }
        if (n == 0) {
            break;
        }
        write(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
        offset += n;
    }
    ::close(nameless);
    if (ok() && ::fsync(m_fd) != 0) {
        err = errno;
        fail(err, "Cannot write \"" + m_target + "\" to the disk");
    }
    return ok();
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
    if (m_nameless && !nameNameless()) {
        return false;
    }
    // Renamed while the file is still open and locked, so that no other save's clean-up can
    // take it away between its name and its rename.
    if (::rename(m_tempPath.c_str(), m_target.c_str()) != 0) {
        const int err = errno;
        fail(err, "Cannot replace \"" + m_target + "\"");
        return false;
    }
    m_committed = true;
    // The data reached the disk with fsync above; what closing says no longer changes that.
    ::close(m_fd);
    m_fd = -1;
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
