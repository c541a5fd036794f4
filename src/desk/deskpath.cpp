/*
 * Builds the desk file's path on the first base folder found: XDG_DATA_HOME, then HOME, then the
 * home folder in the system's user database. It only composes the path; no folder is made or
 * looked for.
 */
#include "desk/deskpath.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace varnel {

// An empty variable fails the test for a leading slash and is passed over like an unset one.
std::string deskFilePath() {
    std::filesystem::path base;
    // A relative XDG_DATA_HOME would tie the desk to the current folder.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        base = std::filesystem::path(home) / ".local" / "share";
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        base = std::filesystem::path(pw->pw_dir) / ".local" / "share";
    } else {
        return {};
    }
    return (base / "varnel" / "desk.sqlite").string();
}

}  // namespace varnel
