/*
 * Checks the small value types of the game core: pieces read from text, sides, cells of the screen
 * grid, two-digit square codes, board orientation and chess square names. Most tests walk a table,
 * build a value from the row's raw text or number and compare its answers with the expected
 * columns, while SCOPED_TRACE puts the row into a failure message. Codes and names are also
 * converted back, so both directions must agree. The tests share nothing but constant tables, so
 * they can run in any order.
 */
#include "core/types.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace varnel {
namespace {

struct PieceCase {
    const char* text;
    Side side;
    PieceKind kind;
};

// The case of the letter alone tells the sides apart: "N" is White's knight and "n" is Black's.
const PieceCase TwelvePieces[] = {
    {"K", Side::White, PieceKind::King},   {"Q", Side::White, PieceKind::Queen},
    {"R", Side::White, PieceKind::Rook},   {"B", Side::White, PieceKind::Bishop},
    {"N", Side::White, PieceKind::Knight}, {"P", Side::White, PieceKind::Pawn},
    {"k", Side::Black, PieceKind::King},   {"q", Side::Black, PieceKind::Queen},
    {"r", Side::Black, PieceKind::Rook},   {"b", Side::Black, PieceKind::Bishop},
    {"n", Side::Black, PieceKind::Knight}, {"p", Side::Black, PieceKind::Pawn},
};

TEST(Piece, TheTwelveLettersAreTheTwelvePieces) {
    for (const auto& row : TwelvePieces) {
        SCOPED_TRACE(row.text);
        const Piece piece = Piece::fromText(row.text);
        // A failed ASSERT leaves the test here, so side() and kind() are not asked of a piece that
        // is not standard.
        ASSERT_TRUE(piece.isStandard());
        EXPECT_FALSE(piece.isEmpty());
        EXPECT_FALSE(piece.isStranger());
        EXPECT_EQ(piece.side(), row.side);
        EXPECT_EQ(piece.kind(), row.kind);
        EXPECT_TRUE(piece.is(row.side, row.kind));
        EXPECT_FALSE(piece.is(opposite(row.side), row.kind));
        // Reading a letter and constructing from side and kind must give equal pieces, and text()
        // must lead back to the same letter.
        EXPECT_EQ(piece, Piece(row.side, row.kind));
        EXPECT_EQ(piece.text(), row.text);
    }
}

TEST(Piece, TheEmptyTextIsNothing) {
    const Piece nothing = Piece::fromText("");
    EXPECT_TRUE(nothing.isEmpty());
    EXPECT_FALSE(nothing.isStandard());
    EXPECT_FALSE(nothing.isStranger());
    // A default-constructed Piece is the same value as one read from the empty text, so either can
    // stand for no piece.
    EXPECT_EQ(nothing, Piece());
    EXPECT_EQ(nothing.text(), "");
}

// Texts a damaged or hand-made game file may hold where a promotion's letter belongs.
const char* const Strangers[] = {"False", "Qq", "x", "kk", "KK", " ", "K ", "q\n", "Kk"};

// The text has to match a piece letter exactly: "K " and "q\n" are not trimmed, and "KK" is not
// cut to its first letter. Exactly one of isStranger, isStandard and isEmpty holds for such a
// text.
TEST(Piece, AnyOtherTextIsAStrangerThatKeepsItsText) {
    for (const char* text : Strangers) {
        SCOPED_TRACE(text);
        const Piece stranger = Piece::fromText(text);
        EXPECT_TRUE(stranger.isStranger());
        EXPECT_FALSE(stranger.isStandard());
        EXPECT_FALSE(stranger.isEmpty());
        EXPECT_FALSE(stranger.isBlack());
        EXPECT_FALSE(stranger.is(PieceKind::Queen));
        EXPECT_EQ(stranger.text(), text);
        EXPECT_EQ(stranger, Piece::fromText(text));
    }
}

TEST(Piece, StrangersAreEqualByTheirText) {
    EXPECT_NE(Piece::fromText("False"), Piece::fromText("x"));
    // Starting with a piece letter does not make a stranger equal to that piece.
    EXPECT_NE(Piece::fromText("Qq"), Piece::fromText("Q"));
    EXPECT_NE(Piece::fromText("x"), Piece());
    // A copy shares the text and still compares equal after the original is gone.
    Piece copy;
    {
        // The inner block ends the original's life before the copy is read, so a copy that merely
        // pointed into the original would be caught here.
        const Piece original = Piece::fromText("False");
        copy = original;
    }
    EXPECT_EQ(copy, Piece::fromText("False"));
    EXPECT_EQ(copy.text(), "False");
}

struct BlackCase {
    const char* name;
    const char* text;
    bool black;
};

const BlackCase BlackCases[] = {
    {"empty", "", false},        {"white king", "K", false},
    {"black king", "k", true},   {"black pawn", "p", true},
    {"black rook", "r", true},   {"black bishop", "b", true},
    {"black queen", "q", true},  {"black knight", "n", true},
    {"white pawn", "P", false},  {"two letters", "kk", false},
    {"not a piece", "x", false}, {"damaged promotion text", "False", false},
};

// Lower case is not enough to be black: "p" is, but "kk" and "x" are strangers and have no side.
TEST(Piece, IsBlack) {
    for (const auto& row : BlackCases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Piece::fromText(row.text).isBlack(), row.black);
    }
}

struct SameSideCase {
    const char* name;
    const char* a;
    const char* b;
    bool same;
};

const SameSideCase SameSideCases[] = {
    {"white king and white pawn", "K", "P", true},
    {"white king and black pawn", "K", "p", false},
    {"black queen and black knight", "q", "n", true},
    {"black queen and white knight", "q", "N", false},
    {"white king and empty", "K", "", false},
    {"both empty", "", "", false},
    {"black rook and empty", "r", "", false},
    {"the same stranger twice", "x", "x", false},
    {"a text of two letters and a white king", "KK", "K", false},
    {"white pawn and a damaged text", "P", "False", false},
    {"black pawn and a damaged text", "p", "False", false},
};

// Being equal does not mean being on one side. Two empty pieces, or "x" twice, compare equal and
// still give false, because neither has a side.
TEST(Piece, SameSideOnlyForTwoPiecesOfOneSideEitherWayRound) {
    for (const auto& row : SameSideCases) {
        SCOPED_TRACE(row.name);
        const Piece a = Piece::fromText(row.a);
        const Piece b = Piece::fromText(row.b);
        EXPECT_EQ(sameSide(a, b), row.same);
        // The swapped call catches an implementation that tests only its first argument for being
        // a real piece.
        EXPECT_EQ(sameSide(b, a), row.same);
    }
}

TEST(Side, OppositeAndItsIndexInTheRecord) {
    EXPECT_EQ(opposite(Side::White), Side::Black);
    EXPECT_EQ(opposite(Side::Black), Side::White);
    EXPECT_EQ(sideIndex(Side::White), 0);
    EXPECT_EQ(sideIndex(Side::Black), 1);
}

TEST(Cell, OnlyTheSquaresAndTheSpareCellAreCells) {
    for (int i : {0, 1, 8, 63, SpareIndex}) {
        SCOPED_TRACE(i);
        const auto cell = Cell::fromIndex(i);
        // This must stop the test on failure, since the next lines dereference the optional.
        ASSERT_TRUE(cell.has_value());
        EXPECT_EQ(cell->index(), i);
        EXPECT_EQ(cell->isSpare(), i == SpareIndex);
    }
    // 64 is the hand: a piece in it stands nowhere on the board.
    for (int i : {-1, HandIndex, 66, 99, -32768, 32767}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Cell::fromIndex(i), std::nullopt);
    }
}

// An index is row * 8 + column, with row 0 at the top of the screen: 60 = 7 * 8 + 4 is row 7,
// column 4.
TEST(Cell, RowsAndColumnsOfTheScreen) {
    EXPECT_EQ(Cell::square(0).row(), 0);
    EXPECT_EQ(Cell::square(0).column(), 0);
    EXPECT_EQ(Cell::square(60).row(), 7);
    EXPECT_EQ(Cell::square(60).column(), 4);
    EXPECT_EQ(Cell::square(7, 4), Cell::square(60));
    // Edge rows are 0 and 7. Cell 5 lies in row 0 and 58 in row 7, while 8 begins row 1 and 55
    // ends row 6, the nearest cells that must not count.
    EXPECT_TRUE(Cell::square(5).onEdgeRow());
    EXPECT_TRUE(Cell::square(58).onEdgeRow());
    EXPECT_FALSE(Cell::square(8).onEdgeRow());
    EXPECT_FALSE(Cell::square(55).onEdgeRow());
    EXPECT_FALSE(Cell::spare().onEdgeRow());
}

struct CodeCase {
    const char* name;
    int cell;
    int code;
};

const CodeCase CodeCases[] = {
    {"top left", 0, 11},     {"top right", 7, 81},          {"second row first", 8, 12},
    {"bottom left", 56, 18}, {"white king's cell", 60, 58}, {"black king's cell", 4, 51},
    {"middle", 35, 45},      {"bottom right", 63, 88},
};

// A code is (column + 1) * 10 + (row + 1). Cell 35 is row 4, column 3, which gives 45, and the
// reverse takes (5 - 1) * 8 + (4 - 1) back to 35.
TEST(SquareCodes, CodeOfACellAndBack) {
    for (const auto& row : CodeCases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(codeOfIndex(row.cell), row.code);
        EXPECT_EQ(indexOfCode(row.code), row.cell);
    }
}

TEST(SquareCodes, EverySquareRoundTripsThroughItsCode) {
    for (int i = 0; i < SquareCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(indexOfCode(codeOfIndex(i)), i);
    }
}

// Zero cannot be mistaken for a square, whose codes run from 11 to 88.
TEST(SquareCodes, TheHandAndTheSpareCellHaveCodeZero) {
    EXPECT_EQ(codeOfIndex(HandIndex), 0);
    EXPECT_EQ(codeOfIndex(SpareIndex), 0);
    EXPECT_EQ(codeOfIndex(-1), 0);
}

struct WalkCodeCase {
    const char* name;
    int code;
    int cell;
};

// The diagonal walk feeds codes that name no square into the reverse; their indices are what
// the walk then looks at.
const WalkCodeCase WalkCodes[] = {
    {"units digit 0 below the board", 20, -7},
    {"units digit 9 beyond the board", 79, 70},
    {"the SpareCell's code", 0, -9},
    {"units digit 9 of the first column", 19, 64},
    {"units digit 9 of the second column", 29, 65},
};

// The reverse is plain arithmetic that does not reject a bad code: 20 gives (0 - 1) * 8 + (2 - 1)
// = -7, and 79 gives (9 - 1) * 8 + (7 - 1) = 70. Code 0 gives -9, so the hand and the spare cell
// do not round trip. A range check added to indexOfCode would change these results.
TEST(SquareCodes, ReverseOfCodesThatNameNoSquare) {
    for (const auto& row : WalkCodes) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(indexOfCode(row.code), row.cell);
    }
}

struct OrientationCase {
    std::int16_t value;
    bool normal;
    bool flipped;
};

// A hand-edited game file may hold any number; it is kept as written and is neither.
const OrientationCase OrientationCases[] = {
    {0, true, false},   {1, false, true},      {2, false, false},
    {-1, false, false}, {32767, false, false},
};

TEST(Orientation, KeepsTheRecordedValue) {
    for (const auto& row : OrientationCases) {
        SCOPED_TRACE(row.value);
        const Orientation o = Orientation::fromFileValue(row.value);
        // The number survives unchanged even when it is neither 0 nor 1, so both predicates can be
        // false at once.
        EXPECT_EQ(o.fileValue(), row.value);
        EXPECT_EQ(o.isNormal(), row.normal);
        EXPECT_EQ(o.isFlipped(), row.flipped);
    }
    EXPECT_EQ(Orientation(), Orientation::normal());
    EXPECT_EQ(Orientation::fromFileValue(1), Orientation::flipped());
    EXPECT_NE(Orientation::fromFileValue(2), Orientation::normal());
    EXPECT_NE(Orientation::fromFileValue(2), Orientation::flipped());
}

struct NameCase {
    const char* name;
    int cell;
    std::int16_t orientation;
    const char* square;
};

const NameCase NameCases[] = {
    {"white king, normal", 60, 0, "e1"},
    {"black king, normal", 4, 0, "e8"},
    {"top left, normal", 0, 0, "a8"},
    {"bottom right, normal", 63, 0, "h1"},
    {"top left, flipped", 0, 1, "h1"},
    {"e2, flipped", 11, 1, "e2"},
    {"e4, flipped", 27, 1, "e4"},
    {"bottom right, flipped", 63, 1, "a8"},
    {"an orientation of 2 names the squares as normal", 60, 2, "e1"},
};

// Flipping turns the board by half a turn, so cell i takes the name that cell 63 - i has normally:
// 11 when flipped is named like 52, "e2". Any orientation but flipped names squares as normal, as
// the row with 2 shows.
TEST(SquareNames, CellAndChessSquareInBothOrientations) {
    for (const auto& row : NameCases) {
        SCOPED_TRACE(row.name);
        const Orientation o = Orientation::fromFileValue(row.orientation);
        EXPECT_EQ(squareName(row.cell, o), row.square);
        EXPECT_EQ(cellOfSquareName(row.square, o), Cell::square(row.cell));
    }
}

TEST(SquareNames, CapitalLettersNameTheSameSquare) {
    // Row 6, column 4 is cell 6 * 8 + 4 = 52.
    EXPECT_EQ(cellOfSquareName("E2", Orientation::normal()), Cell::square(52));
    EXPECT_EQ(cellOfSquareName("H1", Orientation::flipped()), Cell::square(0));
}

TEST(SquareNames, CellsOffTheGridHaveNoName) {
    EXPECT_EQ(squareName(HandIndex, Orientation::normal()), "");
    EXPECT_EQ(squareName(SpareIndex, Orientation::normal()), "");
    EXPECT_EQ(squareName(-1, Orientation::flipped()), "");
    // These fail on a file past h, a rank outside 1 to 8, or a length other than two, and the
    // orientation makes no difference.
    for (const char* name : {"i1", "a9", "a0", "e", "e22", "", "spare"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(cellOfSquareName(name, Orientation::normal()), std::nullopt);
        EXPECT_EQ(cellOfSquareName(name, Orientation::flipped()), std::nullopt);
    }
}

}  // namespace
}  // namespace varnel
