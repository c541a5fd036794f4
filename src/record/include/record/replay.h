#pragma once

#include "record/game.h"

namespace varnel {

// Rebuilds the position from nothing by feeding every recorded half-move through glbMouseDown
// and glbDragDrop with ReplayMode set; redraws the move list. Always ends, whatever the records.
void ReplayGame(Game& game);

// Cuts the last half-move off the history and replays the rest.
void TakeBack(Game& game);

}  // namespace varnel
