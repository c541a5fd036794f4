#include "shell/mailsendui.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QStringList>

#include <cassert>

#include "app/mailsetup.h"
#include "shell/mailoptionswindow.h"
#include "shell/mailprogresswindow.h"
#include "shell/notewindow.h"
#include "shell/passwordstore.h"

namespace varnel {

namespace {

const QString AppTitle = QStringLiteral("Varnel");

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

}  // namespace

ShellMailSendUi::ShellMailSendUi(QWidget* parent, Game& game, SettingsFile& settings,
                                 PasswordStore& passwords)
    : m_parent(parent), m_game(game), m_settings(settings), m_passwords(passwords) {}

ShellMailSendUi::~ShellMailSendUi() {
    // The override cursor belongs to the whole application and would stay busy after this object
    // is gone.
    setBusyPointer(false);
}

void ShellMailSendUi::showInformation(const std::string& message) {
    QMessageBox::information(m_parent, AppTitle, text(message), QMessageBox::Ok);
}

void ShellMailSendUi::showWarning(const std::string& message) {
    QMessageBox::warning(m_parent, AppTitle, text(message), QMessageBox::Ok);
}

void ShellMailSendUi::setBusyPointer(bool on) {
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. Switching on
    // twice therefore pushes one cursor, and a single switch-off removes it.
    if (on == m_busy) {
        return;
    }
    m_busy = on;
    if (on) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

QString ShellMailSendUi::passwordPromptText(const MailAccount& account) {
    // Both values are put in by one call, so a login that itself contains %2 is shown as typed and
    // not replaced by the server.
    return QStringLiteral("Password of %1 on %2:").arg(text(account.Login), text(account.Server));
}

std::optional<std::string> ShellMailSendUi::password(const MailAccount& account) {
    // An account without a login gets an empty password and no prompt. That differs from the empty
    // optional below, which means that the user cancelled. OK on an empty prompt counts as an
    // answer.
    if (account.Login.empty()) {
        return std::string();
    }
    if (const auto stored = m_passwords.find(account)) {
        return stored->toStdString();
    }
    QInputDialog prompt(m_parent);
    prompt.setObjectName(QStringLiteral("frmPassword"));
    prompt.setWindowTitle(AppTitle);
    prompt.setLabelText(passwordPromptText(account));
    prompt.setTextEchoMode(QLineEdit::Password);
    prompt.setInputMode(QInputDialog::TextInput);
    // The prompt appears in the middle of a send; the pointer must not look busy over it.
    const bool wasBusy = m_busy;
    setBusyPointer(false);
    const bool given = prompt.exec() == QDialog::Accepted;
    setBusyPointer(wasBusy);
    if (!given) {
        return std::nullopt;
    }
    const QString typed = prompt.textValue();
    m_passwords.remember(account, typed);
    return typed.toStdString();
}

bool ShellMailSendUi::allowLoginInClear(const MailAccount& account) {
    // Consent given earlier for this account spares the question. Only a yes is recorded below, so
    // after a no the next send asks again.
    if (m_passwords.mayGoInClear(account)) {
        return true;
    }
    QMessageBox question(QMessageBox::Warning, AppTitle, text(loginInClearQuestion(account)),
                         QMessageBox::Yes | QMessageBox::No, m_parent);
    question.setObjectName(QStringLiteral("frmLoginInClear"));
    // Enter alone must not agree to sending the login unencrypted.
    question.setDefaultButton(QMessageBox::No);
    // Asked in the middle of a send; the pointer must not look busy over it.
    const bool wasBusy = m_busy;
    setBusyPointer(false);
    const bool yes = question.exec() == QMessageBox::Yes;
    setBusyPointer(wasBusy);
    if (yes) {
        m_passwords.letGoInClear(account);
    }
    return yes;
}

MailResult ShellMailSendUi::runWithProgress(const std::function<MailResult(MailProgress&)>& task) {
    MailProgressWindow window(m_parent);
    return window.run(task);
}

bool ShellMailSendUi::openMailOptions() {
    MailOptionsWindow window(m_game, m_settings, m_parent);
    return window.exec() == QDialog::Accepted;
}

std::optional<std::string> ShellMailSendUi::openNote() {
    return NoteWindow::ask(m_parent);
}

bool ShellMailSendUi::setClipboardText(const std::string& body) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) {
        return false;
    }
    const QString wanted = text(body);
    clipboard->clear();
    clipboard->setText(wanted);
    // setText reports no failure, so the text is read back; false tells the caller that the
    // clipboard did not take it.
    return clipboard->text() == wanted;
}

bool ShellMailSendUi::confirm(const std::string& question) {
    // No is the default: the questions ask before running or writing something a game file named.
    return QMessageBox::question(m_parent, AppTitle, text(question),
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

bool ShellMailSendUi::startProgram(const std::vector<std::string>& argv) {
    // An empty list is a caller's mistake: it stops a build with assertions and gives false in one
    // without.
    assert(!argv.empty());
    if (argv.empty()) {
        return false;
    }
    QStringList arguments;
    // The first entry is the program and the rest are its arguments: {"mailer", "-s", "a b"}
    // starts mailer with two. No shell splits them, so spaces and quotes arrive unchanged.
    for (std::size_t i = 1; i < argv.size(); ++i) {
        arguments.append(text(argv[i]));
    }
    // True means only that the program was started; it runs on by itself and its exit status is
    // not known here.
    return QProcess::startDetached(text(argv.front()), arguments);
}

}  // namespace varnel
