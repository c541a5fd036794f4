// The state of one run of the program or of the command-line tool: the open game, the error
// reporter with the support contacts the settings name, the settings file, the user's mail
// account and the note of the last mail. Each run makes one; tests make their own.
#pragma once

#include <optional>
#include <string>

#include "app/settingsfile.h"
#include "core/errorlog.h"
#include "mail/mailaccount.h"
#include "record/game.h"

namespace varnel {

class Session {
  public:
    // Reports show their warnings through warnings, which must outlive the session. The
    // settings file at settingsPath is read for the support contacts at once; its failures are
    // reported like any other.
    explicit Session(WarningDisplay& warnings, std::string settingsPath = settingsFilePath());
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    SettingsFile& settings() { return m_settings; }
    const SettingsFile& settings() const { return m_settings; }
    ErrorReporter& errors() { return m_reporter; }
    Game& game() { return m_game; }

    // Read from the settings by whoever needs it: the program at start, the tool when it sends.
    varnel::MailAccount MailAccount;
    // The last mail note; nullopt once a mail was cancelled.
    std::optional<std::string> MailNote;

  private:
    ErrorReporter m_reporter;
    SettingsFile m_settings;
    Game m_game;
};

}  // namespace varnel
