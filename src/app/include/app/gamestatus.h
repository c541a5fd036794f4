// The line the window shows under the board: whose move it is, and check, checkmate or
// stalemate as chess sees the position; or, once the game has left chess, where it did. It is
// information only: the move rules still accept what they accept.
#pragma once

#include <string>

#include "record/chessreading.h"
#include "record/game.h"

namespace varnel {

// "White to move.", "Black to move: check.", "Checkmate: White wins.", "Stalemate: the game is
// drawn.", or "White to move. The game left chess with 7... e8-e7: a move into check." The game
// has left chess also when the board holds what its moves do not (a piece moved to or from the
// spare cell, which records nothing). Meant for a board with no piece in the hand.
std::string gameStatusText(const Game& game);
// The same, with the history's chess reading kept in reader from one call to the next, so that
// the line after a move costs what the move changed.
std::string gameStatusText(const Game& game, ChessReader& reader);

}  // namespace varnel
