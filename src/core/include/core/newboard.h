#pragma once

#include "core/gameboard.h"

namespace varnel {

// Sets up the starting position in the normal layout: the 64 squares, White to move, the
// switch offered, the game unchanged. A piece in the hand goes back to its origin first. The
// recorded orientation, the SpareCell and the en-passant record stay as they are: a replay turns
// the board afterwards when the game is flipped, and the New command sets the orientation.
void new_board(GameBoard& board);

}  // namespace varnel
