#include "core/orientation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "core/moveinput.h"
#include "core/newboard.h"
#include "core/types.h"
#include "corefixture.h"

namespace varnel {
namespace {

using testing::CoreBoard;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

const char* const TurnedRows[8][8] = {
    {"R", "N", "B", "K", "Q", "B", "N", "R"}, {"P", "P", "P", "P", "P", "P", "P", "P"},
    {"", "", "", "", "", "", "", ""},         {"", "", "", "", "", "", "", ""},
    {"", "", "", "", "", "", "", ""},         {"", "", "", "", "", "", "", ""},
    {"p", "p", "p", "p", "p", "p", "p", "p"}, {"r", "n", "b", "k", "q", "b", "n", "r"},
};

TEST(SwitchSides, TurnsTheStartingPosition) {
    CoreBoard b;
    SwitchSides(b.g);
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            const int i = 8 * r + c;
            SCOPED_TRACE("cell " + std::to_string(i));
            EXPECT_EQ(b.letter(i), TurnedRows[r][c]);
            EXPECT_EQ(b.view.shown[static_cast<std::size_t>(i)], TurnedRows[r][c]);
        }
    }
    // Codes stay with the screen cells: the white king on cell 3 is still e1.
    EXPECT_EQ(b.letter(3), "K");
    EXPECT_EQ(squareName(3, b.g.BoardFlipped), "e1");
    EXPECT_EQ(b.g.Cells[60].Code, 58);
    EXPECT_EQ(b.letter(60), "q");
    EXPECT_EQ(b.letter(59), "k");
    EXPECT_EQ(b.view.fileLabel, FlippedFileLabel);
    EXPECT_EQ(b.view.rankLabels[0], " 1");
    EXPECT_EQ(b.view.rankLabels[7], " 8");
    EXPECT_EQ(b.g.BoardFlipped, 1);
    EXPECT_EQ(b.g.GameDirty, TrueValue);
    EXPECT_EQ(b.letter(HoldCell), "");
}

TEST(SwitchSides, StepsInTheirOrder) {
    CoreBoard b;
    SwitchSides(b.g);
    std::vector<std::string> expected = {"busy on"};
    // Letters of the starting position before the turn, by cell.
    const auto start = CoreBoard().letters();
    for (int j = 0; j <= 31; ++j) {
        const int k = 63 - j;
        const std::string bottom = start[static_cast<std::size_t>(k)];
        const std::string top = start[static_cast<std::size_t>(j)];
        expected.push_back("showPiece 64 " + bottom);
        expected.push_back("showPiece " + std::to_string(k) + " " + top);
        expected.push_back("showPiece " + std::to_string(j) + " " + bottom);
    }
    expected.push_back(std::string("setFileLabel ") + FlippedFileLabel);
    for (int n = 1; n <= 8; ++n) {
        expected.push_back("setRankLabel " + std::to_string(8 - n) + "  " + std::to_string(9 - n));
    }
    expected.push_back("busy off");
    EXPECT_THAT(b.view.calls, ElementsAreArray(expected));
}

TEST(SwitchSides, TwiceGivesBackPositionLabelsAndOrientation) {
    CoreBoard b;
    ASSERT_TRUE(b.play("a2-a4"));  // onto cell 32
    ASSERT_TRUE(b.play("h7-h5"));  // onto cell 31
    const auto before = b.letters();
    b.g.GameDirty = FalseValue;
    SwitchSides(b.g);
    // The HoldCell letter after a turn is what cell 32 held before it.
    EXPECT_EQ(b.letter(HoldCell), "P");
    ASSERT_EQ(b.letter(32), "p");
    SwitchSides(b.g);
    EXPECT_EQ(b.letter(HoldCell), "p");
    for (int i = 0; i < SquareCount; ++i) {
        EXPECT_EQ(b.letter(i), before[static_cast<std::size_t>(i)]) << "cell " << i;
    }
    EXPECT_EQ(b.view.fileLabel, NormalFileLabel);
    EXPECT_EQ(b.view.rankLabels[0], " 8");
    EXPECT_EQ(b.view.rankLabels[7], " 1");
    EXPECT_EQ(b.g.BoardFlipped, 0);
    EXPECT_EQ(b.g.GameDirty, TrueValue);
}

TEST(SwitchSides, LeavesTurnHistoryAndEnPassantAlone) {
    CoreBoard b;
    ASSERT_TRUE(b.play("e2-e4"));
    b.put(SpareCell, "n");
    SwitchSides(b.g);
    EXPECT_EQ(b.g.SideToMove, 1);
    EXPECT_EQ(b.g.EnPassantSquare, 36);
    EXPECT_EQ(b.g.DragFrom, 52);
    EXPECT_EQ(b.letter(SpareCell), "n");
    EXPECT_EQ(b.recorder.added.size(), 1u);
    EXPECT_THAT(b.view.callsStartingWith("showPiece 65"), IsEmpty());
}

struct LabelCase {
    const char* name;
    const char* fileLabel;
    const char* bottomRank;
    std::int16_t flippedAfter;
    const char* fileLabelAfter;
    const char* bottomRankAfter;
};

// The file label alone decides the orientation, the bottom rank label alone the ranks.
const LabelCase LabelCases[] = {
    {"normal labels", NormalFileLabel, " 1", 1, FlippedFileLabel, " 8"},
    {"flipped labels", FlippedFileLabel, " 8", 0, NormalFileLabel, " 1"},
    {"an unknown file label counts as flipped", "abc", " 1", 0, NormalFileLabel, " 8"},
    {"a bottom label without a number", NormalFileLabel, "", 1, FlippedFileLabel, " 1"},
    {"a bottom label of 1 without the blank", NormalFileLabel, "1", 1, FlippedFileLabel, " 8"},
};

TEST(SwitchSides, ReadsItsLabels) {
    for (const auto& row : LabelCases) {
        SCOPED_TRACE(row.name);
        CoreBoard b;
        b.view.fileLabel = row.fileLabel;
        b.view.rankLabels[7] = row.bottomRank;
        SwitchSides(b.g);
        EXPECT_EQ(b.g.BoardFlipped, row.flippedAfter);
        EXPECT_EQ(b.view.fileLabel, row.fileLabelAfter);
        EXPECT_EQ(b.view.rankLabels[7], row.bottomRankAfter);
    }
}

TEST(SwitchSides, AfterANewBoardOfAFlippedGameTurnsItToFlipped) {
    CoreBoard b(1);
    new_board(b.g);
    ASSERT_EQ(b.g.BoardFlipped, 1);
    SwitchSides(b.g);
    EXPECT_EQ(b.g.BoardFlipped, 1);
    EXPECT_EQ(b.letter(3), "K");
    EXPECT_EQ(b.view.fileLabel, FlippedFileLabel);
}

TEST(SwitchSides, AHeldPieceGoesBackBeforeTheTurn) {
    CoreBoard b;
    glbMouseDown(b.g, 52);  // e2, released off the grid
    ASSERT_TRUE(b.g.holding);
    SwitchSides(b.g);
    EXPECT_FALSE(b.g.holding);
    EXPECT_FALSE(b.view.dragTimerOn);
    // The pawn stands on e2 of the turned board, and the time-out has nothing left to do.
    EXPECT_EQ(b.at("e2"), "P");
    EXPECT_EQ(b.letter(11), "P");
    const auto after = b.letters();
    DragTimeout(b.g);
    EXPECT_EQ(b.letters(), after);
    EXPECT_EQ(b.at("e2"), "P");
}

TEST(SwitchButton, HiddenByEveryDropAndShownByANewBoard) {
    for (bool accepted : {true, false}) {
        SCOPED_TRACE(accepted ? "accepted first move" : "refused first move");
        CoreBoard b;
        ASSERT_TRUE(b.view.switchVisible);
        b.play(accepted ? "e2-e4" : "e2-e5");
        EXPECT_FALSE(b.view.switchVisible);
        new_board(b.g);
        EXPECT_TRUE(b.view.switchVisible);
    }
}

}  // namespace
}  // namespace varnel
