#pragma once

#include "core/gameboard.h"

namespace varnel {

// Turns the board by half a turn: every piece of the 64 squares goes to the square diagonally
// opposite, the labels run the other way, and the recorded orientation becomes flipped when the
// squares were laid out normally and normal otherwise. The game counts as changed. A piece in
// the hand goes back to its origin first.
void SwitchSides(GameBoard& board);

}  // namespace varnel
