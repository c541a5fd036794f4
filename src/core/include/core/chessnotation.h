// Chess moves as text: Standard Algebraic Notation (SAN: "Nbd2", "exd6", "e8=Q+", "O-O-O#") both
// ways, and long algebraic notation ("e2e4", "e7e8q"), as chess programs write and read them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/chessposition.h"

namespace varnel {

// "e4" for square 28; "a1" is 0 and "h8" 63.
std::string chessSquareName(int square);
// The square of a name such as "e4" (lower case only, as notation writes it).
std::optional<int> chessSquareOfName(std::string_view name);

// The SAN of a legal move in the position before it: piece letter, the file, rank or both that
// tell it from another piece of its kind that could go there, "x" for a capture, "=Q" for a
// promotion, "O-O" and "O-O-O" for castlings, and "+" for check or "#" for mate.
std::string sanOf(const ChessPosition& before, const ChessMove& move);

// "e2e4", with the promotion piece in lower case: "e7e8q".
std::string longAlgebraicOf(const ChessMove& move);

// What reading a move's text found: the legal move, or why there is none.
struct MoveReading {
    std::optional<ChessMove> move;
    std::string problem;  // empty when move holds the move
};

// Reads SAN or long algebraic text against the position: "Nf3", "exd5", "e8=Q", "e8Q", "O-O",
// "0-0-0", "e2e4", "e2-e4", "Ng1f3", "e7e8q". Signs after the move ("+", "#", "!", "?", "e.p.")
// and a missing or needless "x" are forgiven; the move must be legal and the text name exactly
// one. A promotion must name its piece.
MoveReading readMove(const ChessPosition& position, std::string_view text);

}  // namespace varnel
