// File > Recent games: the last game files opened or saved, newest first, kept in the settings
// file in a section of their own ("recent", keys "File1" to "File8"), so that the desktop
// program's next run offers them again.
#pragma once

#include <string>
#include <vector>

#include "app/settingsfile.h"

namespace varnel {

class RecentGames {
  public:
    static constexpr int Limit = 8;
    static constexpr const char* Section = "recent";

    // The list lives in settings, which must outlive this.
    explicit RecentGames(SettingsFile& settings) : m_settings(settings) {}

    // The files, newest first: absolute paths, none twice, at most Limit. Values that are no
    // absolute path (a hand-edited file) are passed over.
    std::vector<std::string> files() const;
    // path (absolute) goes to the top; an older entry of it goes, and the oldest beyond the
    // limit falls off.
    void add(const std::string& path);
    // path is taken off the list; nothing when it is not on it.
    void remove(const std::string& path);
    void clear();

    // A path as the settings file keeps it: a value is one line without blanks at its ends, so
    // "%", control characters and a blank at either end are written as %XX; every other byte
    // as it is. decodedPath reads it back; a "%" not followed by two hexadecimal digits stays.
    static std::string encodedPath(const std::string& path);
    static std::string decodedPath(const std::string& value);

  private:
    void write(const std::vector<std::string>& files);

    SettingsFile& m_settings;
};

}  // namespace varnel
