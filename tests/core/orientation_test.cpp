/*
 * Checks that SwitchSides turns the board by half a circle, moving the piece on cell i to cell 63
 * - i together with its picture. The direction follows from how the squares lie now, and the
 * recorded orientation is then set to match the result. A held piece goes back first, so that it
 * turns with the others. The turn marks the game changed but leaves the side to move, the move
 * record, the en-passant record and the spare cell as they were. The last test follows the offer
 * of the switch through drops and new boards.
 */
#include "core/orientation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "boardfixture.h"
#include "boardscript.h"
#include "core/newboard.h"
#include "core/types.h"

namespace varnel {
namespace {

using testing::allSquares;
using testing::CoreBoard;
using ::testing::ElementsAre;
using testing::run;
using testing::stateOf;
using testing::told;

// The starting rows read backwards, from cell 63 to cell 0. This also mirrors the files, so the
// kings stand in column 3 and the queens in column 4: the white king goes from cell 60 to 63 - 60
// = 3.
const char* const TurnedRows[8][8] = {
    {"R", "N", "B", "K", "Q", "B", "N", "R"}, {"P", "P", "P", "P", "P", "P", "P", "P"},
    {"", "", "", "", "", "", "", ""},         {"", "", "", "", "", "", "", ""},
    {"", "", "", "", "", "", "", ""},         {"", "", "", "", "", "", "", ""},
    {"p", "p", "p", "p", "p", "p", "p", "p"}, {"r", "n", "b", "k", "q", "b", "n", "r"},
};

TEST(SwitchSides, TurnsTheStartingPosition) {
    CoreBoard b;
    SwitchSides(b.board);
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            const Cell cell = Cell::square(r, c);
            SCOPED_TRACE("cell " + std::to_string(cell.index()));
            EXPECT_EQ(b.position()[cell].text(), TurnedRows[r][c]);
            EXPECT_EQ(b.board.picture(cell).text(), TurnedRows[r][c]);
        }
    }
    // The codes stay with the screen cells: the white king on cell 3 is e1 of the turned board.
    EXPECT_EQ(b.at(3).text(), "K");
    // On the flipped board the files run from h to a and the ranks count up from the top, so row
    // 0, column 3 is file e, rank 1.
    EXPECT_EQ(squareName(3, b.position().orientation), "e1");
    EXPECT_EQ(b.at(60).text(), "q");
    EXPECT_EQ(b.at(59).text(), "k");
    EXPECT_TRUE(b.position().turned);
    EXPECT_EQ(b.position().orientation, Orientation::flipped());
    EXPECT_TRUE(b.board.dirty());
    // The switch stays offered: only a drop withdraws it.
    EXPECT_TRUE(b.board.switchOffered());
    EXPECT_THAT(told(b.view), ElementsAre(allSquares() + " layout"));
}

TEST(SwitchSides, TwiceGivesThePositionBackButTheGameStaysChanged) {
    CoreBoard b;
    ASSERT_TRUE(b.play("a2-a4"));
    ASSERT_TRUE(b.play("h7-h5"));
    const Position before = b.position();
    // The two moves have already marked the game changed. Without this reset the last expectation
    // would hold even if SwitchSides never set the flag.
    b.board.setDirty(false);
    SwitchSides(b.board);
    // Before the turn cell 32 is a4 with the white pawn. The black pawn on h5, cell 31, comes to
    // 63 - 31 = 32, so the lower-case letter proves that the turn took place.
    ASSERT_EQ(b.at(32).text(), "p");
    SwitchSides(b.board);
    EXPECT_EQ(testing::lettersOf(b.position()), testing::lettersOf(before));
    EXPECT_TRUE(b.position() == before);
    EXPECT_FALSE(b.position().turned);
    EXPECT_EQ(b.position().orientation, Orientation::normal());
    EXPECT_TRUE(b.board.dirty());
}

TEST(SwitchSides, LeavesTurnHistoryEnPassantAndSpareCellAlone) {
    CoreBoard b;
    ASSERT_TRUE(b.play("e2-e4"));
    b.put("spare", "n");
    b.view.changes.clear();
    SwitchSides(b.board);
    EXPECT_EQ(b.position().sideToMove, Side::Black);
    // The record keeps cell 36 although the pawn of e4 now stands on cell 63 - 36 = 27. Code that
    // reads it after a turn must not expect to find the pawn on that cell.
    EXPECT_EQ(b.position().enPassant, (EnPassantRecord{36, true}));
    EXPECT_EQ(b.at("spare").text(), "n");
    EXPECT_EQ(b.board.picture(Cell::spare()).text(), "n");
    EXPECT_EQ(b.recorder.added.size(), 1u);
    // The SpareCell is no news.
    EXPECT_THAT(told(b.view), ElementsAre(allSquares() + " layout"));
}

// turned is the layout before the switch, recorded the orientation's file value before it and
// after the file value expected from it. after is 1 for a normal layout and 0 for a turned one,
// whatever recorded says.
struct TurnCase {
    const char* name;
    bool turned;
    std::int16_t recorded;
    std::int16_t after;
};

// How the squares lie decides which way the board turns; the recorded orientation does not.
const TurnCase TurnCases[] = {
    {"the normal layout", false, 0, 1},
    {"the turned layout", true, 1, 0},
    {"a new board of a flipped game", false, 1, 1},
    {"a turned board recorded as normal", true, 0, 0},
    {"a new board of a game recorded as 2", false, 2, 1},
    {"a turned board recorded as 2", true, 2, 0},
};

TEST(SwitchSides, TurnsByHowTheSquaresLie) {
    for (const auto& row : TurnCases) {
        SCOPED_TRACE(row.name);
        CoreBoard b(row.turned);
        // Changes the record without moving a piece, which is how layout and record come to
        // disagree. It has to follow the constructor, which sets up the board in the layout asked
        // for.
        b.board.setOrientation(Orientation::fromFileValue(row.recorded));
        SwitchSides(b.board);
        EXPECT_EQ(b.position().orientation.fileValue(), row.after);
        EXPECT_EQ(b.position().turned, !row.turned);
        // The white king's e1 stands on the bottom row of the normal layout, the top row of the
        // turned one.
        EXPECT_EQ(b.at(row.turned ? 60 : 3).text(), "K");
    }
}

TEST(SwitchSides, RightAfterANewBoardOfAFlippedGameTurnsItToFlipped) {
    CoreBoard b(true);
    new_board(b.board);
    ASSERT_EQ(b.position().orientation, Orientation::flipped());
    // The squares lie normally under a flipped record, so this turn brings the layout into line
    // with the record, and the orientation keeps its value.
    SwitchSides(b.board);
    EXPECT_EQ(b.position().orientation, Orientation::flipped());
    EXPECT_TRUE(b.position().turned);
    EXPECT_EQ(b.at(3).text(), "K");
    // The name is looked up through the recorded orientation, so it leads to cell 3 and finds the
    // king only because record and layout agree again.
    EXPECT_EQ(b.at("e1").text(), "K");
}

TEST(SwitchSides, AHeldPieceGoesBackBeforeTheTurn) {
    CoreBoard b;
    run(b.board, "press e2");  // released off the board
    ASSERT_TRUE(b.board.hold().has_value());
    b.view.changes.clear();
    SwitchSides(b.board);
    EXPECT_FALSE(b.board.hold().has_value());
    EXPECT_THAT(told(b.view), ElementsAre(allSquares() + " hold layout"));
    // The pawn stands on e2 of the turned board, and the time-out has nothing left to do.
    EXPECT_EQ(b.at("e2").text(), "P");
    // e2 is cell 52 before the turn and 63 - 52 = 11 after it. Had the pawn still been in the hand
    // during the turn, it would have missed this move.
    EXPECT_EQ(b.at(11).text(), "P");
    const std::string after = stateOf(b.board);
    run(b.board, "timeout");
    EXPECT_EQ(stateOf(b.board), after);
}

TEST(SwitchButton, WithdrawnByEveryDropAndOfferedByANewBoard) {
    for (const bool accepted : {true, false}) {
        SCOPED_TRACE(accepted ? "accepted first move" : "refused first move");
        CoreBoard b;
        ASSERT_TRUE(b.board.switchOffered());
        // The result is ignored on purpose of the loop: e2-e5 is refused, yet it ends in a drop
        // and withdraws the switch just as e2-e4 does.
        b.play(accepted ? "e2-e4" : "e2-e5");
        EXPECT_FALSE(b.board.switchOffered());
        new_board(b.board);
        EXPECT_TRUE(b.board.switchOffered());
    }
}

}  // namespace
}  // namespace varnel
