// A file written beside its target and moved over it in one step, so that the target is always
// either the old file, untouched, or the complete new one.
#pragma once

#include <string>
#include <string_view>

namespace varnel {

class AtomicFile {
  public:
    // Creates "<target>.tmp-XXXXXX" in the target's folder (a symbolic link is followed to the
    // file it names). ok() tells whether that worked; error() says why not.
    explicit AtomicFile(const std::string& target);
    // Removes the temporary file unless commit() has moved it into place.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool ok() const { return m_error.empty(); }
    // The first failure's description; empty while everything has succeeded.
    const std::string& error() const { return m_error; }

    // Appends data; does nothing after a failure.
    void write(std::string_view data);
    // Flushes the data to the disk and renames the file over the target, keeping the mode of a
    // file it replaces. Returns ok(); after a failure the target is as it was.
    bool commit();

  private:
    // Keeps the first failure: what went wrong and the system error err.
    void fail(int err, const std::string& what);

    std::string m_target;
    std::string m_tempPath;
    int m_fd = -1;
    bool m_committed = false;
    std::string m_error;
};

}  // namespace varnel
