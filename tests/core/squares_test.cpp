/*
 * Checks the conversions between cell indices, two-digit codes and chess square names, and the
 * small tests on piece letters and playable cells. Each table row gives an input with its expected
 * result, and where a conversion has a reverse, both directions are checked. Inputs that name no
 * square or piece are covered too, because callers depend on the exact values these give.
 */
#include "core/squares.h"

#include <gtest/gtest.h>

#include <string>

#include "core/types.h"

namespace varnel {
namespace {

struct CodeCase {
    const char* name;
    int cell;
    int code;
};

// A code is 10 * (column + 1) + (row + 1): cell 60 is row 7, column 4 and gives 58.
const CodeCase CodeCases[] = {
    {"top left", 0, 11},     {"top right", 7, 81},          {"second row first", 8, 12},
    {"bottom left", 56, 18}, {"white king's cell", 60, 58}, {"black king's cell", 4, 51},
    {"middle", 35, 45},      {"bottom right", 63, 88},
};

TEST(SquareCodes, CodeOfACellAndBack) {
    for (const auto& row : CodeCases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(codeOfCell(row.cell), row.code);
        EXPECT_EQ(cellOfCode(row.code), row.cell);
    }
}

TEST(SquareCodes, EveryCellRoundTripsThroughItsCode) {
    for (int i = 0; i < SquareCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cellOfCode(codeOfCell(i)), i);
    }
}

// The reverse is 8 * (units - 1) + (tens - 1) with no range check. Code 20 gives -8 + 1 = -7, and
// code 19 gives 64 + 0 = 64, one past the last square.
struct WalkCodeCase {
    const char* name;
    int code;
    int cell;
};

// The diagonal walk feeds codes that name no square into the reverse; their indices are what
// the walk then checks against the board.
const WalkCodeCase WalkCodes[] = {
    {"units digit 0 below the board", 20, -7},
    {"units digit 9 beyond the board", 79, 70},
    {"the SpareCell's code", 0, -9},
    {"units digit 9 of the first column", 19, 64},
    {"units digit 9 of the second column", 29, 65},
};

TEST(SquareCodes, ReverseOfCodesThatNameNoSquare) {
    for (const auto& row : WalkCodes) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(cellOfCode(row.code), row.cell);
    }
}

// black is 1 just for a single lower-case piece letter. 0 does not mean White, since an empty cell
// and a damaged text give it as well.
struct LetterCase {
    const char* name;
    const char* letter;
    int black;
};

const LetterCase LetterCases[] = {
    {"empty", "", 0},         {"white king", "K", 0},   {"black king", "k", 1},
    {"black pawn", "p", 1},   {"black rook", "r", 1},   {"black bishop", "b", 1},
    {"black queen", "q", 1},  {"black knight", "n", 1}, {"white pawn", "P", 0},
    {"two letters", "kk", 0}, {"not a piece", "x", 0},  {"damaged promotion text", "False", 0},
};

TEST(LetterTests, IsBlackPiece) {
    for (const auto& row : LetterCases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IsBlackPiece(row.letter), row.black);
    }
}

struct SameSideCase {
    const char* name;
    const char* a;
    const char* b;
    std::int16_t same;
};

// Both texts must be single piece letters of one colour. Equal texts are not enough: two empty
// cells, or x twice, are not on the same side.
const SameSideCase SameSideCases[] = {
    {"white king and white pawn", "K", "P", TrueValue},
    {"white king and black pawn", "K", "p", FalseValue},
    {"black queen and black knight", "q", "n", TrueValue},
    {"black queen and white knight", "q", "N", FalseValue},
    {"white king and empty", "K", "", FalseValue},
    {"empty and white king", "", "K", FalseValue},
    {"both empty", "", "", FalseValue},
    {"black rook and empty", "r", "", FalseValue},
    {"no piece letter first", "x", "x", FalseValue},
    {"a text of two letters", "KK", "K", FalseValue},
    {"white pawn and a damaged text", "P", "False", FalseValue},
};

TEST(LetterTests, SameSide) {
    for (const auto& row : SameSideCases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SameSide(row.a, row.b), row.same);
    }
}

// With flipped 0 the file is the column counted from a and the rank is 8 - row. With 1 the file
// counts back from h and the rank is row + 1, so cell 11, row 1 and column 3, is e2.
struct NameCase {
    const char* name;
    int cell;
    std::int16_t flipped;
    const char* square;
};

const NameCase NameCases[] = {
    {"white king, normal", 60, 0, "e1"},    {"black king, normal", 4, 0, "e8"},
    {"top left, normal", 0, 0, "a8"},       {"top left, flipped", 0, 1, "h1"},
    {"e2, flipped", 11, 1, "e2"},           {"e4, flipped", 27, 1, "e4"},
    {"bottom right, flipped", 63, 1, "a8"},
};

TEST(SquareNames, CellAndChessSquareInBothOrientations) {
    for (const auto& row : NameCases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(squareName(row.cell, row.flipped), row.square);
        EXPECT_EQ(cellOfSquareName(row.square, row.flipped), row.cell);
    }
}

// A cell without a name gives an empty string, and a name without a cell gives -1, so callers must
// test for these before using the result as an index.
TEST(SquareNames, CellsOffTheGridHaveNoName) {
    EXPECT_EQ(squareName(64, 0), "");
    EXPECT_EQ(squareName(65, 0), "");
    EXPECT_EQ(squareName(-1, 1), "");
    EXPECT_EQ(cellOfSquareName("i1", 0), -1);
    EXPECT_EQ(cellOfSquareName("a9", 0), -1);
    EXPECT_EQ(cellOfSquareName("e", 0), -1);
}

// The valid cells are the squares 0 to 63 and the spare cell. A plain upper limit would not do,
// because the hold cell has to be refused as well.
TEST(PlayCells, TheHoldCellIsNeitherPressedNorDroppedOn) {
    EXPECT_TRUE(isPlayCell(0));
    EXPECT_TRUE(isPlayCell(63));
    EXPECT_TRUE(isPlayCell(SpareCell));
    EXPECT_FALSE(isPlayCell(HoldCell));
    EXPECT_FALSE(isPlayCell(-1));
    EXPECT_FALSE(isPlayCell(66));
}

}  // namespace
}  // namespace varnel
