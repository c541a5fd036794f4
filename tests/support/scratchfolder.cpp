/*
 * Moves the whole process into a newly made folder and back, and reads and writes whole files as
 * bytes. The constructor saves the working folder and XDG_STATE_HOME before replacing them, and
 * the destructor puts both back before it deletes the folder. Both belong to the process, so
 * nested objects must end in reverse order of their making.
 */
#include "scratchfolder.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace varnel::testing {

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "varnel-test-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) {
        throw std::runtime_error("cannot create a scratch folder");
    }
    m_path = name.data();
    m_previous = std::filesystem::current_path();
    std::filesystem::current_path(m_path);
    if (const char* old = std::getenv("XDG_STATE_HOME")) {
        m_previousState = old;
    }
    ::setenv("XDG_STATE_HOME", (m_path / "state").c_str(), 1);
}

ScratchFolder::~ScratchFolder() {
    // The error_code overloads keep a failed step from throwing out of the destructor, which would
    // end the program.
    std::error_code ec;
    std::filesystem::current_path(m_previous, ec);
    if (m_previousState) {
        ::setenv("XDG_STATE_HOME", m_previousState->c_str(), 1);
    } else {
        ::unsetenv("XDG_STATE_HOME");
    }
    std::filesystem::remove_all(m_path, ec);
}

std::string ScratchFolder::file(const std::string& name) const {
    return (m_path / name).string();
}

std::string ScratchFolder::errorLog() const {
    return (m_path / "state" / "varnel" / "vrnerror.log").string();
}

std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string out;
    std::vector<char> block(64 * 1024);
    // The last, short block makes read() fail yet still counts: 70000 bytes come as 65536 and then
    // 4464.
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
        out.append(block.data(), static_cast<std::size_t>(in.gcount()));
    }
    return out;
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace varnel::testing
