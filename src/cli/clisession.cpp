#include "clisession.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <system_error>
#include <utility>

#include "clidesk.h"
#include "record/gamefile.h"

namespace varnel::cli {

namespace {

// Why path cannot be opened as a file to read, or empty when it can. The game file reader
// would report these one by one as failed reads; the tool says it once, in plain words.
std::string unreadableReason(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) {
        return "no such file";
    }
    if (fs::is_directory(status)) {
        return "is a folder, not a game file";
    }
    if (!fs::is_regular_file(status)) {
        return "is not a regular file";
    }
    std::ifstream probe(path, std::ios::binary);
    if (!probe) {
        return std::string("cannot be read: ") + std::strerror(errno);
    }
    return {};
}

}  // namespace

CliSession::CliSession(std::ostream& err) : m_err(err), m_warnings(err), m_session(m_warnings) {}

void CliSession::tell(const std::string& path, const std::string& text) {
    m_err << "varnel-cli: " << path << ": " << text << '\n';
    m_err.flush();
}

bool CliSession::open(const std::string& path) {
    if (const std::string reason = unreadableReason(path); !reason.empty()) {
        tell(path, reason);
        return false;
    }
    const GameFileOutcome loaded = LoadGame(game(), m_fileView, path);
    if (loaded) {
        // What an opened game had to be told (a text that was cut) is told here too.
        for (const std::string& warning : loaded.warnings) {
            tell(path, warning);
        }
        return true;
    }
    tell(path, loaded.warnings.empty() ? "could not be opened" : loaded.warnings.back());
    return false;
}

bool CliSession::save(const std::string& path) {
    const std::size_t told = m_fileView.warnings().size();
    if (SaveGame(game(), m_fileView, path)) {
        keepOnDesk(game(), game().title, path, m_err);
        return true;
    }
    // What the save itself said (a full disk), then that nothing was written.
    for (std::size_t i = told; i < m_fileView.warnings().size(); ++i) {
        m_err << "varnel-cli: " << m_fileView.warnings()[i] << '\n';
    }
    tell(path, "not saved; the file is as it was");
    return false;
}

}  // namespace varnel::cli
