// File > Recent games (menu_fr): the last game files opened or saved, newest first, numbered for
// the keyboard ("&1 club.vrn"), each with its folder beside it; then Clear List. Empty, the
// submenu is disabled. The list itself is the settings file's (app/recentgames).
#pragma once

#include <QMenu>

#include <string>

#include "app/recentgames.h"

namespace varnel {

class RecentGamesMenu : public QMenu {
    Q_OBJECT
  public:
    // The list lives in settings, which must outlive the menu.
    RecentGamesMenu(SettingsFile& settings, QWidget* parent);

    // Reads the list again and rebuilds the items.
    void refresh();
    // A file read or written goes to the top.
    void add(const std::string& path);
    // A file that is no longer there goes.
    void remove(const std::string& path);

    // The menu text of item n (from 1) for path: "&1 club.vrn  (/home/ann/games)", its
    // ampersands doubled so that they show.
    static QString itemText(int n, const std::string& path);

  Q_SIGNALS:
    // An item was chosen: the file to open.
    void chosen(const std::string& path);

  private:
    RecentGames m_recent;
};

}  // namespace varnel
