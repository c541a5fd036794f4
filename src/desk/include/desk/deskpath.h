// Where the desk lives: $XDG_DATA_HOME/varnel/desk.sqlite, by default
// ~/.local/share/varnel/desk.sqlite.
#pragma once

#include <string>

namespace varnel {

// The desk file's path; "" when neither an absolute XDG_DATA_HOME nor a home folder is known.
std::string deskFilePath();

}  // namespace varnel
