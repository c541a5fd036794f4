/*
 * Dialogs for PGN import and export, and the way to the clipboard. The two file choosers set the
 * title, the mode and any preset name, then share runDialog() for the filters, the suffix and the
 * resulting path; the files themselves are not opened here. An empty optional means that the user
 * chose nothing.
 */
#include "shell/pgndialogs.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>

#include "shell/pgngamechooser.h"

namespace varnel {

namespace {

// The chosen file's full path: the PGN dialogs do not move the working folder, which the game
// files' dialogs own.
std::optional<std::string> runDialog(QFileDialog& dialog) {
    dialog.setObjectName(QStringLiteral("PgnDialog"));
    dialog.setNameFilters({QStringLiteral("PGN (*.pgn)"), QStringLiteral("All (*)")});
    dialog.selectNameFilter(QStringLiteral("PGN (*.pgn)"));
    // Added only to a name typed without a suffix: "game" becomes "game.pgn".
    dialog.setDefaultSuffix(QStringLiteral("pgn"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    // The bytes are in the encoding the system uses for file names, so the string suits file
    // functions rather than display.
    return QFile::encodeName(QDir::cleanPath(dialog.selectedFiles().constFirst())).toStdString();
}

}  // namespace

std::optional<std::string> ShellPgnView::choosePgnFileToImport() {
    QFileDialog dialog(m_parent, QStringLiteral("Import PGN"), QDir::currentPath());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return runDialog(dialog);
}

std::optional<std::string> ShellPgnView::choosePgnFileToExport(const std::string& initialName) {
    QFileDialog dialog(m_parent, QStringLiteral("Export PGN"), QDir::currentPath());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A title may hold a slash, which the dialog would take for a folder.
    QString name = QString::fromStdString(initialName);
    // "A/B" is offered as "A-B.pgn". The suffix is added here, so the initial name should come
    // without one.
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    dialog.selectFile(name + QStringLiteral(".pgn"));
    return runDialog(dialog);
}

std::optional<PgnGameChoice> ShellPgnView::choosePgnGame(const PgnFileListing& listing,
                                                         bool flipped) {
    PgnGameChooser chooser(listing, flipped, m_parent);
    return chooser.choose();
}

bool ShellPgnView::setClipboardText(const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) {
        return false;
    }
    clipboard->setText(QString::fromStdString(text));
    return true;
}

}  // namespace varnel
