// What the tool's send and fetch share: the account read from the settings, the password of its
// login from standard input, and the answers of a mail session that nobody watches.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "app/mailsetup.h"
#include "clisession.h"
#include "interruptcancel.h"
#include "mail/mailaccount.h"
#include "mail/mailresult.h"
#include "mail/secrets.h"

namespace varnel::cli {

// The user's account, read from the settings file into the session, as Mail Send and Fetch Reply
// find it.
MailAccount& loadSessionAccount(CliSession& session);

struct LoginPassword {
    // False when the account logs in and no password can be had; the reason has been told.
    bool available = true;
    // The password for an account that logs in; none for one that does not.
    std::optional<std::string> password;
};

// For an account that logs in as `login` (empty: none), its password, read from standard input
// before the session begins, when the command was given --password-stdin. Without it, or when
// no password arrives, it tells why on the session's error stream about `path`, the second case
// ending in "nothing was <notDone>".
LoginPassword loginPassword(CliSession& session, const std::string& path, const std::string& login,
                            bool passwordStdin, const std::string& notDone);

// The part of a mail session's windows that the tool answers alike for sending and fetching:
// no busy pointer, the password given before the session, the warning about a login in the
// clear told on the error stream (the session goes on: whoever runs the tool has given the
// password for this very session), and Ctrl+C as the Cancel button of the progress window.
template <typename Ui>
class HeadlessSessionUi : public Ui {
  public:
    // Takes the password over; what `password` kept of it is wiped.
    HeadlessSessionUi(std::ostream& err, std::optional<std::string>& password)
        : m_err(err), m_password(std::move(password)) {
        if (password) {
            wipeSecret(*password);
        }
    }
    ~HeadlessSessionUi() override {
        if (m_password) {
            wipeSecret(*m_password);
        }
    }
    HeadlessSessionUi(const HeadlessSessionUi&) = delete;
    HeadlessSessionUi& operator=(const HeadlessSessionUi&) = delete;

    void setBusyPointer(bool) override {}
    std::optional<std::string> password(const MailAccount&) override { return m_password; }
    bool allowLoginInClear(const MailAccount& account) override {
        if (const std::optional<std::string> warning = loginInClearWarning(account)) {
            m_err << *warning << '\n';
            m_err.flush();
        }
        return true;
    }
    MailResult runWithProgress(const std::function<MailResult(MailProgress&)>& task) override {
        InterruptCancel cancelOnCtrlC;
        InterruptProgress progress;
        return task(progress);
    }

  protected:
    std::ostream& m_err;

  private:
    std::optional<std::string> m_password;
};

}  // namespace varnel::cli
