// The game file on disk: SaveGame and LoadGame, the File commands' way to keep a game.
#pragma once

#include <string>

#include "record/game.h"
#include "record/gamefileformat.h"
#include "record/gamefileview.h"

namespace varnel {

// What the game holds for its file, with the given title.
GameFileContent gameFileContent(const Game& game, const std::string& title);

// Writes the game to path and makes it the game's file (caption, Save enabled). The file is
// written beside the target and renamed over it only when every write succeeded, so a failed
// save never harms an existing file; the game counts as unchanged only after a save that
// succeeded. Failures are reported under "SaveGame". Returns true when it succeeded.
bool SaveGame(Game& game, GameFileView& view, const std::string& path);

// Reads the game file at path, makes it the current game and replays it. A file that is not a
// game file is told with "Data file is not valid." and leaves the game as it was, without a
// file. Other failures are reported under "LoadGame". A text longer than a game keeps is cut,
// and that is told once with a warning. Returns true when a game was read.
bool LoadGame(Game& game, GameFileView& view, const std::string& path);
// The same for a file already open: source gives its bytes, path is the game's name for it. A
// stream is told of the records as they are read.
bool LoadGame(Game& game, GameFileView& view, const std::string& path, ByteSource& source,
              RecordStream* stream = nullptr);

}  // namespace varnel
