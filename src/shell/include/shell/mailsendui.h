// What Mail Send and SMTP sending need of the desktop: message boxes titled "Varnel", the busy
// pointer, the password (keyring or a prompt), the progress window, the Mail Options and note
// windows, the clipboard, questions, the title box and starting a program.
#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/mailsend.h"

class QWidget;

namespace varnel {

class PasswordStore;

class ShellMailSendUi : public MailSendUi {
  public:
    // Windows open over `parent` (may be null). The references must outlive this object.
    ShellMailSendUi(QWidget* parent, Game& game, SettingsFile& settings, PasswordStore& passwords);
    ~ShellMailSendUi() override;
    ShellMailSendUi(const ShellMailSendUi&) = delete;
    ShellMailSendUi& operator=(const ShellMailSendUi&) = delete;

    void showInformation(const std::string& text) override;
    void showWarning(const std::string& text) override;
    // The busy pointer is set at most once, however often it is asked for, and taken back when
    // this object ends if nobody else did.
    void setBusyPointer(bool on) override;
    // From this run's memory or the keyring; else asked for in a small modal prompt (frmPassword)
    // and kept in memory for the run. The empty text for an account without a login.
    std::optional<std::string> password(const MailAccount& account) override;
    // Asks a Yes/No question (No the default) the first time in a run that a login would cross
    // the network unencrypted; a Yes is remembered for the run.
    bool allowLoginInClear(const MailAccount& account) override;
    MailResult runWithProgress(const std::function<MailResult(MailProgress&)>& task) override;

    bool openMailOptions() override;
    std::optional<std::string> openNote() override;
    // Clears the clipboard, puts text on it, and reads it back to make sure it took the text.
    bool setClipboardText(const std::string& text) override;
    bool confirm(const std::string& question) override;
    bool startProgram(const std::vector<std::string>& argv) override;

    // The prompt's text for an account.
    static QString passwordPromptText(const MailAccount& account);

  private:
    QWidget* m_parent;
    Game& m_game;
    SettingsFile& m_settings;
    PasswordStore& m_passwords;
    bool m_busy = false;
};

}  // namespace varnel
