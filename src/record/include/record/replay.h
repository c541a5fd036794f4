#pragma once

#include "record/game.h"

namespace varnel {

// Rebuilds the position from nothing: the starting position, turned when the game is flipped,
// and every recorded half-move re-applied by the same rules; then the move list is redrawn. The
// view is told once, at the end. Always ends, whatever the records hold: a half the rules refuse
// leaves its piece where it was, and halves that name no cell are left out with one report.
void ReplayGame(Game& game);

// Cuts the last half-move off the history and replays the rest. The board it leaves is the
// replay's from the start; when the game's trail (kept by the last replay) shows what that
// replay would build up to a recent half-move, it goes on from there instead, so that the
// take back of the last half-move costs what it changes.
void TakeBack(Game& game);

}  // namespace varnel
