// The small value types of the game: sides, pieces, cells and the board's orientation. The
// letters and numbers that game files, mails and settings hold are converted here and nowhere
// else.
#pragma once

#include <cassert>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace varnel {

enum class Side : std::uint8_t { White, Black };

constexpr Side opposite(Side side) {
    return side == Side::White ? Side::Black : Side::White;
}

// The number a side has in the game record: the index of its half of a move (0 White, 1 Black).
constexpr int sideIndex(Side side) {
    return side == Side::White ? 0 : 1;
}

enum class PieceKind : std::uint8_t { King, Queen, Rook, Bishop, Knight, Pawn };

// What stands on a cell: nothing, one of the twelve pieces, or a stranger. A stranger is a text
// that names no piece; only a damaged or hand-made game file brings one (as the piece a pawn
// promoted to), and it then stays on the board as written: it moves without a test, belongs to
// White when a piece is picked up, to neither side when sides are compared, and keeps its text
// in the record and the mail.
class Piece {
  public:
    constexpr Piece() = default;
    constexpr Piece(Side side, PieceKind kind)
        : m_form(Form::Standard), m_side(side), m_kind(kind) {}

    // "" is nothing, "K" .. "P" and "k" .. "p" the pieces, any other text a stranger.
    static Piece fromText(std::string_view text);

    bool isEmpty() const { return m_form == Form::Empty; }
    // One of the twelve pieces.
    bool isStandard() const { return m_form == Form::Standard; }
    bool isStranger() const { return m_form == Form::Stranger; }
    // The side and kind of one of the twelve pieces.
    Side side() const {
        assert(isStandard());
        return m_side;
    }
    PieceKind kind() const {
        assert(isStandard());
        return m_kind;
    }
    bool is(Side side, PieceKind kind) const {
        return isStandard() && m_side == side && m_kind == kind;
    }
    bool is(PieceKind kind) const { return isStandard() && m_kind == kind; }
    // A black piece. Nothing and strangers are not black, so they count as White's when a
    // piece is picked up.
    bool isBlack() const { return isStandard() && m_side == Side::Black; }

    // The letter, "" for nothing, or the stranger's own text.
    std::string text() const;

    bool operator==(const Piece& other) const {
        if (m_form != other.m_form) {
            return false;
        }
        if (m_form == Form::Stranger) {
            return sameStranger(other);
        }
        return m_form == Form::Empty || (m_side == other.m_side && m_kind == other.m_kind);
    }

  private:
    bool sameStranger(const Piece& other) const { return *m_stranger == *other.m_stranger; }

    enum class Form : std::uint8_t { Empty, Standard, Stranger };
    Form m_form = Form::Empty;
    Side m_side = Side::White;
    PieceKind m_kind = PieceKind::Pawn;
    std::shared_ptr<const std::string> m_stranger;
};

// True when a and b are pieces of the same side; never for nothing or a stranger.
inline bool sameSide(const Piece& a, const Piece& b) {
    return a.isStandard() && b.isStandard() && a.side() == b.side();
}

// The cell indices of the game: 0 to 63 the squares in screen order (8 x row + column, row 0 at
// the top, column 0 at the left), 64 the hand (the piece picked up; no place on the board), 65
// the SpareCell, an extra drop target right of the top row. The game record stores these.
inline constexpr int SquareCount = 64;
inline constexpr int HandIndex = 64;
inline constexpr int SpareIndex = 65;
inline constexpr int CellIndexCount = 66;

// A place a piece can stand on and be pressed or dropped on: a square or the SpareCell.
class Cell {
  public:
    // The cell of index i, or nothing for an index that names none (the hand included).
    static constexpr std::optional<Cell> fromIndex(int i) {
        if ((i >= 0 && i < SquareCount) || i == SpareIndex) {
            return Cell(i);
        }
        return std::nullopt;
    }
    static constexpr Cell square(int i) {
        assert(i >= 0 && i < SquareCount);
        return Cell(i);
    }
    static constexpr Cell square(int row, int column) { return square(8 * row + column); }
    static constexpr Cell spare() { return Cell(SpareIndex); }

    constexpr int index() const { return m_index; }
    constexpr bool isSpare() const { return m_index == SpareIndex; }
    constexpr bool isSquare() const { return !isSpare(); }
    // Screen row and column, 0 to 7, of a square.
    constexpr int row() const {
        assert(isSquare());
        return m_index / 8;
    }
    constexpr int column() const {
        assert(isSquare());
        return m_index % 8;
    }
    // The top or the bottom screen row.
    constexpr bool onEdgeRow() const { return isSquare() && (row() == 0 || row() == 7); }

    constexpr bool operator==(const Cell&) const = default;

  private:
    constexpr explicit Cell(int i) : m_index(static_cast<std::uint8_t>(i)) {}
    std::uint8_t m_index;
};

// The square code the move rules compute with: 10 x (screen column + 1) + (screen row + 1) for
// the cell index of a square, 0 for anything else (the SpareCell's code is never set).
constexpr int codeOfIndex(int i) {
    return i >= 0 && i < SquareCount ? 10 * (i % 8 + 1) + (i / 8 + 1) : 0;
}

// The reverse, as the diagonal walk uses it: 8 x (code mod 10) + (code div 10) - 9. Numbers that
// are no square code give indices that name no square; callers check.
constexpr int indexOfCode(int code) {
    return 8 * (code % 10) + code / 10 - 9;
}

// The orientation as the game records it: 0 normal (rank 8 on the top row, files a to h from
// the left), 1 flipped. A hand-edited game file may hold any other number; it is kept as
// written, the board is then laid out normally and the pawn tests refuse neither direction.
class Orientation {
  public:
    constexpr Orientation() = default;
    static constexpr Orientation normal() { return Orientation(0); }
    static constexpr Orientation flipped() { return Orientation(1); }
    static constexpr Orientation fromFileValue(std::int16_t value) { return Orientation(value); }

    constexpr bool isFlipped() const { return m_value == 1; }
    constexpr bool isNormal() const { return m_value == 0; }
    constexpr std::int16_t fileValue() const { return m_value; }

    constexpr bool operator==(const Orientation&) const = default;

  private:
    constexpr explicit Orientation(std::int16_t value) : m_value(value) {}
    std::int16_t m_value = 0;
};

// The chess square ("e2") of a square in the given orientation, or "" for a cell that is none.
std::string squareName(int index, Orientation orientation);

// The square of a chess square name ("e2", either case) in the given orientation.
std::optional<Cell> cellOfSquareName(std::string_view name, Orientation orientation);

}  // namespace varnel
