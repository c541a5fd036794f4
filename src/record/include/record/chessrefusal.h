// Why chess does not allow a move the player is about to make, in a sentence for the player. A
// live move (a drag, two clicks, a typed move, the tool's move) is held to chess unless the
// player turned that off; what the move rules then do with it is theirs alone. Received and
// replayed half-moves are never judged here: the move rules are the contract of stored games.
#pragma once

#include <optional>
#include <string>

#include "core/moverules.h"
#include "core/position.h"
#include "core/types.h"
#include "record/chessreading.h"

namespace varnel {

// Why chess refuses the drop of hold on target: "Your king would be in check.", "You cannot
// castle out of check.", ...; empty when chess allows it. Also empty where chess has nothing to
// say: a drop on the piece's own cell (no move), a drop the move rules refuse anyway (they are
// asked first, so the player hears why they do), and a game in which no chess position stands
// any more: the history has left chess (reading.departure), or the board holds what its moves do
// not. held is the board's position while the piece is in the hand, its origin empty; reading is
// the history's chess reading. A pawn that reaches the last row becomes promotion (the queen
// when none is given), which chess allows alike. Changes nothing.
std::string chessRefusal(const ChessReading& reading, const Position& held, const Hold& hold,
                         Cell target, std::optional<PieceKind> promotion);

}  // namespace varnel
