// The bytes of a file on disk for a reader, read block by block. Only a regular file is opened:
// a pipe or a device could block or never end.
#pragma once

#include <optional>
#include <string>

#include "record/gamefileformat.h"

namespace varnel {

// What tells one state of a file from another without reading it: which file it is, its size
// and the times its bytes and its entry last changed.
struct FileState {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long modifiedNs = 0;
    long long changedNs = 0;

    bool operator==(const FileState&) const = default;
};

class FileByteSource : public ByteSource {
  public:
    // Opens path for reading; ok() tells whether that worked, error() says why not.
    explicit FileByteSource(const std::string& path);
    ~FileByteSource() override;
    FileByteSource(const FileByteSource&) = delete;
    FileByteSource& operator=(const FileByteSource&) = delete;

    bool ok() const { return m_fd >= 0; }
    // The open file's state now; nothing when it is not open or cannot be asked.
    std::optional<FileState> state() const;

    std::size_t read(char* buffer, std::size_t size) override;
    std::string error() const override { return m_error; }

  private:
    int m_fd = -1;
    std::string m_error;
};

}  // namespace varnel
