// A chess position as the rules of chess see it, beside the board of the game: the pieces, the
// side to move, the castling rights, the en-passant square, the half-move clock and the move
// number, with the legal moves, check, checkmate and stalemate. It judges nothing on the board:
// the move rules alone say which drop is a move; this says what a chess player would call it.
//
// Squares are chess squares, 0 (a1) to 63 (h8): file + 8 x rank, whatever way the board lies.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/types.h"

namespace varnel {

inline constexpr int ChessSquareCount = 64;

constexpr int chessFile(int square) {
    return square & 7;
}
constexpr int chessRank(int square) {
    return square >> 3;
}
constexpr int chessSquare(int file, int rank) {
    return file + 8 * rank;
}

// The chess square of a board square (0 to 63, screen order) in an orientation, and back. An
// orientation other than flipped lays the board out normally, as the set-up does.
int chessSquareOfCell(Cell cell, Orientation orientation);
Cell cellOfChessSquare(int square, Orientation orientation);

struct ChessMove {
    std::uint8_t from = 0;
    std::uint8_t to = 0;
    // The piece a pawn becomes on the last rank; a queen, rook, bishop or knight.
    std::optional<PieceKind> promotion;

    bool operator==(const ChessMove&) const = default;
};

// A list of moves of at most Capacity, without allocation.
template <std::size_t Capacity>
class BasicMoveList {
  public:
    void push(const ChessMove& move) { m_moves[m_size++] = move; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const ChessMove& operator[](std::size_t i) const { return m_moves[i]; }
    const ChessMove* begin() const { return m_moves.data(); }
    const ChessMove* end() const { return m_moves.data() + m_size; }

  private:
    std::array<ChessMove, Capacity> m_moves{};
    std::size_t m_size = 0;
};

// The legal moves of a position: never more than 218, so they fit without allocation.
using ChessMoveList = BasicMoveList<256>;
// The moves of one piece: a queen has at most 27, a pawn 12, a king 8 and two castlings.
using PieceMoveList = BasicMoveList<32>;

// Castling rights, one bit each.
enum CastlingRight : std::uint8_t {
    WhiteKingSide = 1,
    WhiteQueenSide = 2,
    BlackKingSide = 4,
    BlackQueenSide = 8,
};

enum class ChessOutcome : std::uint8_t { Ongoing, Checkmate, Stalemate };

class ChessPosition {
  public:
    // An empty board, White to move, no rights, move 1.
    ChessPosition() = default;
    // The starting position.
    static ChessPosition initial();

    // The piece on a square: nothing or one of the twelve.
    Piece pieceAt(int square) const;
    // Puts a piece (nothing, or one of the twelve) on a square. For building positions: the
    // rights and the en-passant square are left to the caller.
    void setPiece(int square, const Piece& piece);

    Side sideToMove() const { return m_side; }
    void setSideToMove(Side side) { m_side = side; }
    std::uint8_t castlingRights() const { return m_castling; }
    void setCastlingRights(std::uint8_t rights) { m_castling = rights & 15; }
    // The square a pawn passed over in a two-square advance on the move just played, whether
    // or not a pawn can take it.
    std::optional<int> enPassantSquare() const {
        return m_enPassant < 0 ? std::nullopt : std::optional<int>(m_enPassant);
    }
    void setEnPassantSquare(std::optional<int> square) {
        m_enPassant = square ? static_cast<std::int8_t>(*square) : std::int8_t{-1};
    }
    // Half-moves since the last capture or pawn move, and the number of the move being made.
    int halfmoveClock() const { return m_halfmoveClock; }
    void setHalfmoveClock(int clock) { m_halfmoveClock = clock; }
    int fullmoveNumber() const { return m_fullmoveNumber; }
    void setFullmoveNumber(int number) { m_fullmoveNumber = number; }

    // The king of side stands on no square or on more than one: no position chess can reach.
    bool hasOneKingEach() const;

    // Square attacked by a piece of side.
    bool isAttacked(int square, Side by) const;
    // The side to move's king is attacked.
    bool inCheck() const;

    ChessMoveList legalMoves() const;
    // The moves by the pieces' moves alone, the own king's safety not yet looked at (a
    // castling only when it is legal); with keepsKingSafe, the legal ones. Cheaper than
    // legalMoves when only a few of them matter.
    ChessMoveList pseudoLegalMoves() const;
    // A pseudo-legal move leaves the mover's king unattacked.
    bool keepsKingSafe(const ChessMove& move) const;
    // The move is one of legalMoves().
    bool isLegal(const ChessMove& move) const;
    // The move follows the pieces' moves, whether or not it leaves the own king attacked (a
    // castling only when it is legal).
    bool isPseudoLegal(const ChessMove& move) const;
    // Plays a legal move: pieces, side, rights, en-passant square, clock and move number.
    void play(const ChessMove& move);
    // The position after the move when it is legal, or nothing: isLegal and play in one, with
    // one copy of the position.
    std::optional<ChessPosition> afterLegal(const ChessMove& move) const;
    // Mate or stalemate once the side to move has no legal move.
    ChessOutcome outcome() const;

    // The move takes a piece (en passant included).
    bool isCapture(const ChessMove& move) const;
    // The move is a castling: the king goes two files.
    bool isCastling(const ChessMove& move) const;

    bool operator==(const ChessPosition&) const = default;

  private:
    void addPseudoLegalMoves(ChessMoveList& moves) const;
    // The pseudo-legal moves of the side to move's piece on 0x88 square s, castlings aside.
    template <typename List>
    void addPieceMoves(int s, List& moves) const;
    template <typename List>
    void addPawnMoves(int from88, List& moves) const;
    template <typename List>
    void addCastlings(List& moves) const;
    // isPseudoLegal of a pawn's move, of any other piece's, and of a castling, the squares in
    // range and the piece the side to move's.
    // The squares are 0x88 ones.
    bool pawnMoveIsPseudoLegal(const ChessMove& move, int from, int to) const;
    bool pieceMoveIsPseudoLegal(const ChessMove& move, PieceKind kind, int from, int to) const;
    bool isListedCastling(const ChessMove& move) const;
    // True when `to` lies within seven of one of `steps` from `from` on a line and the squares
    // between them are empty.
    bool lineIsOpen(int from, int to, const int (&steps)[4]) const;
    // Moves the pieces of a pseudo-legal move and updates everything else.
    void apply(const ChessMove& move);
    int kingSquare88(Side side) const { return m_kings[static_cast<std::size_t>(sideIndex(side))]; }
    // Finds the kings again after the board was changed square by square.
    void findKings();

    // 0x88 board: index file + 16 x rank; the other half of its 128 cells is off the board.
    // 0 is empty, else the piece's code (pieceCode in the source).
    std::array<std::uint8_t, 128> m_board{};
    Side m_side = Side::White;
    std::uint8_t m_castling = 0;
    std::int8_t m_enPassant = -1;
    // The 0x88 index of each side's king (the first found), -1 for none.
    std::array<std::int16_t, 2> m_kings{-1, -1};
    int m_halfmoveClock = 0;
    int m_fullmoveNumber = 1;
};

}  // namespace varnel
