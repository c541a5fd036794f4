/*
 * Builds whole boards as arrays of 64 cells, without touching any game state.
 */
#include "core/position.h"

namespace varnel {

std::array<Piece, SquareCount> startingSquares() {
    constexpr PieceKind Officers[] = {PieceKind::Rook,   PieceKind::Knight, PieceKind::Bishop,
                                      PieceKind::Queen,  PieceKind::King,   PieceKind::Bishop,
                                      PieceKind::Knight, PieceKind::Rook};
    std::array<Piece, SquareCount> squares{};
    for (int column = 0; column < 8; ++column) {
        const auto c = static_cast<std::size_t>(column);
        // Cells count row by row, so column 4 puts the black king on cell 4 and the white king on
        // 60; cells 16 to 47 stay empty.
        squares[c] = Piece(Side::Black, Officers[c]);
        squares[8 + c] = Piece(Side::Black, PieceKind::Pawn);
        squares[48 + c] = Piece(Side::White, PieceKind::Pawn);
        squares[56 + c] = Piece(Side::White, Officers[c]);
    }
    return squares;
}

std::array<Piece, SquareCount> turnedSquares(const std::array<Piece, SquareCount>& squares) {
    std::array<Piece, SquareCount> turned;
    for (std::size_t i = 0; i < turned.size(); ++i) {
        // Reversing the order is the half turn: cell 4 takes cell 59, and a second turn restores
        // the input.
        turned[i] = squares[squares.size() - 1 - i];
    }
    return turned;
}

}  // namespace varnel
