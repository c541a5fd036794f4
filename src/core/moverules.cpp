#include "core/moverules.h"

#include <cstdlib>
#include <string>

#include "core/squares.h"
#include "core/types.h"

// The tests below are the replay contract of every stored game: a game file holds only the
// cells of each half-move, and opening it runs them through these tests again. So they keep
// their old arithmetic on square codes, quirks included, even where a chess player would
// expect otherwise; each quirk is named where it is built.

namespace varnel {

CellIndexFault::CellIndexFault(int index)
    : std::out_of_range("Cell index out of range: " + std::to_string(index)) {}

namespace {

int column(int code) {
    return code / 10;
}
int row(int code) {
    return code % 10;
}

// Every cell a test touches goes through here, so that a bad index stops the test before it
// has changed anything.
BoardCell& cell(GameCore& g, int k) {
    if (!isCellIndex(k)) {
        throw CellIndexFault(k);
    }
    return g.Cells[static_cast<std::size_t>(k)];
}

bool isEmpty(GameCore& g, int k) {
    return cell(g, k).Piece.empty();
}

const std::string& movingLetter(GameCore& g) {
    return cell(g, HoldCell).Piece;
}
int originCode(GameCore& g) {
    return cell(g, HoldCell).Code;
}

bool targetHoldsOwnPiece(GameCore& g, int p) {
    return SameSide(movingLetter(g), cell(g, p).Piece) != FalseValue;
}

// The cells from `from` to `to` inclusive in steps of step (a loop that runs no pass when
// `from` already lies beyond `to`) are all empty.
bool walkIsEmpty(GameCore& g, int from, int to, int step) {
    for (int k = from; step > 0 ? k <= to : k >= to; k += step) {
        if (!isEmpty(g, k)) {
            return false;
        }
    }
    return true;
}

std::int16_t truth(bool b) {
    return b ? TrueValue : FalseValue;
}

}  // namespace

std::int16_t ValidRookMove(GameCore& g, std::int16_t p) {
    if (targetHoldsOwnPiece(g, p)) {
        return FalseValue;
    }
    const int a = originCode(g);
    const int b = cell(g, p).Code;
    int step = 0;
    if (column(b) == column(a)) {
        step = 8;
    } else if (row(b) == row(a)) {
        step = 1;
    } else {
        return FalseValue;
    }
    if (p < g.DragFrom) {
        step = -step;
    }
    // The walk starts on the origin, which the pick-up emptied, and stops before the target.
    return truth(walkIsEmpty(g, g.DragFrom, p - step, step));
}

std::int16_t ValidBishopMove(GameCore& g, std::int16_t p) {
    if (targetHoldsOwnPiece(g, p)) {
        return FalseValue;
    }
    const int a = originCode(g);
    const int b = cell(g, p).Code;
    const int d = std::abs(a - b);
    if (d % 11 != 0 && d % 9 != 0) {
        return FalseValue;
    }
    const int direction = column(a) < column(b) ? 1 : -1;
    const int size = d % 9 == 0 ? 9 : 11;
    const int step = direction * size;
    const int stop = b - step;
    // The walk goes by code, not by cell. A difference that is a multiple of 9 or 11 without
    // being a diagonal passes codes that name no square; their cell index either holds a piece
    // or lies off the board, and the latter is the index fault. A drop on the SpareCell (code
    // 0) walks a long diagonal to its end and is accepted when that diagonal is empty.
    for (int x = a;; x += step) {
        if ((step < 0 && x < stop) || (step > 0 && x > stop)) {
            return TrueValue;
        }
        if (!isEmpty(g, cellOfCode(x))) {
            return FalseValue;
        }
    }
}

std::int16_t ValidQueenMove(GameCore& g, std::int16_t p) {
    // Both tests are always run, bishop first, so a fault of the bishop walk is the queen's.
    const std::int16_t diagonal = ValidBishopMove(g, p);
    const std::int16_t straight = ValidRookMove(g, p);
    return truth(diagonal != FalseValue || straight != FalseValue);
}

std::int16_t ValidKnightMove(GameCore& g, std::int16_t p) {
    if (targetHoldsOwnPiece(g, p)) {
        return FalseValue;
    }
    const int d = std::abs(cell(g, g.DragFrom).Code - cell(g, p).Code);
    return truth(d == 8 || d == 12 || d == 19 || d == 21);
}

std::int16_t ValidKingMove(GameCore& g, std::int16_t p) {
    const int a = originCode(g);
    const int b = cell(g, p).Code;
    const int c = column(a) - column(b);
    if (std::abs(c) != 2) {
        return truth(std::abs(c) < 2 && std::abs(row(a) - row(b)) < 2 &&
                     !targetHoldsOwnPiece(g, p));
    }
    // Two columns is a castling whatever the rows: the test has no memory of earlier moves, and
    // it takes any rook, of either colour, that stands where the rook of a castling would.
    // Stored games rely on this; it is not a chess rule.
    const bool far = column(b) != 7 && column(b) != 2;
    int direction = 0;
    int rookOffset = 0;
    if (g.DragFrom < p) {
        direction = 1;
        rookOffset = far ? 2 : 1;
    } else {
        direction = -1;
        rookOffset = far ? -2 : -1;
    }
    const int r = p + rookOffset;
    std::string rook = cell(g, r).Piece;
    if (rook != "R" && rook != "r") {
        return FalseValue;
    }
    if (!walkIsEmpty(g, g.DragFrom, r - direction, direction)) {
        return FalseValue;
    }
    // The last check is done: only now is anything moved.
    BoardCell& landing = cell(g, p - direction);
    landing.Piece = rook;
    g.view.showPiece(p - direction, rook);
    cell(g, r).Piece.clear();
    g.view.showPiece(r, "");
    return TrueValue;
}

std::int16_t ValidPawnMove(GameCore& g, std::int16_t p) {
    if (targetHoldsOwnPiece(g, p)) {
        return FalseValue;
    }
    const int a = originCode(g);
    const int b = cell(g, p).Code;
    const int d = std::abs(a - b);
    const std::int16_t black = IsBlackPiece(movingLetter(g));
    const bool up = row(b) < row(a);
    const bool down = row(a) < row(b);
    // Written as two refusals, so an orientation value other than 0 and 1 (only a hand-edited
    // game file holds one) refuses neither direction.
    bool wrongDirection = false;
    if (black == 1 && ((up && g.BoardFlipped == 0) || (down && g.BoardFlipped == 1))) {
        wrongDirection = true;
    }
    if (black == 0 && ((down && g.BoardFlipped == 0) || (up && g.BoardFlipped == 1))) {
        wrongDirection = true;
    }

    if (d == 1 || d == 2) {
        if (wrongDirection || !isEmpty(g, p)) {
            return FalseValue;
        }
        if (d == 1) {
            return TrueValue;
        }
        // The square passed over is not looked at: a two-square advance may jump a piece.
        if (row(a) == 7 || row(a) == 2) {
            g.EnPassantSquare = p;
            return TrueValue;
        }
        return FalseValue;
    }
    if (d == 9 || d == 11) {
        if (wrongDirection) {
            return FalseValue;
        }
        if (!isEmpty(g, p)) {
            return TrueValue;
        }
        // En passant is granted on an index difference of 1 between the recorded pawn and the
        // origin, without comparing columns: it also joins the last cell of one row with the
        // first of the next, and it takes whatever stands on the recorded cell.
        if (std::abs(g.EnPassantSquare - g.DragFrom) == 1) {
            BoardCell& taken = cell(g, g.EnPassantSquare);
            taken.Piece.clear();
            g.view.showPiece(g.EnPassantSquare, "");
            return TrueValue;
        }
        return FalseValue;
    }
    return FalseValue;
}

}  // namespace varnel
