// A move typed into the move box, read into the press and the drop a mouse would make: the
// squares ("e2e4", "e2-e4", "e7e8q"; named in the game's orientation, as the labels beside the
// board name them) or SAN ("Nf3", "exd5", "O-O", "e8=Q") while the game is chess. The move rules
// judge it beforehand, without changing anything, so that the window can say why a move will
// not be recorded; they alone decide, as they do for a drag.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/types.h"
#include "record/game.h"

namespace varnel {

struct TypedMove {
    // The cells of the press and of the drop.
    int from = -1;
    int to = -1;
    // The piece a promoted pawn becomes, as the text names it; none when it names no piece,
    // and the promotion chooser then asks as it does after a drag.
    std::optional<PieceKind> promotion;
    // The press and the drop are to be made: the text names two cells and the press picks a
    // piece up. A move the rules refuse is made too, as its drag would be, and the piece goes
    // back.
    bool play = false;
    // Why the move will not be recorded, in a sentence for the player; empty when it will be.
    std::string problem;
};

// Reads text against the game as it stands (no piece in the hand). Changes nothing.
TypedMove readTypedMove(const Game& game, std::string_view text);

// Why a drop of the piece in the board's hand on the cell `to` would not be recorded, in a
// sentence for the player ("The move rules do not allow e2-e5."); empty when it would be, when
// nothing is held, and for a drop on the piece's own cell, which only puts it back. Changes
// nothing: the window says it once the drag is over.
std::string refusedDropText(const GameBoard& board, int to);

}  // namespace varnel
