// A fresh folder under the system's temporary folder for one test, made the working folder
// while the test runs (relative file names land there), with XDG_STATE_HOME inside it (so the
// error log lands there too), and removed with all it holds afterwards. The working folder and
// XDG_STATE_HOME of before come back.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace varnel::testing {

class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // path() / name, as text.
    std::string file(const std::string& name) const;
    // Where the error log of reports made meanwhile lies.
    std::string errorLog() const;

  private:
    std::filesystem::path m_path;
    std::filesystem::path m_previous;
    std::optional<std::string> m_previousState;
};

// The whole content of a file as bytes; empty when it cannot be read.
std::string readBytes(const std::filesystem::path& path);
// name made absolute against the working folder, as a game names its file.
inline std::string absolutePath(const std::string& name) {
    return std::filesystem::absolute(name).string();
}
// Writes bytes to path, replacing it.
void writeBytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace varnel::testing
