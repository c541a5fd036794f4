#include "core/moveinput.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/newboard.h"
#include "core/orientation.h"
#include "core/types.h"
#include "corefixture.h"

namespace varnel {
namespace {

using testing::CoreBoard;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

struct PressCase {
    const char* name;
    int side;
    int cell;
    const char* spare;  // a letter put on the SpareCell first, or nullptr
    bool picksUp;
};

const PressCase PressCases[] = {
    {"own pawn, White to move", 0, 52, nullptr, true},
    {"own knight, Black to move", 1, 1, nullptr, true},
    {"empty square", 0, 36, nullptr, false},
    {"black piece while White is to move", 0, 12, nullptr, false},
    {"white piece while Black is to move", 1, 52, nullptr, false},
    {"white piece on the SpareCell while Black is to move", 1, SpareCell, "Q", true},
    {"black piece on the SpareCell while White is to move", 0, SpareCell, "q", true},
    {"empty SpareCell", 0, SpareCell, nullptr, false},
};

TEST(PickUp, OnlyAPieceOfTheSideToMoveOrFromTheSpareCell) {
    for (const auto& row : PressCases) {
        SCOPED_TRACE(row.name);
        CoreBoard b;
        if (row.spare != nullptr) {
            b.put(SpareCell, row.spare);
        }
        b.g.SideToMove = static_cast<std::int16_t>(row.side);
        const auto before = b.letters();
        const std::string piece = b.letter(row.cell);
        b.view.clearCalls();

        glbMouseDown(b.g, static_cast<std::int16_t>(row.cell));

        EXPECT_EQ(b.g.holding, row.picksUp);
        EXPECT_EQ(b.view.dragTimerOn, row.picksUp);
        if (row.picksUp) {
            EXPECT_EQ(b.letter(row.cell), "");
            EXPECT_EQ(b.letter(HoldCell), piece);
            EXPECT_EQ(b.g.DragFrom, row.cell);
        } else {
            EXPECT_THAT(b.view.calls, IsEmpty());
            EXPECT_EQ(b.letters(), before);
        }
        EXPECT_EQ(b.g.SideToMove, row.side);
    }
}

TEST(PickUp, StepsInTheirOrder) {
    CoreBoard b;
    glbMouseDown(b.g, 52);
    EXPECT_THAT(b.view.calls, ElementsAre("setDragIcon 52", "beginDrag 52", "showPiece 64 P",
                                          "yield", "showPiece 52 ", "yield", "setDragTimer on"));
    // The whole cell is in the hand: letter and the code of the origin.
    EXPECT_EQ(b.g.Cells[HoldCell].Piece, "P");
    EXPECT_EQ(b.g.Cells[HoldCell].Code, 57);
    EXPECT_EQ(b.g.Cells[52].Code, 57);
    EXPECT_FALSE(b.g.lifting);
}

TEST(PickUp, InAReplayNoGestureIsBegun) {
    CoreBoard b;
    b.g.ReplayMode = TrueValue;
    glbMouseDown(b.g, 52);
    EXPECT_THAT(b.view.calls, ElementsAre("setDragIcon 52", "showPiece 64 P", "yield",
                                          "showPiece 52 ", "yield", "setDragTimer on"));
    EXPECT_TRUE(b.g.holding);
}

TEST(Drop, AnAcceptedMoveInItsOrder) {
    CoreBoard b;
    glbMouseDown(b.g, 52);
    b.view.clearCalls();
    glbDragDrop(b.g, 36);
    EXPECT_THAT(b.view.calls, ElementsAre("switch hidden", "setDragTimer off", "addmove 52 36",
                                          "showPiece 36 P"));
    EXPECT_EQ(b.letter(36), "P");
    EXPECT_EQ(b.g.SideToMove, 1);
    EXPECT_EQ(b.g.GameDirty, TrueValue);
    EXPECT_FALSE(b.g.holding);
    // The HoldCell keeps the last piece moved.
    EXPECT_EQ(b.letter(HoldCell), "P");
}

TEST(Drop, AddmoveSeesTheMoverAndTheCapturedPiece) {
    CoreBoard b;
    ASSERT_TRUE(b.play("e2-e4"));
    ASSERT_TRUE(b.play("d7-d5"));
    ASSERT_TRUE(b.play("e4-d5"));
    ASSERT_EQ(b.recorder.added.size(), 3u);
    const auto& capture = b.recorder.added[2];
    EXPECT_EQ(capture.from, 36);
    EXPECT_EQ(capture.to, 27);
    EXPECT_EQ(capture.moving, "P");
    EXPECT_EQ(capture.captured, "p");
    EXPECT_EQ(capture.sideToMove, 0);
    EXPECT_EQ(b.letter(27), "P");
    EXPECT_EQ(b.recorder.added[1].sideToMove, 1);
}

TEST(Drop, EnPassantIsDoneBeforeAddmove) {
    CoreBoard b;
    for (const char* m : {"e2-e4", "a7-a6", "e4-e5", "d7-d5"}) {
        ASSERT_TRUE(b.play(m)) << m;
    }
    glbMouseDown(b.g, 28);
    b.view.clearCalls();
    glbDragDrop(b.g, 19);
    EXPECT_THAT(b.view.calls, ElementsAre("switch hidden", "setDragTimer off", "showPiece 27 ",
                                          "addmove 28 19", "showPiece 19 P"));
    EXPECT_EQ(b.recorder.added.back().captured, "");
}

struct RefusedCase {
    const char* name;
    int from;
    int to;
};

const RefusedCase RefusedCases[] = {
    {"three squares", 52, 28},
    {"onto an own piece", 62, 52},
    {"rook through its pawn", 56, 40},
    {"bishop through its pawn", 61, 34},
};

TEST(Drop, ARefusedMoveChangesNothingButTheSwitch) {
    for (const auto& row : RefusedCases) {
        SCOPED_TRACE(row.name);
        CoreBoard b;
        b.view.switchVisible = true;
        const auto before = b.letters();
        const std::string piece = b.letter(row.from);
        glbMouseDown(b.g, static_cast<std::int16_t>(row.from));
        b.view.clearCalls();

        glbDragDrop(b.g, static_cast<std::int16_t>(row.to));

        EXPECT_THAT(b.view.calls,
                    ElementsAre("switch hidden", "setDragTimer off",
                                "showPiece " + std::to_string(row.from) + " " + piece));
        auto expected = before;
        expected[HoldCell] = piece;
        EXPECT_EQ(b.letters(), expected);
        EXPECT_EQ(b.g.SideToMove, 0);
        EXPECT_EQ(b.g.GameDirty, FalseValue);
        EXPECT_THAT(b.recorder.added, IsEmpty());
        EXPECT_FALSE(b.view.switchVisible);
        EXPECT_FALSE(b.g.holding);
    }
}

TEST(Drop, OnItsOwnSquareIsNoMove) {
    CoreBoard b;
    b.view.switchVisible = true;
    ASSERT_FALSE(b.play(52, 52));
    EXPECT_EQ(b.letter(52), "P");
    EXPECT_EQ(b.g.SideToMove, 0);
    EXPECT_EQ(b.g.GameDirty, FalseValue);
    EXPECT_THAT(b.recorder.added, IsEmpty());
    EXPECT_FALSE(b.view.switchVisible);
}

TEST(Drop, APieceFromTheSpareCellGoesAnywhereUnrecorded) {
    CoreBoard b;
    b.put(SpareCell, "n");
    // A square no knight could reach, and a capture of a piece of either side.
    for (int target : {35, 52, 3}) {
        SCOPED_TRACE(target);
        b.put(SpareCell, "n");
        ASSERT_FALSE(b.play(SpareCell, target));
        EXPECT_EQ(b.letter(target), "n");
        EXPECT_EQ(b.view.shown[static_cast<std::size_t>(target)], "n");
        EXPECT_EQ(b.letter(SpareCell), "");
        EXPECT_EQ(b.g.SideToMove, 0);
        EXPECT_EQ(b.g.GameDirty, FalseValue);
    }
    EXPECT_THAT(b.recorder.added, IsEmpty());
}

TEST(Drop, InAReplayNothingIsRecordedButTheMoveCounts) {
    CoreBoard b;
    b.g.ReplayMode = TrueValue;
    b.view.switchVisible = true;
    ASSERT_TRUE(b.play("e2-e4"));
    EXPECT_THAT(b.recorder.added, IsEmpty());
    EXPECT_THAT(b.view.callsStartingWith("beginDrag"), IsEmpty());
    EXPECT_EQ(b.g.GameDirty, TrueValue);
    EXPECT_EQ(b.g.EnPassantSquare, 36);
    EXPECT_FALSE(b.view.switchVisible);
}

TEST(Drop, WithoutARecorderTheMoveIsPlayedUnrecorded) {
    CoreBoard b;
    b.g.recorder = nullptr;
    ASSERT_TRUE(b.play("g1-f3"));
    EXPECT_EQ(b.letter(45), "N");
    EXPECT_THAT(b.view.errors, IsEmpty());
}

TEST(Drop, WithNothingHeldDoesNothingAtAll) {
    CoreBoard b;
    b.view.switchVisible = true;
    const auto before = b.letters();
    glbDragDrop(b.g, 36);
    EXPECT_THAT(b.view.calls, IsEmpty());
    EXPECT_EQ(b.letters(), before);
    EXPECT_TRUE(b.view.switchVisible);
}

TEST(Release, EndsTheGestureAndNothingElse) {
    CoreBoard b;
    glbMouseDown(b.g, 52);
    b.view.clearCalls();
    glbMouseUp(b.g, 52);
    EXPECT_THAT(b.view.calls, ElementsAre("endDrag 52"));
    EXPECT_TRUE(b.g.holding);
}

TEST(Release, OverASquareDeliversTheDropOnce) {
    CoreBoard b;
    glbMouseDown(b.g, 52);
    b.view.onEndDrag = [&](int) { glbDragDrop(b.g, 36); };
    glbMouseUp(b.g, 52);
    b.view.onEndDrag = nullptr;
    EXPECT_EQ(b.letter(36), "P");
    EXPECT_EQ(b.recorder.added.size(), 1u);
    // The time-out that follows finds the hold already ended.
    const auto after = b.letters();
    DragTimeout(b.g);
    EXPECT_EQ(b.letters(), after);
    EXPECT_EQ(b.g.SideToMove, 1);
}

TEST(TimeOut, PutsThePieceBackInItsOrder) {
    CoreBoard b;
    glbMouseDown(b.g, 52);
    b.view.clearCalls();
    DragTimeout(b.g);
    EXPECT_THAT(b.view.calls, ElementsAre("endDrag 52", "showPiece 52 P", "setDragTimer off"));
    EXPECT_EQ(b.letter(52), "P");
    EXPECT_FALSE(b.g.holding);
    EXPECT_EQ(b.g.SideToMove, 0);
}

// Each row: what happens after the pick-up of e2, in order; the position must end as named.
struct EndingCase {
    const char* name;
    std::vector<const char*> events;  // "drop e4", "timeout", "timeout delivering e4"
    bool moved;                       // the pawn is on e4 and the move recorded
};

const EndingCase EndingCases[] = {
    {"drop, then time-out", {"drop e4", "timeout"}, true},
    {"time-out, then drop", {"timeout", "drop e4"}, false},
    {"time-out whose end of the gesture delivers the drop", {"timeout delivering e4"}, false},
    {"drop, then a second drop", {"drop e4", "drop e3"}, true},
    {"time-out, then a second time-out", {"timeout", "timeout"}, false},
};

TEST(HoldEnding, DropAndTimeOutNeverBothTakeEffect) {
    for (const auto& row : EndingCases) {
        SCOPED_TRACE(row.name);
        CoreBoard b;
        glbMouseDown(b.g, 52);
        for (const std::string event : row.events) {
            if (event == "timeout") {
                DragTimeout(b.g);
            } else if (event == "timeout delivering e4") {
                b.view.onEndDrag = [&](int) { glbDragDrop(b.g, 36); };
                DragTimeout(b.g);
                b.view.onEndDrag = nullptr;
            } else {
                glbDragDrop(b.g, static_cast<std::int16_t>(b.cell(event.substr(5))));
            }
        }
        EXPECT_EQ(b.letter(36), row.moved ? "P" : "");
        EXPECT_EQ(b.letter(52), row.moved ? "" : "P");
        EXPECT_EQ(b.view.shown[36], row.moved ? "P" : "");
        EXPECT_EQ(b.view.shown[52], row.moved ? "" : "P");
        EXPECT_EQ(b.letter(44), "");
        EXPECT_EQ(b.recorder.added.size(), row.moved ? 1u : 0u);
        EXPECT_EQ(b.g.SideToMove, row.moved ? 1 : 0);
        EXPECT_FALSE(b.g.holding);
        EXPECT_FALSE(b.view.dragTimerOn);
    }
}

TEST(PickUpWhileHolding, TheHeldPieceGoesBackFirst) {
    CoreBoard b;
    glbMouseDown(b.g, 52);  // released off the grid: still held
    b.view.clearCalls();
    glbMouseDown(b.g, 51);
    EXPECT_THAT(b.view.calls, ElementsAre("endDrag 52", "showPiece 52 P", "setDragTimer off",
                                          "setDragIcon 51", "beginDrag 51", "showPiece 64 P",
                                          "yield", "showPiece 51 ", "yield", "setDragTimer on"));
    EXPECT_EQ(b.letter(52), "P");
    EXPECT_EQ(b.g.DragFrom, 51);
    ASSERT_TRUE(b.g.holding);

    glbDragDrop(b.g, 35);
    EXPECT_EQ(b.letter(35), "P");
    EXPECT_EQ(b.letter(51), "");
    EXPECT_EQ(b.letter(52), "P");
    // Sixteen white pieces, none lost, none doubled.
    int white = 0;
    for (int i = 0; i < SquareCount; ++i) {
        white += isPieceLetter(b.letter(i)) && IsBlackPiece(b.letter(i)) == 0 ? 1 : 0;
    }
    EXPECT_EQ(white, 16);
}

TEST(PickUpWhileHolding, APressThatPicksNothingUpLeavesTheHold) {
    CoreBoard b;
    glbMouseDown(b.g, 52);
    b.view.clearCalls();
    glbMouseDown(b.g, 36);  // empty
    glbMouseDown(b.g, 12);  // Black's
    EXPECT_THAT(b.view.calls, IsEmpty());
    EXPECT_TRUE(b.g.holding);
    DragTimeout(b.g);
    EXPECT_EQ(b.letter(52), "P");
}

TEST(PickUpWhileHolding, APieceFromTheSpareCellGoesBackThere) {
    CoreBoard b;
    b.put(SpareCell, "r");
    glbMouseDown(b.g, SpareCell);
    glbMouseDown(b.g, 52);
    EXPECT_EQ(b.letter(SpareCell), "r");
    EXPECT_EQ(b.view.shown[SpareCell], "r");
    EXPECT_EQ(b.g.DragFrom, 52);
}

struct IndexCase {
    const char* name;
    const char* procedure;
    int index;
};

const IndexCase IndexCases[] = {
    {"press below 0", "glbMouseDown", -1},
    {"press on the HoldCell", "glbMouseDown", 64},
    {"press past the SpareCell", "glbMouseDown", 66},
    {"press far away", "glbMouseDown", 32767},
    {"press far below", "glbMouseDown", -32768},
    {"drop below 0", "glbDragDrop", -1},
    {"drop on the HoldCell", "glbDragDrop", 64},
    {"drop past the SpareCell", "glbDragDrop", 66},
    {"drop far away", "glbDragDrop", 1000},
    {"release on the HoldCell", "glbMouseUp", 64},
    {"release past the SpareCell", "glbMouseUp", 99},
};

TEST(OutsideIndices, AreReportedAndRefused) {
    for (const auto& row : IndexCases) {
        SCOPED_TRACE(row.name);
        CoreBoard b;
        // A piece is held, so that a drop would otherwise take effect.
        glbMouseDown(b.g, 52);
        const auto before = b.letters();
        b.view.clearCalls();
        const auto i = static_cast<std::int16_t>(row.index);
        const std::string procedure = row.procedure;
        if (procedure == "glbMouseDown") {
            glbMouseDown(b.g, i);
        } else if (procedure == "glbDragDrop") {
            glbDragDrop(b.g, i);
        } else {
            glbMouseUp(b.g, i);
        }
        const std::string report =
            "Cell index out of range: " + std::to_string(row.index) + "/" + procedure;
        EXPECT_THAT(b.view.calls, ElementsAre("reportError " + report));
        EXPECT_EQ(b.letters(), before);
        EXPECT_TRUE(b.g.holding);
        EXPECT_EQ(b.g.DragFrom, 52);
        EXPECT_EQ(b.g.SideToMove, 0);
    }
}

// The input a window may deliver inside the yields of a pick-up.
struct YieldCase {
    const char* name;
    int yieldNumber;  // 1 or 2
    const char* input;
};

const YieldCase DropInYield[] = {
    {"drop during the first yield", 1, "drop"},
    {"drop during the second yield", 2, "drop"},
};

// Arranges for `action` to run inside the given yield of the next pick-up.
void inYield(CoreBoard& b, int yieldNumber, std::function<void()> action) {
    if (yieldNumber == 1) {
        b.view.onYield = std::move(action);
    } else {
        b.view.onYield = [&b, action = std::move(action)] { b.view.onYield = action; };
    }
}

TEST(DuringTheLift, ADropIsAppliedOnceThePickUpIsComplete) {
    for (const auto& row : DropInYield) {
        SCOPED_TRACE(row.name);
        CoreBoard b;
        inYield(b, row.yieldNumber, [&] { glbDragDrop(b.g, 36); });
        glbMouseDown(b.g, 52);
        EXPECT_THAT(b.view.calls,
                    ElementsAre("setDragIcon 52", "beginDrag 52", "showPiece 64 P", "yield",
                                "showPiece 52 ", "yield", "setDragTimer on", "switch hidden",
                                "setDragTimer off", "addmove 52 36", "showPiece 36 P"));
        EXPECT_EQ(b.letter(36), "P");
        EXPECT_EQ(b.letter(52), "");
        EXPECT_EQ(b.g.SideToMove, 1);
        EXPECT_FALSE(b.g.holding);
        EXPECT_FALSE(b.g.lifting);
        EXPECT_FALSE(b.view.dragTimerOn);
    }
}

TEST(DuringTheLift, TwoDropsGiveOneMove) {
    CoreBoard b;
    b.view.onYield = [&] {
        glbDragDrop(b.g, 36);
        glbDragDrop(b.g, 44);
    };
    glbMouseDown(b.g, 52);
    EXPECT_EQ(b.letter(36), "P");
    EXPECT_EQ(b.letter(44), "");
    EXPECT_EQ(b.recorder.added.size(), 1u);
}

const YieldCase IgnoredInYield[] = {
    {"a second press in the first yield", 1, "press d2"},
    {"a second press in the second yield", 2, "press d2"},
    {"a time-out in the first yield", 1, "timeout"},
    {"a time-out in the second yield", 2, "timeout"},
    {"a turn of the board in the first yield", 1, "switch"},
    {"a turn of the board in the second yield", 2, "switch"},
};

TEST(DuringTheLift, PressTimeOutAndTurnAreIgnored) {
    for (const auto& row : IgnoredInYield) {
        SCOPED_TRACE(row.name);
        CoreBoard b;
        const std::string input = row.input;
        inYield(b, row.yieldNumber, [&] {
            if (input == "press d2") {
                glbMouseDown(b.g, 51);
            } else if (input == "timeout") {
                DragTimeout(b.g);
            } else {
                SwitchSides(b.g);
            }
        });
        glbMouseDown(b.g, 52);
        EXPECT_THAT(b.view.calls,
                    ElementsAre("setDragIcon 52", "beginDrag 52", "showPiece 64 P", "yield",
                                "showPiece 52 ", "yield", "setDragTimer on"));
        EXPECT_EQ(b.letter(51), "P");
        EXPECT_EQ(b.letter(52), "");
        EXPECT_EQ(b.g.BoardFlipped, 0);
        EXPECT_TRUE(b.g.holding);
        EXPECT_EQ(b.g.DragFrom, 52);
        // The pick-up itself is whole: the drop that follows plays the move.
        glbDragDrop(b.g, 36);
        EXPECT_EQ(b.letter(36), "P");
        EXPECT_EQ(b.g.SideToMove, 1);
    }
}

TEST(DuringTheLift, ANewBoardAbandonsThePickUp) {
    for (int yieldNumber : {1, 2}) {
        SCOPED_TRACE(yieldNumber);
        CoreBoard b;
        ASSERT_TRUE(b.play("e2-e4"));
        b.put(SpareCell, "N");
        b.g.SideToMove = 0;
        inYield(b, yieldNumber, [&] { new_board(b.g); });
        glbMouseDown(b.g, SpareCell);

        EXPECT_FALSE(b.g.lifting);
        EXPECT_FALSE(b.g.holding);
        EXPECT_FALSE(b.view.dragTimerOn);
        // The set-up's position stands, and the SpareCell piece shows where it was.
        EXPECT_EQ(b.letter(52), "P");
        EXPECT_EQ(b.letter(36), "");
        EXPECT_EQ(b.letter(SpareCell), "N");
        EXPECT_EQ(b.view.shown[SpareCell], "N");
        // Nothing is in the hand for a drop or a time-out.
        glbDragDrop(b.g, 20);
        DragTimeout(b.g);
        EXPECT_EQ(b.letter(20), "");
        EXPECT_EQ(b.letter(SpareCell), "N");
    }
}

TEST(DuringTheLift, ADropBeforeANewBoardIsForgotten) {
    CoreBoard b;
    b.view.onYield = [&] {
        glbDragDrop(b.g, 36);
        new_board(b.g);
    };
    glbMouseDown(b.g, 52);
    EXPECT_EQ(b.letter(52), "P");
    EXPECT_EQ(b.letter(36), "");
    EXPECT_THAT(b.recorder.added, IsEmpty());
}

// Makes chosen window operations fail, as a window whose control is gone would.
class FailingView : public testing::RecordingView {
  public:
    bool failYield = false;
    int failShowCell = -1;
    void yield() override {
        RecordingView::yield();
        if (failYield) {
            throw std::runtime_error("Yield failed");
        }
    }
    void showPiece(int cell, const std::string& letter) override {
        RecordingView::showPiece(cell, letter);
        if (cell == failShowCell) {
            throw std::runtime_error("Invalid picture");
        }
    }
};

TEST(FailingSteps, APickUpReportsEachFailureAndCompletes) {
    FailingView view;
    GameCore g(view);
    new_board(g);
    view.failYield = true;
    glbMouseDown(g, 52);
    EXPECT_THAT(view.errors, ElementsAre("Yield failed/glbMouseDown", "Yield failed/glbMouseDown"));
    EXPECT_TRUE(g.holding);
    EXPECT_EQ(g.Cells[52].Piece, "");
    EXPECT_EQ(g.DragFrom, 52);
}

TEST(FailingSteps, ADropReportsAndStillPlacesThePiece) {
    FailingView view;
    GameCore g(view);
    new_board(g);
    glbMouseDown(g, 52);
    view.failShowCell = 36;
    glbDragDrop(g, 36);
    EXPECT_THAT(view.errors, ElementsAre("Invalid picture/glbDragDrop"));
    EXPECT_EQ(g.Cells[36].Piece, "P");
    EXPECT_EQ(g.SideToMove, 1);
}

TEST(FailingSteps, AFailingAddmoveIsReportedAndTheMoveGoesOn) {
    CoreBoard b;
    b.recorder.throwOnAdd = true;
    EXPECT_TRUE(b.play("e2-e4"));
    EXPECT_THAT(b.view.errors, ElementsAre("history is full/glbDragDrop"));
    EXPECT_EQ(b.letter(36), "P");
    EXPECT_EQ(b.g.GameDirty, TrueValue);
}

// A reporter that fails too: the failure still never reaches the caller.
class FailingReporterView : public FailingView {
  public:
    void reportError(const std::string& description, const std::string& procedure) override {
        RecordingView::reportError(description, procedure);
        throw std::runtime_error("no message box");
    }
};

TEST(FailingSteps, AFailingReporterIsSwallowed) {
    FailingReporterView view;
    GameCore g(view);
    new_board(g);
    view.failYield = true;
    EXPECT_NO_THROW(glbMouseDown(g, 52));
    EXPECT_NO_THROW(glbDragDrop(g, 99));
    EXPECT_EQ(view.errors.size(), 3u);
    EXPECT_TRUE(g.holding);
}

}  // namespace
}  // namespace varnel
