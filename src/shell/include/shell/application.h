// The state of one run of the desktop program: the session (game, error reporter, settings,
// mail account, last note) with the warning box of the error reporter. main creates one and
// hands it to the main window; tests create their own.
#pragma once

#include <string>

#include "app/session.h"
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
};

}  // namespace varnel
