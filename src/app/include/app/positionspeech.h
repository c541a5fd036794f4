// What the board says to a player who listens instead of looks: a square and what stands on it,
// every piece by its square, the last half-move, whose move it is. Plain texts, so that a screen
// reader can speak them and the tests can read them without a window.
#pragma once

#include <string>

#include "core/gameboard.h"
#include "core/types.h"
#include "record/movehistory.h"

namespace varnel {

// "white knight", "black pawn"; "" for nothing; a stranger from a damaged file by its own text.
std::string pieceSpeech(const Piece& piece);

// What a square says besides its piece.
struct SquareMarks {
    bool lastMove = false;  // an end of the last half-move
    bool target = false;    // the piece in the hand may be dropped here
};

// A cell as a screen reader speaks it: "e4, white knight", "d5, empty", "e2, empty, last move",
// "g1, white knight, in the hand" (the square a held piece came from, which stands empty
// meanwhile), "spare cell, empty". Squares are named in the game's orientation, as the move
// list and the move box name them.
std::string squareSpeech(const GameBoard& board, Cell cell, SquareMarks marks);

// Every piece by side, in the order of kings, queens, rooks, bishops, knights and pawns, each
// kind's squares from the a-file to the h-file: "White: King g1, Queen d1, Rooks a1 f1, ...
// Black: ...". The SpareCell and a piece in the hand are told after them.
std::string piecesSpeech(const GameBoard& board);

// "Black played e7-e5.", with a piece taken and a promotion told ("White played d5-e6, taking
// a black pawn."); "No move has been played yet." for a history without moves.
std::string lastMoveSpeech(const MoveHistory& history);

// What is said once a half-move is on the board: the last move and the status line, e.g.
// "Black played e7-e5. White to move."
std::string moveAnnouncement(const MoveHistory& history, const std::string& status);

// Whose move it is (the status line) and what there is to say about the clocks, which the game
// does not keep yet.
std::string turnAndClocksSpeech(const std::string& status);

}  // namespace varnel
