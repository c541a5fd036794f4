#include "core/moverules.h"

#include <cstdlib>

// These tests are the replay contract of every stored game: a game file holds only the cells
// of each half-move, and opening it runs them through these tests again. So they keep their
// old arithmetic on square codes, quirks included, even where a chess player would expect
// otherwise; each quirk is named where it is built.

namespace varnel {

namespace {

int column(int code) {
    return code / 10;
}
int row(int code) {
    return code % 10;
}

// Raised inside a test that meets a cell index outside 0 to 65; the test's caller turns it into
// a refusal with the fault's text.
struct IndexFault {
    int index;
};

// The cells as the tests address them, by raw index. Index 64 is the hand: it holds the moving
// piece, so a walk that reaches it finds it occupied.
class CellsSeen {
  public:
    CellsSeen(const Position& position, const Hold& hold) : m_position(position), m_hold(hold) {}

    const Piece& at(int k) const {
        if (k >= 0 && k < SquareCount) {
            return m_position.squares[static_cast<std::size_t>(k)];
        }
        if (k == HandIndex) {
            return m_hold.piece;
        }
        if (k == SpareIndex) {
            return m_position.spare;
        }
        throw IndexFault{k};
    }
    bool isEmpty(int k) const { return at(k).isEmpty(); }

    // The cells from `from` to `to` inclusive in steps of step are all empty (a walk that
    // starts beyond its end visits nothing).
    bool walkIsEmpty(int from, int to, int step) const {
        for (int k = from; step > 0 ? k <= to : k >= to; k += step) {
            if (!isEmpty(k)) {
                return false;
            }
        }
        return true;
    }

  private:
    const Position& m_position;
    const Hold& m_hold;
};

// What every test starts from: a = the origin's code, b = the target's, the moving piece.
struct Drop {
    Drop(const Position& position, const Hold& h, Cell t)
        : cells(position, h),
          hold(h),
          from(h.from.index()),
          target(t.index()),
          a(codeOfIndex(from)),
          b(codeOfIndex(target)) {}

    bool targetHoldsOwnPiece() const { return sameSide(hold.piece, cells.at(target)); }

    CellsSeen cells;
    const Hold& hold;
    int from;
    int target;
    int a;
    int b;
};

Judgement verdict(bool accepted) {
    Judgement j;
    j.accepted = accepted;
    return j;
}

template <typename Test>
Judgement guarded(Test test) {
    try {
        return test();
    } catch (const IndexFault& fault) {
        Judgement j;
        j.fault = cellIndexFaultText(fault.index);
        return j;
    }
}

bool rookAccepts(const Drop& d) {
    if (d.targetHoldsOwnPiece()) {
        return false;
    }
    int step = 0;
    if (column(d.b) == column(d.a)) {
        step = 8;
    } else if (row(d.b) == row(d.a)) {
        step = 1;
    } else {
        return false;
    }
    if (d.target < d.from) {
        step = -step;
    }
    // The walk starts on the origin, which the pick-up emptied, and stops before the target.
    return d.cells.walkIsEmpty(d.from, d.target - step, step);
}

bool bishopAccepts(const Drop& d) {
    if (d.targetHoldsOwnPiece()) {
        return false;
    }
    const int difference = std::abs(d.a - d.b);
    if (difference % 11 != 0 && difference % 9 != 0) {
        return false;
    }
    const int direction = column(d.a) < column(d.b) ? 1 : -1;
    const int size = difference % 9 == 0 ? 9 : 11;
    const int step = direction * size;
    const int stop = d.b - step;
    // The walk goes by code, not by cell. A difference that is a multiple of 9 or 11 without
    // being a diagonal passes codes that name no square; their cell index either holds a piece
    // or lies off the board, and the latter is the index fault. A drop on the SpareCell (code
    // 0) walks a long diagonal to its end and is accepted when that diagonal is empty.
    for (int x = d.a;; x += step) {
        if ((step < 0 && x < stop) || (step > 0 && x > stop)) {
            return true;
        }
        if (!d.cells.isEmpty(indexOfCode(x))) {
            return false;
        }
    }
}

}  // namespace

std::string cellIndexFaultText(int index) {
    return "Cell index out of range: " + std::to_string(index);
}

Judgement ValidRookMove(const Position& position, const Hold& hold, Cell target) {
    return guarded([&] { return verdict(rookAccepts(Drop(position, hold, target))); });
}

Judgement ValidBishopMove(const Position& position, const Hold& hold, Cell target) {
    return guarded([&] { return verdict(bishopAccepts(Drop(position, hold, target))); });
}

Judgement ValidQueenMove(const Position& position, const Hold& hold, Cell target) {
    return guarded([&] {
        const Drop d(position, hold, target);
        const bool diagonal = bishopAccepts(d);
        const bool straight = rookAccepts(d);
        return verdict(diagonal || straight);
    });
}

Judgement ValidKnightMove(const Position& position, const Hold& hold, Cell target) {
    return guarded([&] {
        const Drop d(position, hold, target);
        if (d.targetHoldsOwnPiece()) {
            return verdict(false);
        }
        const int difference = std::abs(d.a - d.b);
        return verdict(difference == 8 || difference == 12 || difference == 19 || difference == 21);
    });
}

Judgement ValidKingMove(const Position& position, const Hold& hold, Cell target) {
    return guarded([&] {
        const Drop d(position, hold, target);
        const int c = column(d.a) - column(d.b);
        if (std::abs(c) != 2) {
            return verdict(std::abs(c) < 2 && std::abs(row(d.a) - row(d.b)) < 2 &&
                           !d.targetHoldsOwnPiece());
        }
        // Two columns is a castling whatever the rows: the test has no memory of earlier moves,
        // and it takes any rook, of either colour, that stands where the rook of a castling
        // would. Stored games rely on this; it is not a chess rule.
        const bool far = column(d.b) != 7 && column(d.b) != 2;
        const int direction = d.from < d.target ? 1 : -1;
        const int rookOffset = direction * (far ? 2 : 1);
        const int r = d.target + rookOffset;
        if (!d.cells.at(r).is(PieceKind::Rook)) {
            return verdict(false);
        }
        // The walk covers the origin, the target and every cell up to the rook; the hand (64),
        // which it may reach when the rook stands on the SpareCell, holds the king.
        if (!d.cells.walkIsEmpty(d.from, r - direction, direction)) {
            return verdict(false);
        }
        Judgement j = verdict(true);
        j.effects.rookFrom = Cell::fromIndex(r);
        j.effects.rookTo = Cell::square(d.target - direction);
        return j;
    });
}

Judgement ValidPawnMove(const Position& position, const Hold& hold, Cell target) {
    return guarded([&] {
        const Drop d(position, hold, target);
        if (d.targetHoldsOwnPiece()) {
            return verdict(false);
        }
        const int difference = std::abs(d.a - d.b);
        const bool black = hold.piece.isBlack();
        const bool up = row(d.b) < row(d.a);
        const bool down = row(d.a) < row(d.b);
        // Written as two refusals, so an orientation value other than 0 and 1 (only a
        // hand-edited game file holds one) refuses neither direction.
        const Orientation o = position.orientation;
        bool wrongDirection = false;
        if (black && ((up && o.isNormal()) || (down && o.isFlipped()))) {
            wrongDirection = true;
        }
        if (!black && ((down && o.isNormal()) || (up && o.isFlipped()))) {
            wrongDirection = true;
        }

        if (difference == 1 || difference == 2) {
            if (wrongDirection || !d.cells.isEmpty(d.target)) {
                return verdict(false);
            }
            if (difference == 1) {
                return verdict(true);
            }
            // The square passed over is not looked at: a two-square advance may jump a piece.
            if (row(d.a) == 7 || row(d.a) == 2) {
                Judgement j = verdict(true);
                j.effects.advance = static_cast<std::int16_t>(d.target);
                return j;
            }
            return verdict(false);
        }
        if (difference == 9 || difference == 11) {
            if (wrongDirection) {
                return verdict(false);
            }
            if (!d.cells.isEmpty(d.target)) {
                return verdict(true);
            }
            // En passant is granted on an index difference of 1 between the recorded pawn and
            // the origin, without comparing columns: it also joins the last cell of one row with
            // the first of the next, and it takes whatever stands on the recorded cell.
            const int recorded = position.enPassant.square;
            if (std::abs(recorded - d.from) == 1) {
                d.cells.at(recorded);  // a recorded cell that names no cell is the index fault
                Judgement j = verdict(true);
                j.effects.takenEnPassant = Cell::fromIndex(recorded);
                return j;
            }
            return verdict(false);
        }
        return verdict(false);
    });
}

Judgement judgeDrop(const Position& position, const Hold& hold, Cell target) {
    const Piece& piece = hold.piece;
    if (!piece.isStandard()) {
        // A stranger (a damaged promotion record put it on a cell) moves without a test, as it
        // always has.
        return verdict(true);
    }
    switch (piece.kind()) {
        case PieceKind::Rook:
            return ValidRookMove(position, hold, target);
        case PieceKind::Bishop:
            return ValidBishopMove(position, hold, target);
        case PieceKind::Queen:
            return ValidQueenMove(position, hold, target);
        case PieceKind::Knight:
            return ValidKnightMove(position, hold, target);
        case PieceKind::King:
            return ValidKingMove(position, hold, target);
        case PieceKind::Pawn:
            return ValidPawnMove(position, hold, target);
    }
    return verdict(true);
}

}  // namespace varnel
