/*
 * Checks that new_board writes the starting position into the squares and their pictures, gives
 * White the turn, clears the changed flag, offers the switch and reports it all as one change. The
 * tests also pin what it leaves alone: the recorded orientation, the en-passant record, the moves
 * already recorded and a piece on the spare cell. Expected letters and codes come from tables
 * written out as literals, and a recording view keeps what the board told it. A piece still in the
 * hand has to be put back before the squares are rewritten.
 */
#include "core/newboard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "boardfixture.h"
#include "boardscript.h"
#include "core/gameboard.h"
#include "core/types.h"

namespace varnel {
namespace {

using testing::allSquares;
using testing::CoreBoard;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::run;
using testing::stateOf;
using testing::told;

// Row 0 is the top of the screen, upper case is White and an empty string is an empty square.
// StartRows[7][4], the white king, is therefore cell 8 * 7 + 4 = 60.
const char* const StartRows[8][8] = {
    {"r", "n", "b", "q", "k", "b", "n", "r"}, {"p", "p", "p", "p", "p", "p", "p", "p"},
    {"", "", "", "", "", "", "", ""},         {"", "", "", "", "", "", "", ""},
    {"", "", "", "", "", "", "", ""},         {"", "", "", "", "", "", "", ""},
    {"P", "P", "P", "P", "P", "P", "P", "P"}, {"R", "N", "B", "Q", "K", "B", "N", "R"},
};

// Looks at the 64 squares and leaves the spare cell out. EXPECT records a failure without
// stopping, so this can also run inside a view callback.
void expectStartingPosition(const GameBoard& board) {
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            const Cell cell = Cell::square(r, c);
            SCOPED_TRACE("cell " + std::to_string(cell.index()));
            EXPECT_EQ(board.position()[cell].text(), StartRows[r][c]);
            // The square shows what it holds.
            EXPECT_EQ(board.picture(cell).text(), StartRows[r][c]);
        }
    }
}

TEST(NewBoard, StartingPositionRowByRow) {
    testing::RecordingErrors errors;
    GameBoard board(errors);
    new_board(board);
    expectStartingPosition(board);
    EXPECT_EQ(board.position().squares, startingSquares());
    EXPECT_THAT(errors.reports, IsEmpty());
}

// The tens digit is the column plus 1 and the units digit the row plus 1: row 4, column 3 is index
// 35 and has code 45.
const int CodeRows[8][8] = {
    {11, 21, 31, 41, 51, 61, 71, 81}, {12, 22, 32, 42, 52, 62, 72, 82},
    {13, 23, 33, 43, 53, 63, 73, 83}, {14, 24, 34, 44, 54, 64, 74, 84},
    {15, 25, 35, 45, 55, 65, 75, 85}, {16, 26, 36, 46, 56, 66, 76, 86},
    {17, 27, 37, 47, 57, 67, 77, 87}, {18, 28, 38, 48, 58, 68, 78, 88},
};

TEST(NewBoard, EverySquareHasItsCodeAndTheSpareCellNone) {
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            SCOPED_TRACE("row " + std::to_string(r) + " column " + std::to_string(c));
            EXPECT_EQ(codeOfIndex(8 * r + c), CodeRows[r][c]);
        }
    }
    // No square can have code 0, since the lowest square code is 11.
    EXPECT_EQ(codeOfIndex(SpareIndex), 0);
}

// The same cell by index, by square name in the normal orientation, and by code.
struct WorkedCell {
    const char* name;
    int cell;
    const char* square;
    const char* letter;
    int code;
};

const WorkedCell WorkedCells[] = {
    {"white king", 60, "e1", "K", 58},         {"black king", 4, "e8", "k", 51},
    {"empty middle square", 35, "d4", "", 45}, {"white queen", 59, "d1", "Q", 48},
    {"black queen", 3, "d8", "q", 41},
};

TEST(NewBoard, WorkedCells) {
    CoreBoard b;
    for (const auto& row : WorkedCells) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(b.at(row.cell).text(), row.letter);
        EXPECT_EQ(codeOfIndex(row.cell), row.code);
        EXPECT_EQ(b.cell(row.square), Cell::square(row.cell));
    }
}

// The expectations run inside the callback, so a view told before the squares, pictures or switch
// are final fails here even if the board comes right afterwards.
TEST(NewBoard, TellsTheViewOnceWithTheWholeBoardInPlace) {
    testing::RecordingErrors errors;
    testing::RecordingBoardView view;
    GameBoard board(errors);
    board.setView(&view);
    int checked = 0;
    view.onChange = [&](const BoardChange&) {
        expectStartingPosition(board);
        EXPECT_TRUE(board.switchOffered());
        ++checked;
    };
    new_board(board);
    // Proves that the checks in the callback ran at all, and ran once.
    EXPECT_EQ(checked, 1);
    EXPECT_THAT(told(view), ElementsAre(allSquares() + " layout switch"));

    // Offered already, the switch is no news.
    view.changes.clear();
    new_board(board);
    EXPECT_THAT(told(view), ElementsAre(allSquares() + " layout"));
}

TEST(NewBoard, ResetsTurnAndChangedFlagAndLeavesTheRestAlone) {
    CoreBoard b;
    // One accepted move passes the turn to Black, marks the game changed and withdraws the switch.
    // The ASSERT lines below confirm that there is something to reset.
    ASSERT_TRUE(b.play("e2-e4"));
    b.put("spare", "q");
    b.board.setOrientation(Orientation::flipped());
    ASSERT_EQ(b.position().sideToMove, Side::Black);
    ASSERT_TRUE(b.board.dirty());
    ASSERT_FALSE(b.board.switchOffered());
    // Drops the news of the preparation, so that told() lists just what new_board reports.
    b.view.changes.clear();

    new_board(b.board);

    EXPECT_EQ(b.position().sideToMove, Side::White);
    EXPECT_FALSE(b.board.dirty());
    EXPECT_TRUE(b.board.switchOffered());
    // The recorded orientation and the en-passant record stay until the game says otherwise.
    EXPECT_EQ(b.position().orientation, Orientation::flipped());
    // Cell 36 is e4, row 4 and column 4, where the pawn's double step ended.
    EXPECT_EQ(b.position().enPassant, (EnPassantRecord{36, true}));
    // A piece on the SpareCell survives a new game, picture and all, and is no news.
    EXPECT_EQ(b.at("spare").text(), "q");
    EXPECT_EQ(b.board.picture(Cell::spare()).text(), "q");
    EXPECT_THAT(told(b.view), ElementsAre(allSquares() + " layout switch"));
    // Nothing was recorded by the set-up itself.
    EXPECT_EQ(b.recorder.added.size(), 1u);
}

// turned tells how the squares lie, orientation what the game records. new_board resets the first
// and keeps the second, so the two disagree afterwards.
TEST(NewBoard, OnATurnedBoardLaysTheSquaresOutNormallyWhileTheGameStaysFlipped) {
    CoreBoard b(true);
    ASSERT_TRUE(b.position().turned);
    new_board(b.board);
    EXPECT_EQ(b.at(60).text(), "K");
    EXPECT_EQ(b.at(4).text(), "k");
    EXPECT_FALSE(b.position().turned);
    EXPECT_EQ(b.position().orientation, Orientation::flipped());
    EXPECT_THAT(told(b.view), ElementsAre(allSquares() + " layout"));
}

TEST(NewBoard, AHeldPieceGoesHomeBeforeTheSquaresAreRewritten) {
    CoreBoard b;
    b.put("spare", "n");
    run(b.board, "press spare");
    ASSERT_TRUE(b.board.hold().has_value());
    b.view.changes.clear();

    new_board(b.board);

    EXPECT_FALSE(b.board.hold().has_value());
    EXPECT_EQ(b.at("spare").text(), "n");
    EXPECT_EQ(b.board.picture(Cell::spare()).text(), "n");
    // Putting the knight back and laying out the board arrive as one change. 65 is the spare cell,
    // listed because its piece came home.
    EXPECT_THAT(told(b.view), ElementsAre(allSquares() + " 65 hold layout"));
    // The time-out that was pending no longer has anything to put anywhere.
    const std::string before = stateOf(b.board);
    run(b.board, "timeout");
    EXPECT_EQ(stateOf(b.board), before);
}

}  // namespace
}  // namespace varnel
