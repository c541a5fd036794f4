// The state of one run of the desktop program: the session (game, error reporter, settings,
// mail account, last note) with the warning box of the error reporter, and the replies fetched
// into the game and not yet saved. main creates one and
// hands it to the main window; tests create their own.
#pragma once

#include <string>

#include "app/session.h"
#include "app/unsavedreplies.h"
#include "shell/messageboxes.h"

namespace varnel {

namespace detail {
// Constructed before the session, which reports through it.
struct WarningBox {
    MessageBoxWarning warningBox;
};
}  // namespace detail

class Application : private detail::WarningBox, public Session {
  public:
    // Uses the settings file at settingsPath.
    explicit Application(std::string settingsPath = settingsFilePath())
        : Session(warningBox, std::move(settingsPath)) {}

    // The replies fetched into the open game since it was last saved.
    UnsavedReplies& unsavedReplies() { return m_unsavedReplies; }

  private:
    UnsavedReplies m_unsavedReplies;
};

}  // namespace varnel
