// The six move tests. Each judges the drop of the piece in the HoldCell (which came from
// DragFrom) on cell p and returns TrueValue or FalseValue. They work on square codes, for both
// orientations at once, and know nothing of check.
#pragma once

#include <cstdint>
#include <stdexcept>

#include "core/gamecore.h"

namespace varnel {

// Thrown by a test that meets a cell index outside 0 to 65 (the bishop walk, the castling
// rook). No test has changed anything when it throws; glbDragDrop reports it and refuses.
class CellIndexFault : public std::out_of_range {
  public:
    using std::out_of_range::out_of_range;
    // "Cell index out of range: <index>", the text every bad cell index is reported with.
    explicit CellIndexFault(int index);
};

std::int16_t ValidRookMove(GameCore& g, std::int16_t p);
std::int16_t ValidBishopMove(GameCore& g, std::int16_t p);
std::int16_t ValidQueenMove(GameCore& g, std::int16_t p);
std::int16_t ValidKnightMove(GameCore& g, std::int16_t p);
// Accepting a castling moves the rook (letter and picture).
std::int16_t ValidKingMove(GameCore& g, std::int16_t p);
// Accepting a two-square advance sets EnPassantSquare; accepting en passant removes the pawn.
std::int16_t ValidPawnMove(GameCore& g, std::int16_t p);

}  // namespace varnel
