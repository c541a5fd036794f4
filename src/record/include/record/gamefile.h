// The game file on disk: SaveGame and LoadGame, the File commands' way to keep a game.
#pragma once

#include <string>
#include <vector>

#include "record/game.h"
#include "record/gamefileformat.h"
#include "record/gamefileview.h"

namespace varnel {

// What the game holds for its file.
GameFileContent gameFileContent(const Game& game);

// What a save or a load did. The view has been told all of it already.
struct GameFileOutcome {
    bool ok = false;
    // The game's file as it now names it (absolute); "" when a load left it without one.
    std::string path;
    // The warnings shown, in order.
    std::vector<std::string> warnings;

    explicit operator bool() const { return ok; }
};

// The caption of a game whose file is path: "Varnel (<the file's name>)".
std::string gameFileCaption(const std::string& path);

// Writes the game, its title included, to path and makes that the game's file (caption, Save
// enabled). The file is written beside the target and renamed over it only when every write
// succeeded, so a failed save never harms an existing file; the game counts as unchanged only
// after a save that succeeded. Failures are reported under "SaveGame", but for a full disk,
// which is no fault of the program: that is told on the view's warning.
GameFileOutcome SaveGame(Game& game, GameFileView& view, const std::string& path);

// Reads the game file at path, makes it the current game (the title told to the view) and
// replays it. A file that is not a game file is told with "Data file is not valid." and leaves
// the game as it was, without a file. Other failures are reported under "LoadGame". A text
// longer than a game keeps is cut, and that is told once with a warning.
GameFileOutcome LoadGame(Game& game, GameFileView& view, const std::string& path);
// The same for a file already open: source gives its bytes, path is the game's name for it. A
// stream is told of the records as they are read.
GameFileOutcome LoadGame(Game& game, GameFileView& view, const std::string& path,
                         ByteSource& source, RecordStream* stream = nullptr);

}  // namespace varnel
