// Forsyth-Edwards Notation: a chess position as one line of text, as every chess program reads
// and writes it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/chessposition.h"

namespace varnel {

// The six fields: placement from rank 8 to rank 1, side to move, castling rights ("-" for
// none), en-passant square ("-" for none; given after every two-square advance), half-move
// clock, move number.
std::string fenOf(const ChessPosition& position);

// The position a FEN text describes, or nothing when it is not one: six fields (the last two
// may be missing and count as 0 and 1), eight ranks of eight squares, one king each, no pawn on
// the first or last rank, and the side not to move not in check. Castling rights whose king or
// rook is not on its first square are dropped, and so is an en-passant square no two-square
// advance can have left.
std::optional<ChessPosition> positionOfFen(std::string_view text);

}  // namespace varnel
