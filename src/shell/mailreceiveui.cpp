#include "shell/mailreceiveui.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>

#include "shell/application.h"
#include "shell/mainwindow.h"

namespace varnel {

namespace {

const QString AppTitle = QStringLiteral("Varnel");

constexpr const char* EmptyClipboardText =
    "The clipboard holds no text. Copy the mail from your mail program first, then choose Paste "
    "Mail again.";

void receiveInto(Application& app, MainWindow& window, const std::string& bytes) {
    ShellMailReceiveUi ui(&window);
    ReceiveContext context{app.game(), window, app.settings(), std::nullopt};
    // The player sees both titles in the question and may know better (a game renamed).
    context.askAboutOtherTitle = true;
    receiveMail(context, ui, bytes);
}

}  // namespace

bool ShellMailReceiveUi::confirm(const std::string& question) {
    return QMessageBox::question(m_parent, AppTitle, QString::fromStdString(question),
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

void ShellMailReceiveUi::showInformation(const std::string& text) {
    QMessageBox::information(m_parent, AppTitle, QString::fromStdString(text), QMessageBox::Ok);
}

void ShellMailReceiveUi::showWarning(const std::string& text) {
    QMessageBox::warning(m_parent, AppTitle, QString::fromStdString(text), QMessageBox::Ok);
}

std::optional<std::string> chooseMailFileToOpen(QWidget* parent) {
    QFileDialog dialog(parent, QStringLiteral("Open Mail"), QDir::currentPath());
    dialog.setObjectName(QStringLiteral("dlgOpenMail"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Mail (*.eml *.mbox *.txt)"), QStringLiteral("All (*)")});
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    // The name is turned into the bytes the file system uses, so that names with non-ASCII letters
    // still open.
    return QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
}

void openMailIntoGame(Application& app, MainWindow& window) {
    const std::optional<std::string> path = chooseMailFileToOpen(&window);
    if (!path) {
        return;
    }
    std::string error;
    const std::optional<std::string> bytes = readMailFile(*path, error);
    if (!bytes) {
        ShellMailReceiveUi(&window).showWarning(error);
        return;
    }
    receiveInto(app, window, *bytes);
}

void pasteMailIntoGame(Application& app, MainWindow& window) {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // Content without a text form, such as a picture, also gives an empty string and so the same
    // warning as an empty clipboard.
    const QString text = clipboard != nullptr ? clipboard->text() : QString();
    if (text.isEmpty()) {
        ShellMailReceiveUi(&window).showWarning(EmptyClipboardText);
        return;
    }
    // Pasted text goes on as UTF-8, whatever character set the mail's own headers name.
    receiveInto(app, window, text.toStdString());
}

}  // namespace varnel
