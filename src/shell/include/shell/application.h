// The state of one run of the program: the open game, the user's mail account, the note of the
// last mail, the settings file and the error reporter. main creates one and hands it to the
// main window; tests create their own.
#pragma once

#include <memory>
#include <optional>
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

    // The game exists from the moment the window that shows it hands over its board and move
    // list until that window goes.
    Game& attachViews(BoardView& board, MoveListView& list);
    void detachViews() { m_game.reset(); }
    bool hasGame() const { return m_game.has_value(); }
    Game& game();

    varnel::MailAccount MailAccount;
    std::string MailNote;

  private:
    MessageBoxWarning m_warning;
    ErrorReporter m_reporter;
    SettingsFile m_settings;
    std::optional<Game> m_game;
};

}  // namespace varnel
