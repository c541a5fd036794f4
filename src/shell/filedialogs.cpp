#include "shell/filedialogs.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

namespace varnel {

namespace {

std::optional<std::string> runDialog(QFileDialog& dialog) {
    dialog.setNameFilters({QStringLiteral("Varnel (*.vrn)"), QStringLiteral("All (*.*)")});
    dialog.selectNameFilter(QStringLiteral("Varnel (*.vrn)"));
    dialog.setDefaultSuffix(QStringLiteral("vrn"));
    // The program's own dialog on every desktop, so that it behaves the same everywhere.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    const QFileInfo chosen(dialog.selectedFiles().constFirst());
    // The working folder is where the program's file dialogs open: the next one opens here.
    QDir::setCurrent(chosen.absolutePath());
    return QFile::encodeName(chosen.absoluteFilePath()).toStdString();
}

}  // namespace

std::optional<std::string> chooseGameFileToOpen(QWidget* parent) {
    QFileDialog dialog(parent, QStringLiteral("Open"), QDir::currentPath());
    dialog.setObjectName(QStringLiteral("Dialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return runDialog(dialog);
}

std::optional<std::string> chooseGameFileToSave(QWidget* parent, const std::string& initialName) {
    QFileDialog dialog(parent, QStringLiteral("Save As"), QDir::currentPath());
    dialog.setObjectName(QStringLiteral("Dialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A title may hold a slash, which the dialog would take for a folder, and control
    // characters (a NUL above all), which no file name should hold and which set the dialog's
    // file system model complaining about a broken file name.
    QString name = QString::fromStdString(initialName);
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    for (QChar& ch : name) {
        if (ch.category() == QChar::Other_Control) {
            ch = QLatin1Char(' ');
        }
    }
    dialog.selectFile(name);
    return runDialog(dialog);
}

}  // namespace varnel
