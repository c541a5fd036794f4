// A game of a PGN file made into a Varnel game: its main line played move by move through the
// move rules, as if a player dragged each piece, so that the history is exactly what playing
// the game on the board would have recorded. A game is taken whole or not at all.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"
#include "record/halfmove.h"
#include "record/pgnreader.h"

namespace varnel {

struct PgnImport {
    // Why the game was refused, naming the move and its number where a move is to blame;
    // empty when it was imported.
    std::string problem;
    // The Event tag without double quotes and control characters; "" for none, and for "?"
    // (PGN's unknown event), also when that is what is left of it.
    std::string title;
    // The history, record 0 first, as the game file stores it.
    std::vector<MoveRecord> records = std::vector<MoveRecord>(1);
    // The Date tag when it names a whole date ("2024.03.17"); else "".
    std::string date;
};

// Plays the game's moves from the starting position on a board laid out in the orientation.
// Refused: a game that starts from a position of its own (a FEN tag of another position, or
// SetUp "1" without the starting position), one of another variant, one the reader could not
// read in full, a move that is not legal chess, and a move the move rules refuse or play
// otherwise than chess.
PgnImport importPgnGame(const PgnGame& game, Orientation orientation);

}  // namespace varnel
