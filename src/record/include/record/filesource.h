// The bytes of a file on disk for a reader, read block by block. Only a regular file is opened:
// a pipe or a device could block or never end.
#pragma once

#include <string>

#include "record/gamefileformat.h"

namespace varnel {

class FileByteSource : public ByteSource {
  public:
    // Opens path for reading; ok() tells whether that worked, error() says why not.
    explicit FileByteSource(const std::string& path);
    ~FileByteSource() override;
    FileByteSource(const FileByteSource&) = delete;
    FileByteSource& operator=(const FileByteSource&) = delete;

    bool ok() const { return m_fd >= 0; }

    std::size_t read(char* buffer, std::size_t size) override;
    std::string error() const override { return m_error; }

  private:
    int m_fd = -1;
    std::string m_error;
};

}  // namespace varnel
