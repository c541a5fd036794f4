// The game file: title, orientation, every half-move and the mail options between two marker
// lines, as comma-separated fields with CR LF line ends.
#pragma once

#include <string>

#include "record/game.h"
#include "record/gamefileview.h"

namespace varnel {

// Writes the game to path and makes it the game's file (caption, Save enabled). The file is
// written beside the target and renamed over it only when every write succeeded, so a failed
// save never harms an existing file; GameDirty is cleared only by a save that succeeded.
// Returns true when it succeeded.
bool SaveGame(Game& game, GameFileView& view, const std::string& path);

// Reads the game file at path, makes it the current game and replays it. A file that is not a
// game file is told with "Data file is not valid." and leaves the game as it was.
// Returns true when a game was read.
bool LoadGame(Game& game, GameFileView& view, const std::string& path);

// The bytes SaveGame writes for the game with the given title.
std::string gameFileText(const Game& game, const std::string& title);

}  // namespace varnel
