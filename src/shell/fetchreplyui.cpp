/*
 * Puts the questions, messages and progress of fetching a reply on screen as Qt dialogs over one
 * parent window. fetchReplyIntoGame builds the user interface object and the context as locals and
 * lends both to FetchReply for a single call. Password requests and the busy pointer are passed on
 * to m_send.
 */
#include "shell/fetchreplyui.h"

#include <QMessageBox>

#include "shell/application.h"
#include "shell/mailprogresswindow.h"
#include "shell/mainwindow.h"
#include "shell/passwordstore.h"

namespace varnel {

namespace {

const QString AppTitle = QStringLiteral("Varnel");

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

}  // namespace

ShellFetchReplyUi::ShellFetchReplyUi(QWidget* parent, Application& app, PasswordStore& passwords)
    : m_parent(parent),
      m_passwords(passwords),
      m_send(parent, app.game(), app.settings(), passwords) {}

void ShellFetchReplyUi::showInformation(const std::string& message) {
    QMessageBox::information(m_parent, AppTitle, text(message), QMessageBox::Ok);
}

void ShellFetchReplyUi::showWarning(const std::string& message) {
    QMessageBox::warning(m_parent, AppTitle, text(message), QMessageBox::Ok);
}

void ShellFetchReplyUi::setBusyPointer(bool on) {
    m_send.setBusyPointer(on);
}

std::optional<std::string> ShellFetchReplyUi::password(const MailAccount& account) {
    return m_send.password(account);
}

// A yes is handed to the password store, which is asked first on the next call. A no is not
// recorded.
bool ShellFetchReplyUi::allowLoginInClear(const MailAccount& account) {
    if (m_passwords.mayGoInClear(account)) {
        return true;
    }
    QMessageBox question(QMessageBox::Warning, AppTitle, text(fetchLoginInClearQuestion(account)),
                         QMessageBox::Yes | QMessageBox::No, m_parent);
    question.setObjectName(QStringLiteral("frmLoginInClear"));
    // Enter alone must not agree to this, so No is the default; confirm below defaults to Yes.
    question.setDefaultButton(QMessageBox::No);
    // The pointer is normal while the question is open and busy again after either answer, so this
    // expects to be called while it is busy.
    m_send.setBusyPointer(false);
    const bool yes = question.exec() == QMessageBox::Yes;
    m_send.setBusyPointer(true);
    if (yes) {
        m_passwords.letGoInClear(account);
    }
    return yes;
}

MailResult ShellFetchReplyUi::runWithProgress(
    const std::function<MailResult(MailProgress&)>& task) {
    MailProgressWindow window(m_parent);
    window.setWindowTitle(QStringLiteral("Fetching Reply"));
    return window.run(task);
}

bool ShellFetchReplyUi::confirm(const std::string& question) {
    return QMessageBox::question(m_parent, AppTitle, text(question),
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

FetchResult fetchReplyIntoGame(Application& app, MainWindow& window, PasswordStore& passwords) {
    ShellFetchReplyUi ui(&window, app, passwords);
    // The values are matched by position, so their order must follow the members of FetchContext.
    FetchContext context{app.game(), window, app.settings(),       app.MailAccount, {},
                         {},         {},     &app.unsavedReplies()};
    return FetchReply(context, ui);
}

}  // namespace varnel
