#pragma once

#include "core/gamecore.h"

namespace varnel {

// Sets up the starting position in the normal orientation: pieces (picture before letter),
// codes, labels, an empty move list, the switch button shown, SideToMove 0 and GameDirty 0.
// Leaves BoardFlipped, the HoldCell, the SpareCell and the en-passant state alone.
void new_board(GameCore& g);

}  // namespace varnel
