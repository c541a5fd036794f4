// The state of one run of the program: the open game, the user's mail account, the note of the
// last mail, the settings file and the error reporter. main creates one and hands it to the
// main window; tests create their own.
#pragma once

#include <string>

#include "core/errorlog.h"
#include "mail/mailaccount.h"
#include "app/settingsfile.h"
#include "record/game.h"
#include "shell/messageboxes.h"

namespace varnel {

class Application {
  public:
    // Uses the settings file at settingsPath; its failures are reported like any other.
    explicit Application(std::string settingsPath = settingsFilePath());
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    SettingsFile& settings() { return m_settings; }
    ErrorReporter& errors() { return m_reporter; }

    // The open game. The main window shows it while it lives.
    Game& game() { return m_game; }

    varnel::MailAccount MailAccount;
    std::string MailNote;

  private:
    MessageBoxWarning m_warning;
    ErrorReporter m_reporter;
    SettingsFile m_settings;
    Game m_game;
};

}  // namespace varnel
