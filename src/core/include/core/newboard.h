#pragma once

#include "core/gamecore.h"

namespace varnel {

// Sets up the starting position in the normal orientation: pieces (picture before letter),
// codes, labels, an empty move list, the switch button shown, SideToMove 0 and GameDirty 0.
// Leaves BoardFlipped, the HoldCell, the SpareCell and the en-passant state alone.
// A pick-up in progress is ended first (abandonPickUp), so no piece in the hand comes back
// later onto the new position. Failures are reported under "new_board".
void new_board(GameCore& g);

}  // namespace varnel
