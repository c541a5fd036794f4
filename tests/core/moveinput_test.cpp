/*
 * Tests the pick-up, the drop, the time-out and replayed half-moves by running short text commands
 * on a board and comparing what comes out. Four things are looked at: the position with its
 * pictures, the notifications the view was told, the moves the recorder was given and the errors
 * reported. The last three gather in lists, so a test clears the view's list after its
 * preparations to see one command's effect alone. Tables of cases get a new board for each row,
 * except the step list of one view test, which plays on a single board.
 */
#include "core/moveinput.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "boardfixture.h"
#include "boardscript.h"
#include "core/gameboard.h"
#include "core/types.h"

namespace varnel {
namespace {

using testing::CoreBoard;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::run;
using testing::stateOf;
using testing::told;

constexpr Side W = Side::White;
constexpr Side B = Side::Black;

// "P e4-d5 x p, White": a recorded move with its cells named in the game's orientation.
std::string recordText(const RecordedMove& m) {
    // The spare cell has no square name, so it is asked for first. The move's own orientation is
    // used: 11 to 27 on a turned board reads e2-e4, as 52 to 36 does on a normal one.
    const auto name = [&](Cell c) {
        return c.isSpare() ? std::string("spare") : squareName(c.index(), m.orientation);
    };
    return m.moved.text() + " " + name(m.from) + "-" + name(m.to) +
           (m.taken.isEmpty() ? "" : " x " + m.taken.text()) +
           (m.mover == Side::White ? ", White" : ", Black");
}

std::vector<std::string> recorded(const CoreBoard& b) {
    std::vector<std::string> out;
    for (const RecordedMove& m : b.recorder.added) {
        out.push_back(recordText(m));
    }
    return out;
}

// "Pd6 .d5": each square holds that letter ("." for nothing) and shows its picture.
void expectSquares(const CoreBoard& b, std::string_view words) {
    // One letter, then the cell's name: "Bspare" is a B on the spare cell, ".d5" an empty d5.
    // Position and picture are checked apart, so a piece that moved without its picture following
    // fails.
    for (const std::string& word : testing::wordsOf(words)) {
        const std::string letter = word[0] == '.' ? "" : word.substr(0, 1);
        const Cell cell = b.cell(word.substr(1));
        EXPECT_EQ(b.position()[cell].text(), letter) << "on " << word.substr(1);
        EXPECT_EQ(b.board.picture(cell).text(), letter) << "shown on " << word.substr(1);
    }
}

// --- The pick-up -------------------------------------------------------------------------

struct PressCase {
    const char* name;
    Side side;
    // Index on the normal board, row by row from a8 as 0: 52 is e2 (6 * 8 + 4), 12 is e7 and 35 is
    // d4.
    int cell;
    const char* piece;  // put on the cell first, or nullptr for the starting position's
    bool picksUp;
};

// Two SpareCell rows set a piece against the other side's turn, so the cell alone can be why it is
// picked up. "False" is a text that is no piece letter: it may be taken on White's turn and not on
// Black's.
const PressCase PressCases[] = {
    {"own pawn, White to move", W, 52, nullptr, true},
    {"own knight, Black to move", B, 1, nullptr, true},
    {"empty square", W, 36, nullptr, false},
    {"black piece while White is to move", W, 12, nullptr, false},
    {"white piece while Black is to move", B, 52, nullptr, false},
    {"white piece on the SpareCell while Black is to move", B, SpareIndex, "Q", true},
    {"black piece on the SpareCell while White is to move", W, SpareIndex, "q", true},
    {"empty SpareCell", W, SpareIndex, nullptr, false},
    {"a stranger counts as White's", W, 35, "False", true},
    {"so Black may not take it", B, 35, "False", false},
};

TEST(PickUp, OnlyAPieceOfTheSideToMoveOrFromTheSpareCell) {
    for (const auto& row : PressCases) {
        SCOPED_TRACE(row.name);
        CoreBoard b;
        const Cell cell = *Cell::fromIndex(row.cell);
        if (row.piece != nullptr) {
            b.put(cell, row.piece);
        }
        b.edit([&](Position& p) { p.sideToMove = row.side; });
        const Piece piece = b.position()[cell];
        const std::string before = stateOf(b.board);
        // The window asks beforehand what the press would do; the answer is the press's own.
        EXPECT_EQ(canPickUp(b.position(), cell), row.picksUp);

        glbMouseDown(b.board, row.cell);

        if (row.picksUp) {
            ASSERT_TRUE(b.board.hold().has_value());
            EXPECT_EQ(*b.board.hold(), (Hold{cell, piece, piece}));
            EXPECT_TRUE(b.position()[cell].isEmpty());
            EXPECT_TRUE(b.board.picture(cell).isEmpty());
            // One notification covers both the emptied cell and the new hold, as in "52 hold".
            EXPECT_THAT(told(b.view), ElementsAre(std::to_string(row.cell) + " hold"));
        } else {
            EXPECT_FALSE(b.board.hold().has_value());
            EXPECT_EQ(stateOf(b.board), before);
            EXPECT_THAT(b.view.changes, IsEmpty());
        }
        EXPECT_EQ(b.position().sideToMove, row.side);
        EXPECT_THAT(b.errors.reports, IsEmpty());
    }
}

TEST(PickUp, WhileHoldingTheHeldPieceGoesBackFirst) {
    CoreBoard b;
    run(b.board, "press e2");  // released off the board: still held
    b.view.changes.clear();
    run(b.board, "press d2");
    // One notification for both halves: 52 is e2 getting its pawn back, 51 is d2 losing its own.
    // describe lists cells by index, so the text does not show which came first.
    EXPECT_THAT(told(b.view), ElementsAre("51 52 hold"));
    EXPECT_EQ(b.at("e2").text(), "P");
    EXPECT_EQ(b.board.picture(b.cell("e2")).text(), "P");
    ASSERT_TRUE(b.board.hold().has_value());
    EXPECT_EQ(b.board.hold()->from, b.cell("d2"));

    run(b.board, "drop d4");
    expectSquares(b, "Pd4 .d2 Pe2");
    // Sixteen white pieces, none lost, none doubled.
    int white = 0;
    for (const Piece& p : b.position().squares) {
        white += p.isStandard() && p.side() == Side::White ? 1 : 0;
    }
    EXPECT_EQ(white, 16);
}

TEST(PickUp, APressThatPicksNothingUpLeavesTheHold) {
    CoreBoard b;
    run(b.board, "press e2");
    b.view.changes.clear();
    run(b.board, "press e4");  // empty
    run(b.board, "press e7");  // Black's
    EXPECT_THAT(b.view.changes, IsEmpty());
    ASSERT_TRUE(b.board.hold().has_value());
    EXPECT_EQ(b.board.hold()->from, b.cell("e2"));
    // Only a hold that still has its piece and its origin can put the pawn back on e2.
    run(b.board, "timeout");
    expectSquares(b, "Pe2");
}

TEST(PickUp, APieceFromTheSpareCellGoesBackThere) {
    CoreBoard b;
    // A black rook while White is to move: it can be taken up only because it lies on the
    // SpareCell, and the next press must send it back there, not to a square.
    b.put("spare", "r");
    run(b.board, "press spare");
    run(b.board, "press e2");
    EXPECT_EQ(b.at("spare").text(), "r");
    EXPECT_EQ(b.board.picture(Cell::spare()).text(), "r");
    ASSERT_TRUE(b.board.hold().has_value());
    EXPECT_EQ(b.board.hold()->from, b.cell("e2"));
}

// --- The drop ----------------------------------------------------------------------------

TEST(Drop, AnAcceptedMoveIsPlayedRecordedAndToldOnce) {
    CoreBoard b;
    // Without this the later check that the switch is gone would prove nothing.
    ASSERT_TRUE(b.board.switchOffered());
    run(b.board, "press e2");
    b.view.changes.clear();
    run(b.board, "drop e4");
    // Only e4 (36) is listed: the press had already emptied e2 and told the view so.
    EXPECT_THAT(told(b.view), ElementsAre("36 hold switch"));
    expectSquares(b, "Pe4 .e2");
    EXPECT_EQ(b.position().sideToMove, Side::Black);
    EXPECT_TRUE(b.board.dirty());
    EXPECT_FALSE(b.board.switchOffered());
    EXPECT_FALSE(b.board.hold().has_value());
    ASSERT_THAT(recorded(b), ElementsAre("P e2-e4, White"));
    EXPECT_EQ(b.recorder.added[0].orientation, Orientation::normal());
}

TEST(Drop, TheRecordHasTheMoverTheMovedAndTheTakenPiece) {
    CoreBoard b;
    ASSERT_TRUE(testing::playMoves(b, "e2-e4 d7-d5 e4-d5"));
    EXPECT_THAT(recorded(b), ElementsAre("P e2-e4, White", "p d7-d5, Black", "P e4-d5 x p, White"));
}

TEST(Drop, TheRecordOfATurnedBoardIsInItsOrientation) {
    CoreBoard b(true);
    ASSERT_TRUE(b.play("e2-e4"));
    ASSERT_EQ(b.recorder.added.size(), 1u);
    // Turning the board maps a square i to 63 - i, so e2 goes from 52 to 11 and e4 from 36 to 27.
    EXPECT_EQ(b.recorder.added[0].from, Cell::square(11));
    EXPECT_EQ(b.recorder.added[0].to, Cell::square(27));
    EXPECT_EQ(b.recorder.added[0].orientation, Orientation::flipped());
}

// An accepted move with what it does beside the move, in chess squares, so that the same row is
// played on the normal and on the turned board. The position is the starting one after the
// moves `before`, or, when there are `pieces`, a board with only those pieces and White to move.
struct PlayedCase {
    const char* name;
    const char* before;
    // When not empty, the squares are cleared and only these pieces are placed; no row uses both
    // this and before.
    const char* pieces;
    const char* move;
    const char* after;     // squares and what each holds and shows afterwards
    const char* record;    // the move as recorded
    // Names in alphabetical order. The square the piece left is missing, since the pick-up already
    // told of it, and the switch is missing where earlier moves had withdrawn it.
    const char* toldView;  // the one notification of the drop (the switch only at the first)
};

// En passant: the advance d7-d5 allows e5-d6, and d5 is emptied although the pawn never lands
// there. Castling with an enemy rook: the king goes from e4 to g3 and the black rook on h3 crosses
// to f3, so neither the king's row nor the rook's colour is held against the move.
const PlayedCase PlayedCases[] = {
    {"a knight's jump", "", "", "g1-f3", "Nf3 .g1", "N g1-f3, White", "f3 hold switch"},
    {"a capture", "e2-e4 d7-d5", "", "e4-d5", "Pd5 .e4", "P e4-d5 x p, White", "d5 hold"},
    {"en passant takes the pawn beside and records nothing taken", "e2-e4 a7-a6 e4-e5 d7-d5", "",
     "e5-d6", "Pd6 .d5 .e5", "P e5-d6, White", "d5 d6 hold"},
    {"castling moves the rook and records nothing taken", "", "Ke1 Rh1", "e1-g1", "Kg1 Rf1 .h1 .e1",
     "K e1-g1, White", "f1 g1 h1 hold switch"},
    {"castling to another row with an enemy rook", "", "Ke4 rh3", "e4-g3", "Kg3 rf3 .h3 .e4",
     "K e4-g3, White", "f3 g3 h3 hold switch"},
    {"queen-side castling", "", "Ke1 Ra1", "e1-c1", "Kc1 Rd1 .a1 .b1 .e1", "K e1-c1, White",
     "a1 c1 d1 hold switch"},
    {"a drop on the SpareCell that the test allows", "", "Ba8", "a8-spare", "Bspare .a8",
     "B a8-spare, White", "spare hold switch"},
};

class PlayedTable : public ::testing::TestWithParam<bool> {};

TEST_P(PlayedTable, CarriesOutWhatTheMoveDoes) {
    const bool flipped = GetParam();
    for (const auto& row : PlayedCases) {
        SCOPED_TRACE(std::string(row.name) + (flipped ? " (turned board)" : ""));
        CoreBoard b(flipped);
        ASSERT_TRUE(testing::playMoves(b, row.before));
        if (*row.pieces != '\0') {
            b.clearSquares();
            b.place(row.pieces);
        }
        const std::string_view move = row.move;
        const std::size_t dash = move.find('-');
        run(b.board, "press " + std::string(move.substr(0, dash)));
        b.view.changes.clear();
        // The preparing moves were recorded too; the row expects its own move alone.
        b.recorder.added.clear();

        run(b.board, "drop " + std::string(move.substr(dash + 1)));

        EXPECT_EQ(b.position().sideToMove, Side::Black);
        expectSquares(b, row.after);
        EXPECT_THAT(recorded(b), ElementsAre(row.record));
        EXPECT_THAT(told(b.view, b.position().orientation), ElementsAre(row.toldView));
        EXPECT_THAT(b.errors.reports, IsEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(BothOrientations, PlayedTable, ::testing::Values(false, true),
                         [](const auto& param) { return param.param ? "flipped" : "normal"; });

struct RefusedCase {
    const char* name;
    const char* from;
    const char* to;
};

const RefusedCase RefusedCases[] = {
    {"three squares", "e2", "e5"},
    {"onto an own piece", "g1", "e2"},
    {"rook through its pawn", "a1", "a3"},
    {"bishop through its pawn", "f1", "c4"},
};

TEST(Drop, ARefusedMoveChangesNothingButTheSwitch) {
    for (const auto& row : RefusedCases) {
        SCOPED_TRACE(row.name);
        CoreBoard b;
        const std::string before = stateOf(b.board);
        run(b.board, std::string("press ") + row.from);
        b.view.changes.clear();

        run(b.board, std::string("drop ") + row.to);

        // The starting square is redrawn because the press had emptied it; the target is not
        // mentioned, as nothing there changed.
        EXPECT_THAT(told(b.view),
                    ElementsAre(std::to_string(b.cell(row.from).index()) + " hold switch"));
        EXPECT_FALSE(b.board.switchOffered());
        // The drop withdraws the switch offer even when the move is refused. Restoring it lets the
        // whole state be compared in one go.
        b.board.setSwitchOffered(true);
        EXPECT_EQ(stateOf(b.board), before);
        EXPECT_THAT(b.recorder.added, IsEmpty());
    }
}

TEST(Drop, OnItsOwnSquareIsNoMove) {
    CoreBoard b;
    // False means the turn did not pass. The drop still counts as one for the switch, which is
    // withdrawn as after a refused move.
    EXPECT_FALSE(b.play("e2-e2"));
    expectSquares(b, "Pe2");
    EXPECT_FALSE(b.board.dirty());
    EXPECT_THAT(b.recorder.added, IsEmpty());
    EXPECT_FALSE(b.board.switchOffered());
}

TEST(Drop, APieceFromTheSpareCellGoesAnywhereUnrecorded) {
    // A square no knight could reach, and a capture of a piece of either side.
    for (const char* target : {"d4", "e2", "d8"}) {
        SCOPED_TRACE(target);
        CoreBoard b;
        b.put("spare", "n");
        // False here although the piece is placed: putting a spare piece down leaves White to
        // move, and the dirty flag stays clear.
        EXPECT_FALSE(b.play(std::string("spare-") + target));
        expectSquares(b, std::string("n") + target);
        EXPECT_TRUE(b.at("spare").isEmpty());
        EXPECT_FALSE(b.board.dirty());
        EXPECT_FALSE(b.board.switchOffered());
        EXPECT_THAT(b.recorder.added, IsEmpty());
    }
}

TEST(Drop, WithoutARecorderTheMoveIsPlayedUnrecorded) {
    CoreBoard b;
    // A null recorder is allowed: the move counts as usual and no error is reported.
    b.board.setRecorder(nullptr);
    ASSERT_TRUE(b.play("g1-f3"));
    expectSquares(b, "Nf3");
    EXPECT_THAT(b.errors.reports, IsEmpty());
}

TEST(Drop, WithNothingHeldDoesNothingAtAll) {
    CoreBoard b;
    const std::string before = stateOf(b.board);
    run(b.board, "drop e4");
    EXPECT_THAT(b.view.changes, IsEmpty());
    EXPECT_EQ(stateOf(b.board), before);
    // Unlike a refused drop, a drop without a hold leaves the switch on offer.
    EXPECT_TRUE(b.board.switchOffered());
}

// --- The time-out ------------------------------------------------------------------------

TEST(TimeOut, PutsThePieceBack) {
    CoreBoard b;
    const std::string before = stateOf(b.board);
    run(b.board, "press e2");
    b.view.changes.clear();
    run(b.board, "timeout");
    EXPECT_THAT(told(b.view), ElementsAre("52 hold"));
    // stateOf includes the switch, so this also shows that a time-out, unlike a drop, does not
    // withdraw the offer.
    EXPECT_EQ(stateOf(b.board), before);
}

// Each row: what happens after the pick-up of e2, in order.
struct EndingCase {
    const char* name;
    const char* events;
    bool moved;  // the pawn is on e4 and the move recorded
};

const EndingCase EndingCases[] = {
    {"drop, then time-out", "drop e4, timeout", true},
    {"time-out, then drop", "timeout, drop e4", false},
    {"time-out whose notification delivers the drop", "timeout delivering e4", false},
    {"drop, then a second drop", "drop e4, drop e3", true},
    {"time-out, then a second time-out", "timeout, timeout", false},
};

TEST(HoldEnding, DropAndTimeOutNeverBothTakeEffect) {
    for (const auto& row : EndingCases) {
        SCOPED_TRACE(row.name);
        CoreBoard b;
        run(b.board, "press e2");
        b.view.changes.clear();
        for (const std::string& event : testing::commandsOf(row.events)) {
            // run knows no such command. The drop arrives inside the time-out's notification and
            // finds the hold already ended, so the pawn stays on e2.
            if (event == "timeout delivering e4") {
                // The window ends the gesture when told, and that delivers the drop.
                b.view.onChange = [&](const BoardChange&) {
                    b.view.onChange = nullptr;
                    run(b.board, "drop e4");
                };
                run(b.board, "timeout");
            } else {
                run(b.board, event);
            }
        }
        expectSquares(b, row.moved ? "Pe4 .e2 .e3" : ".e4 Pe2 .e3");
        EXPECT_EQ(b.recorder.added.size(), row.moved ? 1u : 0u);
        EXPECT_EQ(b.position().sideToMove, row.moved ? Side::Black : Side::White);
        EXPECT_FALSE(b.board.hold().has_value());
        // Only the command that ended the hold had something to tell.
        EXPECT_EQ(b.view.changes.size(), 1u);
    }
}

// --- What the view is told -----------------------------------------------------------------

TEST(View, WhenToldItSeesTheBoardAsTheCommandLeavesIt) {
    struct Step {
        const char* command;
        // A press that picks nothing up tells nothing: after the capture on d5 it is Black's turn,
        // so the press on e1 gives 0, and the empty SpareCell gives 0 too.
        std::size_t notifications;
    };
    // A game's commands one after another; a replayed half-move is a pick-up and a drop, each
    // told on its own.
    const Step steps[] = {
        {"press e2", 1}, {"drop e4", 1},     {"press d7", 1},     {"timeout", 1},
        {"press d7", 1}, {"drop d5", 1},     {"press e4", 1},     {"drop d5", 1},
        {"press e1", 0}, {"press spare", 0}, {"new board", 1},    {"turn", 1},
        {"press e2", 1}, {"turn", 1},        {"replay e2 e4", 2}, {"replay e7 e5", 2},
    };
    // One board serves all the steps, so each relies on those before it and their order matters.
    CoreBoard b;
    std::vector<std::string> seen;
    b.view.onChange = [&](const BoardChange&) { seen.push_back(stateOf(b.board)); };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.command);
        seen.clear();
        run(b.board, step.command);
        ASSERT_EQ(seen.size(), step.notifications);
        if (!seen.empty()) {
            // Of a replay's two notifications only the last is compared; the first shows the piece
            // still in the hand.
            EXPECT_EQ(seen.back(), stateOf(b.board));
        }
    }
}

TEST(Failures, OfTheViewAreReportedUnderTheCommandAndTheGameGoesOn) {
    struct Case {
        const char* name;
        const char* before;
        const char* command;
        // The name the failure must be reported under. A replay has none of its own here: it fails
        // at its pick-up, hence glbMouseDown.
        const char* procedure;
        // A command that must bring a notification, to show that the view is still told after a
        // failure.
        const char* next;
    };
    const Case cases[] = {
        {"pick-up", "", "press e2", "glbMouseDown", "drop e4"},
        {"accepted drop", "press e2", "drop e4", "glbDragDrop", "press d7"},
        {"refused drop", "press e2", "drop e5", "glbDragDrop", "press e2"},
        {"castling drop",
         "replay g1 f3, replay g8 f6, replay e2 e3, replay e7 e6, replay f1 c4, replay f8 c5, "
         "press e1",
         "drop g1", "glbDragDrop", "press c5"},
        {"time-out", "press e2", "timeout", "DragTimeout", "press e2"},
        {"set-up", "press e2, drop e4, press d7", "new board", "new_board", "press e2"},
        {"turn", "press e2", "turn", "SwitchSides", "press e2"},
        {"replayed half-move", "", "replay e2 e4", "glbMouseDown", "press d7"},
    };
    for (const auto& row : cases) {
        for (const bool withText : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (withText ? "" : ", failing without a text"));
            // The same commands on a board whose view works show what the board must become.
            CoreBoard failing;
            CoreBoard working;
            testing::runScript(failing.board, row.before);
            testing::runScript(working.board, row.before);
            // Disarmed before throwing, so exactly one notification fails. In the replay that is
            // the pick-up, and the drop after it must still go through.
            bool armed = true;
            failing.view.onChange = [&](const BoardChange&) {
                if (armed) {
                    armed = false;
                    if (withText) {
                        throw std::runtime_error("Invalid picture");
                    }
                    // Not a std::exception, so there is no text to pass on and the report reads
                    // "Unknown failure".
                    throw 42;
                }
            };
            run(failing.board, row.command);
            run(working.board, row.command);
            EXPECT_THAT(failing.errors.reports,
                        ElementsAre(std::string(withText ? "Invalid picture" : "Unknown failure") +
                                    "/" + row.procedure));
            EXPECT_EQ(stateOf(failing.board), stateOf(working.board));
            EXPECT_EQ(recorded(failing), recorded(working));

            failing.view.changes.clear();
            working.view.changes.clear();
            run(failing.board, row.next);
            run(working.board, row.next);
            EXPECT_EQ(stateOf(failing.board), stateOf(working.board));
            // Equal texts show that cells from the failed notification are not carried over into
            // the next one.
            EXPECT_EQ(told(failing.view), told(working.view));
            EXPECT_FALSE(told(failing.view).empty());
            EXPECT_EQ(failing.errors.reports.size(), 1u);
        }
    }
}

// Stands where the move history stands, and fails as a history that has run out of room would.
class FailingRecorder : public testing::FakeRecorder {
  public:
    void addMove(const RecordedMove&) override { throw std::runtime_error("history is full"); }
};

TEST(Failures, OfTheRecorderAreReportedAndTheMoveGoesOn) {
    CoreBoard b;
    FailingRecorder recorder;
    b.board.setRecorder(&recorder);
    EXPECT_TRUE(b.play("e2-e4"));
    // Recording is part of the drop, so its failure carries that name. It costs only the record:
    // the turn passes, the pawn lands and the board is marked as changed.
    EXPECT_THAT(b.errors.reports, ElementsAre("history is full/glbDragDrop"));
    expectSquares(b, "Pe4 .e2");
    EXPECT_FALSE(b.board.hold().has_value());
    EXPECT_TRUE(b.board.dirty());
}

// Keeps the report and then fails too, as a warning that cannot be shown would.
class FailingErrors : public testing::RecordingErrors {
  public:
    void ReportError(const std::string& description, const std::string& procedure) override {
        RecordingErrors::ReportError(description, procedure);
        throw std::runtime_error("no message box");
    }
};

TEST(Failures, OfTheReporterNeverReachTheCaller) {
    FailingErrors errors;
    testing::RecordingBoardView view;
    view.onChange = [](const BoardChange&) { throw std::runtime_error("Invalid picture"); };
    GameBoard board(errors);
    board.setView(&view);
    EXPECT_NO_THROW(new_board(board));
    EXPECT_NO_THROW(glbMouseDown(board, 52));
    // 99 names no cell. The index is refused before the hold is touched, so the pawn from 52 is
    // still in the hand afterwards.
    EXPECT_NO_THROW(glbDragDrop(board, 99));
    EXPECT_THAT(errors.reports,
                ElementsAre("Invalid picture/new_board", "Invalid picture/glbMouseDown",
                            "Cell index out of range: 99/glbDragDrop"));
    ASSERT_TRUE(board.hold().has_value());
    EXPECT_EQ(board.hold()->from, Cell::square(52));
}

// --- Cell indices from outside -------------------------------------------------------------

struct IndexCase {
    const char* name;
    // Numbers reach the board unchanged, since indexOf reads a word starting with a digit or '-'
    // as an index without checking its range.
    const char* command;
    const char* report;
};

// Valid are 0 to 63 and the SpareCell at 65; 64 between them is the hand and is refused. 32767 and
// -32768 are the ends of a signed 16-bit number.
const IndexCase IndexCases[] = {
    {"press below 0", "press -1", "Cell index out of range: -1/glbMouseDown"},
    {"press on the hand", "press 64", "Cell index out of range: 64/glbMouseDown"},
    {"press past the SpareCell", "press 66", "Cell index out of range: 66/glbMouseDown"},
    {"press far away", "press 32767", "Cell index out of range: 32767/glbMouseDown"},
    {"press far below", "press -32768", "Cell index out of range: -32768/glbMouseDown"},
    {"drop below 0", "drop -1", "Cell index out of range: -1/glbDragDrop"},
    {"drop on the hand", "drop 64", "Cell index out of range: 64/glbDragDrop"},
    {"drop past the SpareCell", "drop 66", "Cell index out of range: 66/glbDragDrop"},
    {"drop far away", "drop 1000", "Cell index out of range: 1000/glbDragDrop"},
    {"replay from the hand", "replay 64 36", "Cell index out of range: 64/glbMouseDown"},
    {"replay onto a cell past the SpareCell", "replay 51 66",
     "Cell index out of range: 66/glbDragDrop"},
};

TEST(OutsideIndices, AreReportedUnderTheProcedureAndChangeNothing) {
    for (const auto& row : IndexCases) {
        SCOPED_TRACE(row.name);
        CoreBoard b;
        // A piece is held, so that a drop would otherwise take effect.
        run(b.board, "press e2");
        const std::string before = stateOf(b.board);
        b.view.changes.clear();
        run(b.board, row.command);
        EXPECT_THAT(b.errors.reports, ElementsAre(row.report));
        // For the replays this means that a bad index stops them before anything is picked up. In
        // "replay 51 66" a press on d2 would have put the held e2 pawn back and told the view; in
        // "replay 64 36" a drop on 36 would have played that pawn to e4.
        EXPECT_THAT(b.view.changes, IsEmpty());
        EXPECT_EQ(stateOf(b.board), before);
    }
}

TEST(OutsideIndices, AFaultInsideTheMoveTestIsReportedAndRefusesTheMove) {
    struct Case {
        const char* pieces;  // letter and cell index
        int from;
        int to;
        // The index in the report is not one the drop named but one worked out on the way: in the
        // bishop rows -7 is 0 - 7 and 70 is 63 + 7, each a diagonal step off the board.
        const char* report;
    };
    const Case cases[] = {
        {"B0", 0, 58, "Cell index out of range: -7/glbDragDrop"},
        {"B63", 63, 5, "Cell index out of range: 70/glbDragDrop"},
        {"Q0", 0, 58, "Cell index out of range: -7/glbDragDrop"},
        {"K2", 2, 0, "Cell index out of range: -2/glbDragDrop"},
        {"K57 R63", 57, SpareIndex, "Cell index out of range: 67/glbDragDrop"},
    };
    // A live en-passant record in every row, which a refused move must leave as it is.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.pieces);
        CoreBoard b;
        b.clearSquares();
        for (const std::string& word : testing::wordsOf(row.pieces)) {
            b.put(Cell::square(std::stoi(word.substr(1))), word.substr(0, 1));
        }
        const Side mover = b.at(row.from).side();
        b.edit([&](Position& p) {
            p.sideToMove = mover;
            p.enPassant = {33, true};
        });
        const std::string before = stateOf(b.board);
        EXPECT_FALSE(b.play(row.from, row.to));
        EXPECT_THAT(b.errors.reports, ElementsAre(row.report));
        // The piece is back, and the en-passant record untouched.
        EXPECT_FALSE(b.board.switchOffered());
        b.board.setSwitchOffered(true);
        EXPECT_EQ(stateOf(b.board), before);
        EXPECT_FALSE(b.board.dirty());
        EXPECT_THAT(b.recorder.added, IsEmpty());
    }
}

// --- The en-passant record -----------------------------------------------------------------

struct WindowCase {
    const char* name;
    const char* moves;
    // Names the cell the pawn landed on, not the one it passed: e4 is 36 (4 * 8 + 4) and a4 is 32.
    // {0, false} is the cleared record.
    EnPassantRecord record;
};

// Set by the advance and armed by the bookkeeping of the same move, cleared by the next; an
// advance that answers an advance erases both.
const WindowCase WindowCases[] = {
    {"after the advance", "e2-e4", {36, true}},
    {"after the answer", "e2-e4 a7-a6", {0, false}},
    {"after a quiet move", "e2-e3", {0, false}},
    {"after an advance answering an advance", "e2-e4 d7-d5", {0, false}},
    {"after the advance that follows", "e2-e4 d7-d5 a2-a4", {32, true}},
};

TEST(EnPassantRecord, ItsWindow) {
    for (const auto& row : WindowCases) {
        SCOPED_TRACE(row.name);
        CoreBoard b;
        ASSERT_TRUE(testing::playMoves(b, row.moves));
        EXPECT_EQ(b.position().enPassant, row.record);
    }
}

TEST(EnPassantRecord, ARefusedMoveLeavesItAlone) {
    CoreBoard b;
    ASSERT_TRUE(b.play("e2-e4"));
    // Three squares is too far for a pawn, and a refused move must not clear the record as an
    // accepted one would.
    ASSERT_FALSE(b.play("e7-e4"));
    EXPECT_EQ(b.position().enPassant, (EnPassantRecord{36, true}));
}

TEST(EnPassantRecord, OutlivesANewGameAndIsClearedByItsFirstMove) {
    CoreBoard b;
    ASSERT_TRUE(b.play("e2-e4"));
    // Setting up a new board resets the pieces but not this record; the next accepted move does
    // that.
    new_board(b.board);
    EXPECT_EQ(b.position().enPassant, (EnPassantRecord{36, true}));
    ASSERT_TRUE(b.play("d2-d3"));
    EXPECT_EQ(b.position().enPassant, EnPassantRecord{});
}

TEST(EnPassantRecord, TheFirstMoveAfterANewGameStillSeesIt) {
    CoreBoard b;
    ASSERT_TRUE(b.play("e2-e4"));
    new_board(b.board);
    b.place("Pf4 ne4");
    // A diagonal step onto an empty square, granted by the record of the old game's e4.
    EXPECT_TRUE(b.play("f4-e5"));
    // The knight on e4 is gone: the record names only a cell, so the piece standing there is
    // taken, though it never made the advance.
    expectSquares(b, "Pe5 .e4 .f4");
    EXPECT_EQ(b.position().enPassant, EnPassantRecord{});
}

// --- A replayed half-move ------------------------------------------------------------------

TEST(Replay, AHalfMoveCountsButIsNotRecorded) {
    CoreBoard b;
    run(b.board, "replay e2 e4");
    expectSquares(b, "Pe4 .e2");
    // The fixture's recorder is still set on the board; it is the replay that keeps the move from
    // it.
    EXPECT_THAT(b.recorder.added, IsEmpty());
    EXPECT_EQ(b.position().sideToMove, Side::Black);
    EXPECT_TRUE(b.board.dirty());
    EXPECT_EQ(b.position().enPassant, (EnPassantRecord{36, true}));
    EXPECT_FALSE(b.board.switchOffered());
    EXPECT_FALSE(b.board.hold().has_value());
}

TEST(Replay, ARefusedHalfMoveLeavesThePieceWhereItWas) {
    CoreBoard b;
    // The pick-up succeeds and the drop is refused, so it is the drop that must put the pawn back
    // on e2 and end the hold.
    run(b.board, "replay e2 e5");
    expectSquares(b, "Pe2 .e5");
    EXPECT_EQ(b.position().sideToMove, Side::White);
    EXPECT_FALSE(b.board.hold().has_value());
}

TEST(Replay, AGroupOfCommandsIsToldOnceUnderItsName) {
    CoreBoard b;
    b.view.onChange = [](const BoardChange&) { throw std::runtime_error("Invalid picture"); };
    {
        // Must be a named object: the group collects changes until it goes out of scope, and the
        // inner braces fix that moment.
        const GameBoard::ChangeGroup group(b.board, "ReplayGame");
        run(b.board, "new board");
        run(b.board, "replay e2 e4");
        run(b.board, "replay e7 e5");
        EXPECT_THAT(b.view.changes, IsEmpty());
    }
    // Three commands that bring five notifications on their own, one for the set-up and two for
    // each replay, become one. Its failure is reported under the group's name, not under new_board
    // or glbMouseDown.
    EXPECT_EQ(b.view.changes.size(), 1u);
    EXPECT_THAT(b.errors.reports, ElementsAre("Invalid picture/ReplayGame"));
    expectSquares(b, "Pe4 pe5 .e2 .e7");
}

}  // namespace
}  // namespace varnel
