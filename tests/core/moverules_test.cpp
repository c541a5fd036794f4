#include "core/moverules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/moveinput.h"
#include "core/types.h"
#include "corefixture.h"

namespace varnel {
namespace {

using testing::CoreBoard;

// A chess situation, given in chess squares, so the same row is played on the normal and on
// the turned board. The position is the starting one after the moves in `before`, or, when
// `pieces` is set, an empty board with those pieces and `side` to move.
struct MoveCase {
    const char* name;
    std::vector<const char*> before;
    const char* pieces;
    int side;
    const char* move;
    bool accepted;
    // Squares and the letter each holds afterwards.
    std::vector<std::pair<const char*, const char*>> after;
    // The square recorded for en passant afterwards, or "" for none.
    const char* enPassant;
};

const MoveCase MoveCases[] = {
    // The worked moves from the starting position.
    {"e2-e4 advances two and is recorded",
     {},
     nullptr,
     0,
     "e2-e4",
     true,
     {{"e4", "P"}, {"e2", ""}},
     "e4"},
    {"e2-e5 is three squares", {}, nullptr, 0, "e2-e5", false, {{"e2", "P"}, {"e5", ""}}, ""},
    {"e2-d3 onto an empty square is no capture", {}, nullptr, 0, "e2-d3", false, {{"e2", "P"}}, ""},
    {"g1-f3 is a knight's jump", {}, nullptr, 0, "g1-f3", true, {{"f3", "N"}, {"g1", ""}}, ""},
    {"f1-c4 is blocked by the pawn on e2", {}, nullptr, 0, "f1-c4", false, {{"f1", "B"}}, ""},
    {"a1-a3 is blocked by the pawn on a2", {}, nullptr, 0, "a1-a3", false, {{"a1", "R"}}, ""},
    {"e1-g1 castling is blocked by bishop and knight",
     {},
     nullptr,
     0,
     "e1-g1",
     false,
     {{"e1", "K"}, {"h1", "R"}},
     ""},
    {"e2-e3 one square", {}, nullptr, 0, "e2-e3", true, {{"e3", "P"}}, ""},
    {"e7-e5 black advances two", {"e2-e3"}, nullptr, 1, "e7-e5", true, {{"e5", "p"}}, "e5"},

    // Pawns.
    {"e4-e5 does not capture straight ahead",
     {"e2-e4", "e7-e5"},
     nullptr,
     0,
     "e4-e5",
     false,
     {{"e4", "P"}, {"e5", "p"}},
     ""},
    {"e4-e3 goes the wrong way",
     {"e2-e4", "e7-e5"},
     nullptr,
     0,
     "e4-e3",
     false,
     {{"e4", "P"}, {"e3", ""}},
     ""},
    {"e4xd5 captures diagonally",
     {"e2-e4", "d7-d5"},
     nullptr,
     0,
     "e4-d5",
     true,
     {{"d5", "P"}, {"e4", ""}},
     ""},
    {"e3-e5 is two squares off the start row",
     {"e2-e3", "a7-a6"},
     nullptr,
     0,
     "e3-e5",
     false,
     {{"e3", "P"}},
     ""},
    {"e7-e6 black one square", {"e2-e4"}, nullptr, 1, "e7-e6", true, {{"e6", "p"}}, ""},
    {"d5-d6 black backwards",
     {"e2-e4", "d7-d5", "a2-a3"},
     nullptr,
     1,
     "d5-d6",
     false,
     {{"d5", "p"}},
     ""},
    {"f2-f4 jumps the knight on f3",
     {"g1-f3", "a7-a6"},
     nullptr,
     0,
     "f2-f4",
     true,
     {{"f4", "P"}, {"f3", "N"}},
     "f4"},

    // En passant and its window.
    {"e5xd6 en passant removes the pawn on d5",
     {"e2-e4", "a7-a6", "e4-e5", "d7-d5"},
     nullptr,
     0,
     "e5-d6",
     true,
     {{"d6", "P"}, {"d5", ""}, {"e5", ""}},
     ""},
    {"e5-f6 onto an empty square also removes the pawn on d5",
     {"e2-e4", "a7-a6", "e4-e5", "d7-d5"},
     nullptr,
     0,
     "e5-f6",
     true,
     {{"f6", "P"}, {"d5", ""}},
     ""},
    {"e5xd6 is refused after an advance that answered an advance",
     {"e2-e4", "a7-a6", "e4-e5", "h7-h6", "a2-a4", "d7-d5"},
     nullptr,
     0,
     "e5-d6",
     false,
     {{"e5", "P"}, {"d5", "p"}, {"d6", ""}},
     ""},
    {"e5xd6 is refused one move too late",
     {"e2-e4", "a7-a6", "e4-e5", "d7-d5", "a2-a3", "a6-a5"},
     nullptr,
     0,
     "e5-d6",
     false,
     {{"e5", "P"}, {"d5", "p"}},
     ""},
    {"black takes en passant on the next move",
     {"b2-b3", "d7-d5", "a2-a3", "d5-d4", "e2-e4"},
     nullptr,
     1,
     "d4-e3",
     true,
     {{"e3", "p"}, {"e4", ""}, {"d4", ""}},
     ""},

    // Officers on an open board.
    {"rook along a file", {}, "Rd4 kh8", 0, "d4-d8", true, {{"d8", "R"}, {"d4", ""}}, ""},
    {"rook along a rank", {}, "Rd4", 0, "d4-a4", true, {{"a4", "R"}}, ""},
    {"rook captures the first piece in its way",
     {},
     "Rd4 nd7",
     0,
     "d4-d7",
     true,
     {{"d7", "R"}},
     ""},
    {"rook cannot pass a piece", {}, "Rd4 nd7", 0, "d4-d8", false, {{"d4", "R"}}, ""},
    {"rook does not capture its own side",
     {},
     "Rd4 Nd7",
     0,
     "d4-d7",
     false,
     {{"d4", "R"}, {"d7", "N"}},
     ""},
    {"rook does not go diagonally", {}, "Rd4", 0, "d4-e5", false, {{"d4", "R"}}, ""},
    {"bishop along a diagonal", {}, "Bc1", 0, "c1-h6", true, {{"h6", "B"}}, ""},
    {"bishop backwards along a diagonal", {}, "bh6", 1, "h6-c1", true, {{"c1", "b"}}, ""},
    {"bishop cannot pass a piece", {}, "Bc1 pe3", 0, "c1-g5", false, {{"c1", "B"}}, ""},
    {"bishop does not go straight", {}, "Bc1", 0, "c1-c4", false, {{"c1", "B"}}, ""},
    {"queen diagonally", {}, "Qd1", 0, "d1-h5", true, {{"h5", "Q"}}, ""},
    {"queen straight", {}, "Qd1", 0, "d1-d8", true, {{"d8", "Q"}}, ""},
    {"queen not like a knight", {}, "Qd1", 0, "d1-e3", false, {{"d1", "Q"}}, ""},
    {"knight jumps over pieces", {}, "Nb1 Pc2 Pb2 Pa2", 0, "b1-a3", true, {{"a3", "N"}}, ""},
    {"knight two across one up", {}, "nd4", 1, "d4-f5", true, {{"f5", "n"}}, ""},
    {"knight not two straight", {}, "Nd4", 0, "d4-d6", false, {{"d4", "N"}}, ""},
    {"king one square diagonally", {}, "Ke4", 0, "e4-f5", true, {{"f5", "K"}}, ""},
    {"king not three squares", {}, "Ke4", 0, "e4-e7", false, {{"e4", "K"}}, ""},
    {"king captures the enemy king beside it",
     {},
     "Ke4 ke5",
     0,
     "e4-e5",
     true,
     {{"e5", "K"}, {"e4", ""}},
     ""},
    {"king two columns to another row is a castling with the rook on h3",
     {},
     "Ke4 Rh3",
     0,
     "e4-g3",
     true,
     {{"g3", "K"}, {"f3", "R"}, {"h3", ""}},
     ""},
    {"that castling takes an enemy rook too",
     {},
     "Ke4 rh3",
     0,
     "e4-g3",
     true,
     {{"g3", "K"}, {"f3", "r"}, {"h3", ""}},
     ""},
    {"king two columns without a rook there", {}, "Ke4", 0, "e4-g3", false, {{"e4", "K"}}, ""},
};

class MoveTable : public ::testing::TestWithParam<int> {};

TEST_P(MoveTable, PlaysEveryCaseInThisOrientation) {
    const int flipped = GetParam();
    for (const auto& row : MoveCases) {
        SCOPED_TRACE(std::string(row.name) + (flipped == 1 ? " (turned board)" : ""));
        CoreBoard b(flipped);
        for (const char* m : row.before) {
            ASSERT_TRUE(b.play(m)) << "the move before, " << m << ", was refused";
        }
        if (row.pieces != nullptr) {
            b.clearSquares();
            b.place(row.pieces);
            b.g.SideToMove = static_cast<std::int16_t>(row.side);
        }
        ASSERT_EQ(b.g.SideToMove, row.side);
        const auto addedBefore = b.recorder.added.size();

        EXPECT_EQ(b.play(row.move), row.accepted);
        EXPECT_EQ(b.recorder.added.size(), addedBefore + (row.accepted ? 1 : 0));
        for (const auto& [square, letter] : row.after) {
            EXPECT_EQ(b.at(square), letter) << "on " << square;
            EXPECT_EQ(b.view.shown[static_cast<std::size_t>(b.cell(square))], letter)
                << "shown on " << square;
        }
        const int expected = row.enPassant[0] == '\0' ? 0 : b.cell(row.enPassant);
        EXPECT_EQ(b.g.EnPassantSquare, expected);
        EXPECT_THAT(b.view.errors, ::testing::IsEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(BothOrientations, MoveTable, ::testing::Values(0, 1),
                         [](const auto& param) { return param.param == 0 ? "normal" : "flipped"; });

TEST(MoveRules, TheTurnedBoardPlaysE2E4OnCells11To27) {
    CoreBoard b(1);
    ASSERT_EQ(b.letter(11), "P");
    EXPECT_TRUE(b.play(11, 27));
    EXPECT_EQ(b.letter(27), "P");
    EXPECT_EQ(b.g.EnPassantSquare, 27);
}

// The castlings of both colours to both sides in both orientations, by cell.
struct CastlingCase {
    const char* name;
    int flipped;
    const char* king;
    int kingFrom;
    int kingTo;
    int rookFrom;
    int rookTo;
    std::vector<int> mustBeEmpty;
};

const CastlingCase CastlingCases[] = {
    {"normal, White, king side", 0, "K", 60, 62, 63, 61, {61, 62}},
    {"normal, White, queen side", 0, "K", 60, 58, 56, 59, {59, 58, 57}},
    {"normal, Black, king side", 0, "k", 4, 6, 7, 5, {5, 6}},
    {"normal, Black, queen side", 0, "k", 4, 2, 0, 3, {3, 2, 1}},
    {"flipped, White, king side", 1, "K", 3, 1, 0, 2, {2, 1}},
    {"flipped, White, queen side", 1, "K", 3, 5, 7, 4, {4, 5, 6}},
    {"flipped, Black, king side", 1, "k", 59, 57, 56, 58, {58, 57}},
    {"flipped, Black, queen side", 1, "k", 59, 61, 63, 60, {60, 61, 62}},
};

// King and rook alone on the board; the rook of the given letter.
CoreBoard& castlingBoard(CoreBoard& b, const CastlingCase& row, const char* rook) {
    b.clearSquares();
    b.put(row.kingFrom, row.king);
    b.put(row.rookFrom, rook);
    b.g.SideToMove = static_cast<std::int16_t>(IsBlackPiece(row.king));
    return b;
}

TEST(Castling, AllEightRegularCastlings) {
    for (const auto& row : CastlingCases) {
        for (const char* rook : {"R", "r"}) {
            SCOPED_TRACE(std::string(row.name) + " with the rook " + rook);
            CoreBoard b(row.flipped);
            castlingBoard(b, row, rook);
            b.view.clearCalls();

            EXPECT_TRUE(b.play(row.kingFrom, row.kingTo));
            EXPECT_EQ(b.letter(row.kingTo), row.king);
            EXPECT_EQ(b.letter(row.rookTo), rook);
            EXPECT_EQ(b.letter(row.rookFrom), "");
            EXPECT_EQ(b.letter(row.kingFrom), "");
            // The rook moves inside the test, before the move is recorded and the king lands.
            const std::vector<std::string> tail = {
                "showPiece " + std::to_string(row.rookTo) + " " + rook,
                "showPiece " + std::to_string(row.rookFrom) + " ",
                "addmove " + std::to_string(row.kingFrom) + " " + std::to_string(row.kingTo),
                "showPiece " + std::to_string(row.kingTo) + " " + row.king,
            };
            ASSERT_GE(b.view.calls.size(), tail.size());
            EXPECT_THAT(std::vector<std::string>(b.view.calls.end() - 4, b.view.calls.end()),
                        ::testing::ElementsAreArray(tail));
        }
    }
}

TEST(Castling, EveryCellOnTheWayMustBeEmpty) {
    for (const auto& row : CastlingCases) {
        for (int blocked : row.mustBeEmpty) {
            SCOPED_TRACE(std::string(row.name) + ", cell " + std::to_string(blocked) + " occupied");
            CoreBoard b(row.flipped);
            castlingBoard(b, row, "R");
            // An enemy piece, so that the target is not refused as the mover's own square.
            b.put(blocked, IsBlackPiece(row.king) == 1 ? "N" : "n");
            const auto before = b.letters();

            EXPECT_FALSE(b.play(row.kingFrom, row.kingTo));
            auto expected = before;
            expected[static_cast<std::size_t>(row.kingFrom)] = row.king;
            expected[HoldCell] = row.king;
            EXPECT_EQ(b.letters(), expected);
        }
    }
}

TEST(Castling, NoRookNoCastling) {
    for (const auto& row : CastlingCases) {
        SCOPED_TRACE(row.name);
        CoreBoard b(row.flipped);
        castlingBoard(b, row, "B");
        EXPECT_FALSE(b.play(row.kingFrom, row.kingTo));
        EXPECT_EQ(b.letter(row.kingFrom), row.king);
        EXPECT_EQ(b.letter(row.rookFrom), "B");
    }
}

// Drops on the SpareCell (code 0) from an otherwise empty board, by cell.
struct SpareCase {
    std::string name;
    const char* piece;
    int from;
    bool accepted;
    const char* fault;  // the error reported, or nullptr
};

std::vector<SpareCase> spareCases() {
    std::vector<SpareCase> cases;
    for (int from : {0, 9, 18, 27, 36, 45, 54, 63}) {
        cases.push_back({"bishop on the a8-h1 diagonal, cell " + std::to_string(from), "B", from,
                         true, nullptr});
    }
    for (int from : {7, 14, 21, 28, 35, 42, 49, 56}) {
        cases.push_back({"bishop on the h8-a1 diagonal, cell " + std::to_string(from), "b", from,
                         true, nullptr});
    }
    for (int from : {0, 56}) {
        cases.push_back(
            {"queen in a corner, cell " + std::to_string(from), "Q", from, true, nullptr});
    }
    for (int from : {1, 9, 17, 25, 33, 41, 49, 57}) {
        cases.push_back({"king on the second column, cell " + std::to_string(from), "K", from,
                         false, "Cell index out of range: 67/glbDragDrop"});
    }
    cases.push_back({"bishop off both long diagonals", "B", 1, false, nullptr});
    cases.push_back({"knight on cell 1", "N", 1, true, nullptr});
    cases.push_back({"knight on cell 8", "n", 8, true, nullptr});
    cases.push_back({"knight on cell 2", "N", 2, false, nullptr});
    cases.push_back({"king on cell 0", "k", 0, true, nullptr});
    cases.push_back({"king on cell 8", "K", 8, false, nullptr});
    cases.push_back({"rook on cell 0", "R", 0, false, nullptr});
    cases.push_back({"rook on cell 7", "r", 7, false, nullptr});
    cases.push_back({"pawn on cell 8", "p", 8, false, nullptr});
    cases.push_back({"pawn on cell 49", "P", 49, false, nullptr});
    return cases;
}

TEST(SpareCellDrops, JudgedWithCodeZero) {
    for (const auto& row : spareCases()) {
        SCOPED_TRACE(row.name);
        CoreBoard b;
        b.clearSquares();
        b.put(row.from, row.piece);
        b.g.SideToMove = IsBlackPiece(row.piece);

        EXPECT_EQ(b.play(row.from, SpareCell), row.accepted);
        if (row.accepted) {
            EXPECT_EQ(b.letter(SpareCell), row.piece);
            EXPECT_EQ(b.view.shown[SpareCell], row.piece);
            EXPECT_EQ(b.letter(row.from), "");
            ASSERT_EQ(b.recorder.added.size(), 1u);
            EXPECT_EQ(b.recorder.added[0].to, SpareCell);
        } else {
            EXPECT_EQ(b.letter(SpareCell), "");
            EXPECT_EQ(b.letter(row.from), row.piece);
            EXPECT_TRUE(b.recorder.added.empty());
        }
        if (row.fault != nullptr) {
            EXPECT_THAT(b.view.errors, ::testing::ElementsAre(row.fault));
        } else {
            EXPECT_THAT(b.view.errors, ::testing::IsEmpty());
        }
    }
}

TEST(SpareCellDrops, ABishopWithAPieceOnItsDiagonalIsRefused) {
    CoreBoard b;
    b.clearSquares();
    b.put(63, "B");
    b.put(27, "p");
    EXPECT_FALSE(b.play(63, SpareCell));
    EXPECT_EQ(b.letter(63), "B");
    EXPECT_EQ(b.letter(27), "p");
}

// Cell index faults inside the tests, by cell; the tests are called as glbDragDrop calls them.
struct FaultCase {
    const char* name;
    const char* piece;
    int from;
    int to;
    const char* rook;  // a rook placed on `rookCell`, or nullptr
    int rookCell;
    int index;  // the index that faults
    std::int16_t (*test)(GameCore&, std::int16_t);
};

const FaultCase FaultCases[] = {
    {"bishop two columns and seven rows, walking below the board", "B", 0, 58, nullptr, 0, -7,
     ValidBishopMove},
    {"bishop the same way from the other corner, walking beyond the board", "B", 63, 5, nullptr, 0,
     70, ValidBishopMove},
    {"queen with a faulting diagonal walk", "Q", 0, 58, nullptr, 0, -7, ValidQueenMove},
    {"king castling to the left past the first cell", "K", 2, 0, nullptr, 0, -2, ValidKingMove},
    {"king castling onto the SpareCell", "K", 57, SpareCell, "R", 63, 67, ValidKingMove},
};

// The board as the pick-up leaves it: the piece in the HoldCell, its origin empty.
void liftBy(CoreBoard& b, const FaultCase& row) {
    b.clearSquares();
    b.put(row.from, row.piece);
    if (row.rook != nullptr) {
        b.put(row.rookCell, row.rook);
    }
    b.g.EnPassantSquare = 33;
    b.g.EnPassantLive = 1;
    glbMouseDown(b.g, static_cast<std::int16_t>(row.from));
    ASSERT_TRUE(b.g.holding);
}

TEST(IndexFaults, TheTestStopsBeforeChangingAnything) {
    for (const auto& row : FaultCases) {
        SCOPED_TRACE(row.name);
        CoreBoard b;
        liftBy(b, row);
        const auto before = b.letters();
        b.view.clearCalls();
        try {
            row.test(b.g, static_cast<std::int16_t>(row.to));
            ADD_FAILURE() << "no fault";
        } catch (const CellIndexFault& fault) {
            EXPECT_EQ(std::string(fault.what()),
                      "Cell index out of range: " + std::to_string(row.index));
        }
        EXPECT_EQ(b.letters(), before);
        EXPECT_THAT(b.view.calls, ::testing::IsEmpty());
        EXPECT_EQ(b.g.EnPassantSquare, 33);
    }
}

TEST(IndexFaults, TheDropReportsItAndRefusesTheMove) {
    for (const auto& row : FaultCases) {
        SCOPED_TRACE(row.name);
        CoreBoard b;
        liftBy(b, row);
        glbDragDrop(b.g, static_cast<std::int16_t>(row.to));
        EXPECT_THAT(b.view.errors,
                    ::testing::ElementsAre("Cell index out of range: " + std::to_string(row.index) +
                                           "/glbDragDrop"));
        EXPECT_EQ(b.letter(row.from), row.piece);
        EXPECT_EQ(b.view.shown[static_cast<std::size_t>(row.from)], row.piece);
        EXPECT_EQ(b.g.SideToMove, 0);
        EXPECT_EQ(b.g.GameDirty, FalseValue);
        EXPECT_TRUE(b.recorder.added.empty());
        // A refused move runs no en-passant bookkeeping.
        EXPECT_EQ(b.g.EnPassantSquare, 33);
        EXPECT_EQ(b.g.EnPassantLive, 1);
        EXPECT_FALSE(b.g.holding);
    }
}

TEST(IndexFaults, KingCastlingTowardsTheSpareCellFindsTheHoldCellOnItsWay) {
    // Rook offset +2 from cell 63 is the SpareCell itself; the walk to it passes the HoldCell,
    // which holds the king.
    CoreBoard b;
    b.clearSquares();
    b.put(61, "K");
    b.put(SpareCell, "R");
    EXPECT_FALSE(b.play(61, 63));
    EXPECT_EQ(b.letter(61), "K");
    EXPECT_EQ(b.letter(SpareCell), "R");
    EXPECT_THAT(b.view.errors, ::testing::IsEmpty());
}

// Quirks of the pawn test that stored games rely on, by cell in the normal orientation.
struct PawnQuirk {
    const char* name;
    const char* pieces;  // "<letter><cell>" words
    int enPassantSquare;
    int enPassantLive;
    int side;
    std::int16_t flipped;
    int from;
    int to;
    bool accepted;
    std::vector<std::pair<int, const char*>> after;
};

const PawnQuirk PawnQuirks[] = {
    {"en passant joins the last cell of a row with the first of the next",
     "P31 p32",
     32,
     1,
     0,
     0,
     31,
     22,
     true,
     {{22, "P"}, {32, ""}}},
    {"en passant takes whatever stands on the recorded cell",
     "P28 n27",
     27,
     1,
     0,
     0,
     28,
     21,
     true,
     {{21, "P"}, {27, ""}}},
    {"en passant does not compare the target's column",
     "P28 p29",
     29,
     1,
     0,
     0,
     28,
     19,
     true,
     {{19, "P"}, {29, ""}}},
    {"no record, no en passant", "P28 p29", 0, 0, 0, 0, 28, 21, false, {{28, "P"}, {29, "p"}}},
    {"a record of 0 still joins cell 1", "p1 r0", 0, 0, 1, 0, 1, 10, true, {{10, "p"}, {0, ""}}},
    {"orientation 2 lets a white pawn go down", "P28", 0, 0, 0, 2, 28, 36, true, {{36, "P"}}},
    {"orientation 2 lets a black pawn go up", "p28", 0, 0, 1, 2, 28, 20, true, {{20, "p"}}},
    {"orientation 2 keeps the capture rule", "P28 p19", 0, 0, 0, 2, 28, 19, true, {{19, "P"}}},
    {"a two-square advance from the second screen row downwards",
     "P8",
     0,
     0,
     0,
     1,
     8,
     24,
     true,
     {{24, "P"}}},
    {"a two-square advance onto a piece is refused",
     "P52 n36",
     0,
     0,
     0,
     0,
     52,
     36,
     false,
     {{52, "P"}, {36, "n"}}},
};

TEST(PawnQuirks, BuiltAsStoredGamesExpect) {
    for (const auto& row : PawnQuirks) {
        SCOPED_TRACE(row.name);
        CoreBoard b;
        b.clearSquares();
        std::string words = row.pieces;
        for (std::size_t pos = 0; pos < words.size();) {
            const std::size_t end = std::min(words.find(' ', pos), words.size());
            b.put(std::stoi(words.substr(pos + 1, end - pos - 1)), words.substr(pos, 1));
            pos = end + 1;
        }
        b.g.EnPassantSquare = static_cast<std::int16_t>(row.enPassantSquare);
        b.g.EnPassantLive = static_cast<std::int16_t>(row.enPassantLive);
        b.g.SideToMove = static_cast<std::int16_t>(row.side);
        b.g.BoardFlipped = row.flipped;

        EXPECT_EQ(b.play(row.from, row.to), row.accepted);
        for (const auto& [cell, letter] : row.after) {
            EXPECT_EQ(b.letter(cell), letter) << "on cell " << cell;
            EXPECT_EQ(b.view.shown[static_cast<std::size_t>(cell)], letter)
                << "shown on cell " << cell;
        }
    }
}

TEST(EnPassantRecord, OutlivesANewGameAndIsClearedByItsFirstMove) {
    CoreBoard b;
    ASSERT_TRUE(b.play("e2-e4"));
    ASSERT_EQ(b.g.EnPassantSquare, 36);
    ASSERT_EQ(b.g.EnPassantLive, 1);
    new_board(b.g);
    EXPECT_EQ(b.g.EnPassantSquare, 36);
    EXPECT_EQ(b.g.EnPassantLive, 1);
    ASSERT_TRUE(b.play("d2-d3"));
    EXPECT_EQ(b.g.EnPassantSquare, 0);
    EXPECT_EQ(b.g.EnPassantLive, 0);
}

struct WindowCase {
    const char* name;
    std::vector<const char*> moves;
    int square;
    int live;
};

// The record after each step: set by the advance, armed by the bookkeeping of the same move,
// cleared by the next.
const WindowCase WindowCases[] = {
    {"after the advance", {"e2-e4"}, 36, 1},
    {"after the answer", {"e2-e4", "a7-a6"}, 0, 0},
    {"after a quiet move", {"e2-e3"}, 0, 0},
    {"after an advance answering an advance", {"e2-e4", "d7-d5"}, 0, 0},
    {"after the advance that follows", {"e2-e4", "d7-d5", "a2-a4"}, 32, 1},
};

TEST(EnPassantRecord, ItsWindow) {
    for (const auto& row : WindowCases) {
        SCOPED_TRACE(row.name);
        CoreBoard b;
        for (const char* m : row.moves) {
            ASSERT_TRUE(b.play(m)) << m;
        }
        EXPECT_EQ(b.g.EnPassantSquare, row.square);
        EXPECT_EQ(b.g.EnPassantLive, row.live);
    }
}

TEST(EnPassantRecord, ARefusedMoveLeavesItAlone) {
    CoreBoard b;
    ASSERT_TRUE(b.play("e2-e4"));
    ASSERT_FALSE(b.play("e7-e4"));
    EXPECT_EQ(b.g.EnPassantSquare, 36);
    EXPECT_EQ(b.g.EnPassantLive, 1);
}

}  // namespace
}  // namespace varnel
