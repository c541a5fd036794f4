// What a mail session (sending over SMTP, reading the inbox over IMAP) needs of the windows. The
// shell implements it; tests fake it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "mail/mailaccount.h"
#include "mail/mailresult.h"

namespace varnel {

class MailSessionUi {
  public:
    virtual ~MailSessionUi() = default;
    // A message box titled "Varnel": information icon and OK / exclamation icon and OK.
    virtual void showInformation(const std::string& text) = 0;
    virtual void showWarning(const std::string& text) = 0;
    virtual void setBusyPointer(bool on) = 0;
    // The password for the account's login: from the keyring, or asked for (and kept in memory
    // for the run) where no keyring runs. nullopt when the user declined to give one.
    virtual std::optional<std::string> password(const MailAccount& account) = 0;
    // Asked before the password is fetched when the account logs in with the security None, so
    // that the password would cross the network unencrypted: true to send all the same. The
    // window asks the user (once a run for each login and server); a tool without a desktop
    // says so and goes on. One that cannot ask refuses.
    virtual bool allowLoginInClear(const MailAccount& account) {
        (void)account;
        return false;
    }
    // Runs `task` off the window thread while a modal progress window shows its steps and a
    // Cancel button, and returns its result. The task must not touch any window.
    virtual MailResult runWithProgress(const std::function<MailResult(MailProgress&)>& task) = 0;
};

}  // namespace varnel
