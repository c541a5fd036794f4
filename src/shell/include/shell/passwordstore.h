// The SMTP password of a login. It is kept in the desktop's keyring (service "Varnel", key
// login@server); where no keyring service answers, it lives only in this object's memory for the
// run. It is never written to the settings file, the error log or anywhere else. The keyring's
// library is loaded with the first request.
#pragma once

#include <QString>

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "mail/mailaccount.h"
#include "shell/keyringmodule.h"

namespace varnel {

class PasswordStore {
  public:
    // How long one keyring request may take before it counts as failed. It is generous because
    // the keyring may first ask the user to unlock it.
    static constexpr std::chrono::milliseconds DefaultTimeLimit{30000};

    explicit PasswordStore(std::chrono::milliseconds timeLimit = DefaultTimeLimit);
    PasswordStore(const PasswordStore&) = delete;
    PasswordStore& operator=(const PasswordStore&) = delete;

    // The keyring key of an account: "login@server".
    static QString keyFor(const MailAccount& account);

    // The password of the account's login: this run's memory first, then the keyring. nullopt
    // when the account has no login or neither holds a password for it.
    std::optional<QString> find(const MailAccount& account);
    // Stores the password in the keyring, and for this run in memory. Returns true when the
    // keyring took it; false when it lives in memory only. Does nothing without a login.
    bool store(const MailAccount& account, const QString& password);
    // Keeps the password in memory for this run only (a password typed at a prompt).
    void remember(const MailAccount& account, const QString& password);
    // Removes the password from memory and from the keyring.
    void forget(const MailAccount& account);

    // Whether the user has let this login's password cross the network unencrypted in this
    // run (an account with the security None), and the answer to remember. Kept in memory only.
    bool mayGoInClear(const MailAccount& account) const;
    void letGoInClear(const MailAccount& account);

    // False once a keyring request has failed for another reason than a missing entry.
    bool keyringAnswered() const { return m_keyringAnswered; }
    // The keyring's last error text, for the user; empty after success.
    const QString& lastKeyringError() const { return m_lastError; }

    // True the first time it is asked in a run, false after: the player is told once that the
    // passwords stay in memory for want of a keyring, not at every OK of Mail Setup.
    bool firstMemoryOnlyNotice() { return !std::exchange(m_memoryOnlyTold, true); }

  private:
    // Runs one keyring request (the keyring's library loaded first) and keeps what it says.
    template <typename Request>
    KeyringAnswer ask(Request request);

    std::chrono::milliseconds m_timeLimit;
    std::map<QString, QString> m_memory;
    std::set<QString> m_inClear;
    bool m_keyringAnswered = true;
    bool m_memoryOnlyTold = false;
    // Set when a request ran out of time: the service hangs, so later requests are not tried.
    bool m_keyringHangs = false;
    QString m_lastError;
};

}  // namespace varnel
