// Fetch Reply in the desktop program: the reply fetched from the inbox into the main window's
// game, with message boxes titled "Varnel", the password from the keyring (or a prompt), and the
// progress window with Cancel while the inbox is read off the window thread.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/fetchreply.h"
#include "shell/mailsendui.h"

class QWidget;

namespace varnel {

class Application;
class MainWindow;
class PasswordStore;

class ShellFetchReplyUi : public FetchReplyUi {
  public:
    // Windows open over `parent` (may be null). The references must outlive this object.
    ShellFetchReplyUi(QWidget* parent, Application& app, PasswordStore& passwords);

    void showInformation(const std::string& text) override;
    void showWarning(const std::string& text) override;
    void setBusyPointer(bool on) override;
    // As for sending: from this run's memory or the keyring, else asked for (frmPassword).
    std::optional<std::string> password(const MailAccount& account) override;
    // Asks (No the default) the first time in a run that the login would cross the network
    // unencrypted; the answer is the one sending keeps for the same login and server.
    bool allowLoginInClear(const MailAccount& account) override;
    // The progress window of sending, titled "Fetching Reply".
    MailResult runWithProgress(const std::function<MailResult(MailProgress&)>& task) override;
    // Yes and No, Yes the default: the reply was asked for.
    bool confirm(const std::string& question) override;

  private:
    QWidget* m_parent;
    PasswordStore& m_passwords;
    // Its busy pointer and its password prompt serve here too.
    ShellMailSendUi m_send;
};

// The command on the application's game, shown in window; the title searched for is the title
// box's. Returns what it came to.
FetchResult fetchReplyIntoGame(Application& app, MainWindow& window, PasswordStore& passwords);

}  // namespace varnel
