// The position: what stands on every cell, whose move it is, how the board is turned, and the
// en-passant record. A plain value, copied and compared as a whole.
#pragma once

#include <array>
#include <cstdint>

#include "core/types.h"

namespace varnel {

// The pawn that has just advanced two squares, kept for exactly one move after that advance.
struct EnPassantRecord {
    // Cell index of that pawn; 0 means none. The en-passant test compares it with the origin of
    // a pawn's diagonal step by index alone, so the 0 of "none" takes part in that arithmetic.
    std::int16_t square = 0;
    // The advance may be taken on the move being made now.
    bool live = false;

    bool operator==(const EnPassantRecord&) const = default;
};

struct Position {
    std::array<Piece, SquareCount> squares{};
    Piece spare;
    Side sideToMove = Side::White;
    // The orientation the game records; the move notation and the pawn directions read it.
    Orientation orientation;
    // The squares lie turned by half a turn from the starting layout (rank 1 on the top row,
    // files h to a): what the labels beside the board show. It follows the orientation at every
    // set-up and turn, but a set-up alone leaves the orientation as it was.
    bool turned = false;
    EnPassantRecord enPassant;

    const Piece& operator[](Cell cell) const {
        return cell.isSpare() ? spare : squares[static_cast<std::size_t>(cell.index())];
    }
    Piece& operator[](Cell cell) {
        return cell.isSpare() ? spare : squares[static_cast<std::size_t>(cell.index())];
    }

    bool operator==(const Position&) const = default;
};

// The 64 squares of the starting position in the normal layout: Black's pieces on the top two
// rows, queens on the fourth column, kings on the fifth.
std::array<Piece, SquareCount> startingSquares();

// The squares turned by half a turn: every piece moves to the square diagonally opposite.
std::array<Piece, SquareCount> turnedSquares(const std::array<Piece, SquareCount>& squares);

}  // namespace varnel
