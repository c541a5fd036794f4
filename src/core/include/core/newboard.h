#pragma once

#include "core/gameboard.h"

namespace varnel {

// Sets up the starting position in the normal layout: the 64 squares, White to move, the
// switch offered, the game unchanged. A piece in the hand goes back to its origin first. The
// recorded orientation, the SpareCell and the en-passant record stay as they are: a replay turns
// the board afterwards when the game is flipped, and the New command sets the orientation.
void new_board(GameBoard& board);

// The board as every game starts that is rebuilt from its moves (a replay, a new game, an
// import, a received mail): the en-passant record forgotten (else a pawn of this game could
// take en passant by a record that no move of it made), the recorded orientation set, the
// starting position, and the board turned when the orientation is flipped, since the recorded
// cells of a flipped game are cells of the turned board.
void startReplay(GameBoard& board, Orientation orientation);

}  // namespace varnel
