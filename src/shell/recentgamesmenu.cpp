/*
 * A submenu listing recent game files, rebuilt from the stored list after each change made through
 * it. Picking an entry emits its path, and a last entry empties the list. Changes made to the
 * stored list elsewhere show only after another refresh.
 */
#include "shell/recentgamesmenu.h"

#include <QAction>
#include <QFile>

#include <filesystem>
#include <vector>

namespace varnel {

RecentGamesMenu::RecentGamesMenu(SettingsFile& settings, QWidget* parent)
    : QMenu(QStringLiteral("Recent &Games"), parent), m_recent(settings) {
    setObjectName(QStringLiteral("menu_fr"));
    menuAction()->setObjectName(QStringLiteral("menu_fr"));
    refresh();
}

// Ampersands are doubled before the number's own is added, so only the digit becomes the shortcut:
// 1 and /home/ann/a&b.vrn give "&1 a&&b.vrn  (/home/ann)".
QString RecentGamesMenu::itemText(int n, const std::string& path) {
    const std::filesystem::path file(path);
    // Names are bytes; shown as the file dialogs show them.
    const QString name = QFile::decodeName(QByteArray::fromStdString(file.filename().string()));
    const QString folder =
        QFile::decodeName(QByteArray::fromStdString(file.parent_path().string()));
    QString text = QStringLiteral("%1  (%2)").arg(name, folder);
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("&%1 ").arg(n) + text;
}

void RecentGamesMenu::refresh() {
    clear();
    const std::vector<std::string> files = m_recent.files();
    int n = 0;
    for (const std::string& path : files) {
        ++n;
        QAction* item = addAction(itemText(n, path));
        item->setObjectName(QStringLiteral("menu_fr%1").arg(n));
        item->setToolTip(QFile::decodeName(QByteArray::fromStdString(path)));
        // The path is copied into the lambda because the list it comes from is local to this call.
        connect(item, &QAction::triggered, this, [this, path] { Q_EMIT chosen(path); });
    }
    addSeparator()->setObjectName(QStringLiteral("menu_frdash1"));
    QAction* clearList = addAction(QStringLiteral("&Clear List"));
    clearList->setObjectName(QStringLiteral("menu_frc"));
    connect(clearList, &QAction::triggered, this, [this] {
        m_recent.clear();
        refresh();
    });
    // Judged by the files, not the actions: the separator and the clearing entry are there even
    // when the list is empty.
    menuAction()->setEnabled(!files.empty());
}

void RecentGamesMenu::add(const std::string& path) {
    m_recent.add(path);
    refresh();
}

void RecentGamesMenu::remove(const std::string& path) {
    m_recent.remove(path);
    refresh();
}

}  // namespace varnel
