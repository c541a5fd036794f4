// A file written beside its target and moved over it in one step, so that the target is always
// either the old file, untouched, or the complete new one. Every file the program writes goes
// through it.
#pragma once

#include <cerrno>
#include <string>
#include <string_view>

namespace varnel {

class AtomicFile {
  public:
    // How the file beside the target is made.
    enum class Temporary {
        // A nameless file in the target's folder (O_TMPFILE), which vanishes with the process
        // should it end before commit(); a named one where the file system has no nameless
        // files.
        Nameless,
        // Always "<target>.tmp-XXXXXX", as on a file system without nameless files.
        Named,
    };

    // Prepares the new file in the target's folder (a symbolic link is followed to the file it
    // names). A target that exists and is no regular file (a folder, a device, a pipe) is
    // refused. Named temporary files that this program left beside the same target in an
    // earlier save that never ended (killed, or the machine went down) are removed first; one
    // that a save under way still holds is left alone. ok() tells whether that worked; error()
    // says why not.
    explicit AtomicFile(const std::string& target, Temporary temporary = Temporary::Nameless);
    // Removes the temporary file unless commit() has moved it into place.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool ok() const { return m_error.empty(); }
    // The first failure's description; empty while everything has succeeded.
    const std::string& error() const { return m_error; }
    // The same failure's reason alone, as the system words it ("No space left on device").
    const std::string& reason() const { return m_reason; }
    // No room was left for it: the disk (or the user's quota on it) is full.
    bool diskFull() const { return m_errno == ENOSPC || m_errno == EDQUOT; }
    // The path that is replaced (the file a symbolic link names).
    const std::string& target() const { return m_target; }

    // Appends data; does nothing after a failure.
    void write(std::string_view data);
    // Flushes the data to the disk and renames the file over the target, keeping the mode, the
    // owner and the group of a file it replaces where the system lets this user set them.
    // Returns ok(); after a failure the target is as it was.
    bool commit();

  private:
    // Keeps the first failure: what went wrong and the system error err.
    void fail(int err, const std::string& what);
    void fail(const std::string& reason, const std::string& what);
    bool openNameless();
    bool openNamed();
    // Gives the nameless file the name it is renamed from.
    bool nameNameless();
    void takeOverAttributes();

    std::string m_target;
    std::string m_tempPath;
    int m_fd = -1;
    bool m_nameless = false;
    bool m_committed = false;
    std::string m_error;
    std::string m_reason;
    // The system's number of the first failure; 0 for one of this class's own.
    int m_errno = 0;
};

// Removes the named temporary files of earlier saves of target that no process holds any
// more; returns how many it removed. AtomicFile does this on every save.
int removeStaleTemporaries(const std::string& target);

}  // namespace varnel
