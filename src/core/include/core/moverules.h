// The six move tests. Each judges the drop of the piece in the hand on a target cell and says
// what the drop does; none changes anything. They work on square codes, for both orientations at
// once, and know nothing of check: stored games are replayed through them, so they keep their
// arithmetic exactly, quirks included.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/position.h"
#include "core/types.h"

namespace varnel {

// The piece in the hand.
struct Hold {
    Cell from;      // where it was picked up
    Piece piece;    // what was picked up
    Piece picture;  // what the square of `from` showed then: the picture under the pointer

    bool operator==(const Hold&) const = default;
};

// What an accepted drop does besides moving the piece to the target.
struct DropEffects {
    // A castling: the rook (of either colour) goes from rookFrom to rookTo.
    std::optional<Cell> rookFrom;
    std::optional<Cell> rookTo;
    // En passant: the piece on this cell is taken.
    std::optional<Cell> takenEnPassant;
    // A two-square advance: the cell index the en-passant record takes.
    std::optional<std::int16_t> advance;

    bool operator==(const DropEffects&) const = default;
};

struct Judgement {
    bool accepted = false;
    DropEffects effects;
    // Set when the test met a cell index outside 0 to 65 (the diagonal walk, the castling rook):
    // "Cell index out of range: <index>". Such a drop is refused.
    std::string fault;
};

// The tests take the position as it is while the piece is in the hand: its origin empty. The
// target may be any square or the SpareCell, whose code is 0.
Judgement ValidRookMove(const Position& position, const Hold& hold, Cell target);
Judgement ValidBishopMove(const Position& position, const Hold& hold, Cell target);
// The bishop test and then the rook test, both always; a fault of the first is the queen's.
Judgement ValidQueenMove(const Position& position, const Hold& hold, Cell target);
Judgement ValidKnightMove(const Position& position, const Hold& hold, Cell target);
// Two columns, whatever the rows, is a castling with any rook that stands where the rook of a
// castling would.
Judgement ValidKingMove(const Position& position, const Hold& hold, Cell target);
// Records a two-square advance; takes en passant by the record's cell index alone.
Judgement ValidPawnMove(const Position& position, const Hold& hold, Cell target);

// The test the piece in the hand calls for; a stranger moves without any test.
Judgement judgeDrop(const Position& position, const Hold& hold, Cell target);

// The text of a bad cell index: "Cell index out of range: <index>".
std::string cellIndexFaultText(int index);

}  // namespace varnel
