#include "core/newboard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/gamecore.h"
#include "core/orientation.h"
#include "core/types.h"
#include "corefixture.h"
#include "recordingview.h"

namespace varnel {
namespace {

using testing::CoreBoard;
using testing::RecordingView;

const char* const StartRows[8][8] = {
    {"r", "n", "b", "q", "k", "b", "n", "r"}, {"p", "p", "p", "p", "p", "p", "p", "p"},
    {"", "", "", "", "", "", "", ""},         {"", "", "", "", "", "", "", ""},
    {"", "", "", "", "", "", "", ""},         {"", "", "", "", "", "", "", ""},
    {"P", "P", "P", "P", "P", "P", "P", "P"}, {"R", "N", "B", "Q", "K", "B", "N", "R"},
};

TEST(NewBoard, StartingPositionRowByRow) {
    RecordingView view;
    GameCore g(view);
    new_board(g);
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            const auto i = static_cast<std::size_t>(8 * r + c);
            SCOPED_TRACE("cell " + std::to_string(i));
            EXPECT_EQ(g.Cells[i].Piece, StartRows[r][c]);
            // The window shows what the model holds.
            EXPECT_EQ(view.shown[i], StartRows[r][c]);
        }
    }
}

const int CodeRows[8][8] = {
    {11, 21, 31, 41, 51, 61, 71, 81}, {12, 22, 32, 42, 52, 62, 72, 82},
    {13, 23, 33, 43, 53, 63, 73, 83}, {14, 24, 34, 44, 54, 64, 74, 84},
    {15, 25, 35, 45, 55, 65, 75, 85}, {16, 26, 36, 46, 56, 66, 76, 86},
    {17, 27, 37, 47, 57, 67, 77, 87}, {18, 28, 38, 48, 58, 68, 78, 88},
};

TEST(NewBoard, EverySquareGetsItsCodeAndTheOthersKeepTheirs) {
    RecordingView view;
    GameCore g(view);
    g.Cells[HoldCell].Code = 57;
    new_board(g);
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            SCOPED_TRACE("row " + std::to_string(r) + " column " + std::to_string(c));
            EXPECT_EQ(g.Cells[static_cast<std::size_t>(8 * r + c)].Code, CodeRows[r][c]);
        }
    }
    EXPECT_EQ(g.Cells[HoldCell].Code, 57);
    EXPECT_EQ(g.Cells[SpareCell].Code, 0);
}

struct WorkedCell {
    const char* name;
    int cell;
    const char* letter;
    int code;
};

const WorkedCell WorkedCells[] = {
    {"white king on e1", 60, "K", 58},   {"black king on e8", 4, "k", 51},
    {"empty middle square", 35, "", 45}, {"white queen on d1", 59, "Q", 48},
    {"black queen on d8", 3, "q", 41},
};

TEST(NewBoard, WorkedCells) {
    CoreBoard b;
    for (const auto& row : WorkedCells) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(b.letter(row.cell), row.letter);
        EXPECT_EQ(b.g.Cells[static_cast<std::size_t>(row.cell)].Code, row.code);
    }
}

// The whole sequence of window operations, as the set-up makes them.
std::vector<std::string> expectedSetUpCalls() {
    std::vector<std::string> calls = {"busy on", "switch shown"};
    for (int i = 48; i <= 55; ++i) {
        calls.push_back("showPiece " + std::to_string(i) + " P");
    }
    for (int i = 8; i <= 15; ++i) {
        calls.push_back("showPiece " + std::to_string(i) + " p");
    }
    const std::vector<std::string> officers = {"56 R", "63 R", "0 r",  "7 r",  "58 B", "61 B",
                                               "2 b",  "5 b",  "57 N", "62 N", "1 n",  "6 n",
                                               "59 Q", "3 q",  "60 K", "4 k"};
    for (const auto& o : officers) {
        calls.push_back("showPiece " + o);
    }
    for (int i = 16; i <= 47; ++i) {
        calls.push_back("showPiece " + std::to_string(i) + " ");
    }
    calls.push_back("clearMoveList");
    calls.push_back(std::string("setFileLabel ") + NormalFileLabel);
    for (int r = 7; r >= 0; --r) {
        // The label text is a blank and the digit.
        calls.push_back("setRankLabel " + std::to_string(r) + "  " + std::to_string(8 - r));
    }
    calls.push_back("busy off");
    return calls;
}

TEST(NewBoard, WindowOperationsInTheirOrder) {
    RecordingView view;
    GameCore g(view);
    new_board(g);
    EXPECT_THAT(view.calls, ::testing::ElementsAreArray(expectedSetUpCalls()));
    EXPECT_TRUE(view.switchVisible);
    EXPECT_FALSE(view.busy);
}

// A view that checks, whenever a square's picture changes, that the letter has not yet changed.
class PictureFirstView : public RecordingView {
  public:
    GameCore* g = nullptr;
    std::vector<std::string> lettersAlreadySet;

    void showPiece(int cell, const std::string& letter) override {
        if (g != nullptr && cell >= 0 && cell < SquareCount && !letter.empty() &&
            g->Cells[static_cast<std::size_t>(cell)].Piece == letter) {
            lettersAlreadySet.push_back(std::to_string(cell));
        }
        RecordingView::showPiece(cell, letter);
    }
};

TEST(NewBoard, PictureComesBeforeLetterOnEverySquare) {
    PictureFirstView view;
    GameCore g(view);
    view.g = &g;
    new_board(g);
    EXPECT_THAT(view.lettersAlreadySet, ::testing::IsEmpty());
}

struct LabelCase {
    const char* name;
    int row;
    const char* text;
};

const LabelCase LabelCases[] = {
    {"top rank", 0, " 8"}, {"second rank from the top", 1, " 7"}, {"bottom rank", 7, " 1"}};

TEST(NewBoard, LabelsOfTheNormalOrientation) {
    CoreBoard b(1);  // the labels come from a turned board
    new_board(b.g);
    EXPECT_EQ(b.view.fileLabel, NormalFileLabel);
    for (const auto& row : LabelCases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(b.view.rankLabels[static_cast<std::size_t>(row.row)], row.text);
    }
}

TEST(NewBoard, ResetsTurnAndChangedFlagAndLeavesTheRestAlone) {
    CoreBoard b;
    b.g.SideToMove = 1;
    b.g.GameDirty = TrueValue;
    b.g.BoardFlipped = 1;
    b.g.EnPassantSquare = 36;
    b.g.EnPassantLive = 1;
    b.g.PromotionChoice = "R";
    b.g.DragFrom = 52;
    b.letter(HoldCell) = "N";
    b.letter(SpareCell) = "q";
    b.view.shown[SpareCell] = "q";
    b.view.switchVisible = false;

    new_board(b.g);

    EXPECT_EQ(b.g.SideToMove, 0);
    EXPECT_EQ(b.g.GameDirty, FalseValue);
    EXPECT_TRUE(b.view.switchVisible);
    EXPECT_EQ(b.g.BoardFlipped, 1);
    EXPECT_EQ(b.g.EnPassantSquare, 36);
    EXPECT_EQ(b.g.EnPassantLive, 1);
    EXPECT_EQ(b.g.PromotionChoice, "R");
    EXPECT_EQ(b.g.DragFrom, 52);
    EXPECT_EQ(b.letter(HoldCell), "N");
    // A piece on the SpareCell survives a new game, picture and all.
    EXPECT_EQ(b.letter(SpareCell), "q");
    EXPECT_EQ(b.view.shown[SpareCell], "q");
    EXPECT_THAT(b.view.callsStartingWith("showPiece 65"), ::testing::IsEmpty());
    EXPECT_THAT(b.view.callsStartingWith("showPiece 64"), ::testing::IsEmpty());
}

TEST(NewBoard, OnATurnedBoardGivesTheNormalScreenWhileBoardFlippedStaysOne) {
    CoreBoard b(1);
    ASSERT_EQ(b.g.BoardFlipped, 1);
    new_board(b.g);
    EXPECT_EQ(b.letter(60), "K");
    EXPECT_EQ(b.letter(4), "k");
    EXPECT_EQ(b.view.fileLabel, NormalFileLabel);
    EXPECT_EQ(b.view.rankLabels[0], " 8");
    EXPECT_EQ(b.g.BoardFlipped, 1);
}

TEST(NewBoard, AHeldPieceGoesHomeBeforeTheSquaresAreRewritten) {
    CoreBoard b;
    b.letter(SpareCell) = "n";
    glbMouseDown(b.g, SpareCell);
    ASSERT_TRUE(b.g.holding);
    ASSERT_EQ(b.letter(SpareCell), "");

    new_board(b.g);

    EXPECT_FALSE(b.g.holding);
    EXPECT_EQ(b.letter(SpareCell), "n");
    EXPECT_FALSE(b.view.dragTimerOn);
    // The time-out that was pending no longer has anything to put anywhere.
    const auto before = b.letters();
    DragTimeout(b.g);
    EXPECT_EQ(b.letters(), before);
}

// Fails one chosen window operation, as a window whose control has gone would.
class FailingSquareView : public RecordingView {
  public:
    int failingCell = -1;
    void showPiece(int cell, const std::string& letter) override {
        if (cell == failingCell) {
            throw std::runtime_error("Invalid picture");
        }
        RecordingView::showPiece(cell, letter);
    }
};

TEST(NewBoard, AFailingSquareIsReportedAndTheSetUpGoesOn) {
    FailingSquareView view;
    view.failingCell = 60;
    GameCore g(view);
    new_board(g);
    EXPECT_THAT(view.errors, ::testing::ElementsAre("Invalid picture/new_board"));
    // Only the picture failed: the letter of that square and everything after it are set.
    EXPECT_EQ(g.Cells[60].Piece, "K");
    EXPECT_EQ(g.Cells[4].Piece, "k");
    EXPECT_EQ(g.Cells[63].Code, 88);
    EXPECT_EQ(view.calls.back(), "busy off");
}

}  // namespace
}  // namespace varnel
