// The tool's hold on the user's desk ($XDG_DATA_HOME/varnel/desk.sqlite): every game file it
// writes joins it, and a desk that cannot be used is told as a warning, never as a failure of
// the command whose game file was written.
#pragma once

#include <iosfwd>
#include <string>

#include "record/game.h"

namespace varnel::cli {

// Puts the game, just saved at path under title, on the desk. A desk that cannot be used is
// told as one warning line on err; the game file is not touched either way.
void keepOnDesk(const Game& game, const std::string& title, const std::string& path,
                std::ostream& err);

}  // namespace varnel::cli
