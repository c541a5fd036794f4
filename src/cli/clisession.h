// One game as the tool handles it: the program's session with headless windows around it; the
// warnings of the error reporter are lines on the error stream.
#pragma once

#include <iosfwd>
#include <string>

#include "app/session.h"
#include "headlessview.h"

namespace varnel::cli {

class CliSession {
  public:
    // err takes the warnings of reports and the tool's own messages.
    explicit CliSession(std::ostream& err);
    CliSession(const CliSession&) = delete;
    CliSession& operator=(const CliSession&) = delete;

    Session& session() { return m_session; }
    Game& game() { return m_session.game(); }
    ErrorReporter& errors() { return m_session.errors(); }
    HeadlessFileView& fileView() { return m_fileView; }

    // Opens the game file at path and replays it, as the Open command does once its dialog has
    // chosen the file. A path that names no readable file, or a file that is not a game file,
    // is told as one line on err and leaves the fresh game as it was; false then.
    bool open(const std::string& path);

    // Saves the game to path and puts it on the desk. False when the save failed: the failure
    // has been reported, one more line on err says so, and an existing file at path is as it
    // was. A desk that cannot be used is a warning on err, and the save still counts.
    bool save(const std::string& path);

    // One line "varnel-cli: <path>: <text>" on err.
    void tell(const std::string& path, const std::string& text);

  private:
    std::ostream& m_err;
    StreamWarningDisplay m_warnings;
    Session m_session;
    HeadlessFileView m_fileView;
};

}  // namespace varnel::cli
