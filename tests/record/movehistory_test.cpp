/*
 * Checks the record of played moves: the coordinate text of a move, the numbered line that joins
 * White's and Black's halves, and the history that stores them and tells a list box about its
 * lines. The tests built on TestGame play drags, then compare the records, the history's lines and
 * the lines a RecordingList received. Record 0 holds no move, so move n sits in record n. One list
 * follows a history at a time, and its failure goes to the error reports while the history stays
 * complete.
 */
#include "record/movehistory.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/types.h"
#include "record/replay.h"
#include "recordfixture.h"
#include "recordingviews.h"

namespace varnel::testing {
namespace {

// Cells are numbered row by row as the board is seen, 0 at the top left and 63 at the bottom
// right. The text is expected even where ok is false.
struct MoveTextCase {
    const char* name;
    std::int16_t from;
    std::int16_t to;
    std::int16_t orientation;  // as the game file holds it
    const char* text;
    bool ok;
};

// Cell 52 is row 6, column 4, which reads e2 on a normal board; flipped, cell 11 stands for 63 -
// 11 = 52 and reads e2 as well. The SpareCell, 65, has no rank of its own, so its text takes the
// column 65 mod 8 = 1, which is b normally and g when flipped, and borrows the origin's rank.
const MoveTextCase MoveTextCases[] = {
    {"white king pawn two squares", 52, 36, 0, "e2-e4", true},
    {"black king pawn two squares", 12, 28, 0, "e7-e5", true},
    {"king side knight", 62, 45, 0, "g1-f3", true},
    {"castling shows the king's move", 60, 62, 0, "e1-g1", true},
    {"corner to corner", 0, 63, 0, "a8-h1", true},
    {"other corners", 7, 56, 0, "h8-a1", true},
    {"flipped king pawn from cell 11", 11, 27, 1, "e2-e4", true},
    {"flipped black reply", 51, 35, 1, "e7-e5", true},
    {"flipped corner to corner", 0, 63, 1, "h1-a8", true},
    {"flipped castling", 3, 1, 1, "e1-g1", true},
    {"orientation other than 0 and 1 reads as normal", 52, 36, 5, "e2-e4", true},
    {"onto the SpareCell keeps the origin's rank", 52, 65, 0, "e2-b2", false},
    {"flipped onto the SpareCell", 11, 65, 1, "e2-g2", false},
    {"knight from b8 onto the SpareCell", 1, 65, 0, "b8-b8", false},
};

TEST(MoveText, GivesCoordinateNotationInBothOrientations) {
    for (const auto& row : MoveTextCases) {
        SCOPED_TRACE(row.name);
        // Starts as the opposite of the expected value, so the check fails if MoveText leaves ok
        // unwritten.
        bool ok = !row.ok;
        EXPECT_EQ(MoveText(row.from, row.to, Orientation::fromFileValue(row.orientation), &ok),
                  row.text);
        EXPECT_EQ(ok, row.ok);
    }
}

struct LineCase {
    const char* name;
    int n;
    const char* white;
    const char* black;
    const char* line;
};

// One blank leads the number whatever its width, and the tab is there even without a Black half.
const LineCase LineCases[] = {
    {"first move, both halves", 1, "e2-e4", "e7-e5", " 1. e2-e4, \te7-e5"},
    {"black to move ends with the tab", 1, "e2-e4", "", " 1. e2-e4, \t"},
    {"two digits keep one blank", 10, "g1-f3", "g8-f6", " 10. g1-f3, \tg8-f6"},
    {"five digits", 32767, "a2-a3", "h7-h6", " 32767. a2-a3, \th7-h6"},
    {"texts are shown as read", 3, "odd", "text", " 3. odd, \ttext"},
};

TEST(MoveListLine, JoinsNumberAndBothHalves) {
    for (const auto& row : LineCases) {
        SCOPED_TRACE(row.name);
        MoveRecord record;
        record.Half[0].MoveText = row.white;
        record.Half[1].MoveText = row.black;
        EXPECT_EQ(moveListLine(row.n, record), row.line);
    }
}

// One game from the starting position: the drags in order, then what one record and the end of the
// list must hold. The reports are compared whole, so an empty errors vector means that nothing may
// be reported.
struct AddmoveCase {
    const char* name;
    bool flipped;
    std::vector<Drag> drags;
    std::vector<std::optional<PieceKind>> promotionAnswers;
    int record;  // the record to look at
    // A half that does not promote holds the text False as its promotion. Letters show the colour
    // by case, P for White and p for Black.
    HalfMove white;
    HalfMove black;
    std::vector<std::string> lastLines;  // the final lines of the list
    std::vector<std::string> errors;
};

// Built once, on the first call, and kept until the program ends, so the returned reference stays
// valid.
const std::vector<AddmoveCase>& addmoveCases() {
    static const std::vector<AddmoveCase> cases = {
        {"white's first move creates record 1",
         false,
         {{"e2", "e4"}},
         {},
         1,
         half(52, 36, "P", "", "False", "e2-e4"),
         blackToMove(),
         {" 1. e2-e4, \t"},
         {}},
        {"black fills the record white began",
         false,
         {{"e2", "e4"}, {"e7", "e5"}},
         {},
         1,
         half(52, 36, "P", "", "False", "e2-e4"),
         half(12, 28, "p", "", "False", "e7-e5"),
         {" 1. e2-e4, \te7-e5"},
         {}},
        {"the same move on a flipped board is cell 11 to 27",
         true,
         {{"e2", "e4"}},
         {},
         1,
         half(11, 27, "P", "", "False", "e2-e4"),
         blackToMove(),
         {" 1. e2-e4, \t"},
         {}},
        {"a capture keeps the taken letter",
         false,
         {{"e2", "e4"}, {"d7", "d5"}, {"e4", "d5"}},
         {},
         2,
         half(36, 27, "P", "p", "False", "e4-d5"),
         blackToMove(),
         {" 1. e2-e4, \td7-d5", " 2. e4-d5, \t"},
         {}},
        {"en passant records no taken piece",
         false,
         {{"e2", "e4"}, {"a7", "a6"}, {"e4", "e5"}, {"d7", "d5"}, {"e5", "d6"}},
         {},
         3,
         half(28, 19, "P", "", "False", "e5-d6"),
         blackToMove(),
         {" 3. e5-d6, \t"},
         {}},
        {"castling is the king's move",
         false,
         {{"e2", "e4"},
          {"e7", "e5"},
          {"g1", "f3"},
          {"b8", "c6"},
          {"f1", "c4"},
          {"g8", "f6"},
          {"e1", "g1"}},
         {},
         4,
         half(60, 62, "K", "", "False", "e1-g1"),
         blackToMove(),
         {" 4. e1-g1, \t"},
         {}},
        {"a promoting pawn keeps its letter and gets the chosen one",
         false,
         {{"a2", "a4"},
          {"b7", "b5"},
          {"a4", "b5"},
          {"h7", "h6"},
          {"b5", "b6"},
          {"h6", "h5"},
          {"b6", "a7"},
          {"h5", "h4"},
          {"a7", "b8"}},
         {PieceKind::Rook},
         5,
         half(8, 1, "P", "n", "R", "a7-b8"),
         blackToMove(),
         {" 5. a7-b8, \t"},
         {}},
        {"move ten keeps a single leading blank",
         false,
         {{"g1", "f3"},
          {"g8", "f6"},
          {"f3", "g1"},
          {"f6", "g8"},
          {"g1", "f3"},
          {"g8", "f6"},
          {"f3", "g1"},
          {"f6", "g8"},
          {"g1", "f3"},
          {"g8", "f6"},
          {"f3", "g1"},
          {"f6", "g8"},
          {"g1", "f3"},
          {"g8", "f6"},
          {"f3", "g1"},
          {"f6", "g8"},
          {"g1", "f3"},
          {"g8", "f6"},
          {"f3", "g1"}},
         {},
         10,
         half(45, 62, "N", "", "False", "f3-g1"),
         blackToMove(),
         {" 9. g1-f3, \tg8-f6", " 10. f3-g1, \t"},
         {}},
        {"a knight dropped on the SpareCell is reported and recorded",
         false,
         {{"e2", "e4"}, {"b8", "spare"}},
         {},
         1,
         half(52, 36, "P", "", "False", "e2-e4"),
         half(1, 65, "n", "", "False", "b8-b8"),
         {" 1. e2-e4, \tb8-b8"},
         {"Subscript out of range/addmove"}},
    };
    return cases;
}

TEST(Addmove, FillsTheMoversHalfAndRedrawsTheList) {
    for (const auto& row : addmoveCases()) {
        SCOPED_TRACE(row.name);
        TestGame t;
        // Turning comes before the first drag. Drags name squares, so e2 to e4 is the same move
        // either way up, but the record keeps cells as seen: 52 to 36 normally, 11 to 27 when
        // turned.
        if (row.flipped) {
            t.turn();
        }
        t.board.promotionAnswers = row.promotionAnswers;
        t.playAll(row.drags);

        const auto& records = t.game.history.records();
        // Stops the test on a mismatch, because the next lines use this number as an index.
        ASSERT_EQ(t.game.history.lastIndex(), row.record);
        expectHalf(records[static_cast<std::size_t>(row.record)].Half[0], row.white);
        expectHalf(records[static_cast<std::size_t>(row.record)].Half[1], row.black);

        // Record 0 never takes a move.
        EXPECT_EQ(records[0].Half[0].MoveText, "");
        EXPECT_EQ(records[0].Half[1].MoveText, "");

        const auto& lines = t.list.lines;
        ASSERT_GE(lines.size(), row.lastLines.size());
        EXPECT_EQ(lines.size(), static_cast<std::size_t>(row.record));
        const std::vector<std::string> tail(lines.end() - static_cast<long>(row.lastLines.size()),
                                            lines.end());
        EXPECT_EQ(tail, row.lastLines);
        EXPECT_EQ(t.game.history.lines(), lines);
        EXPECT_EQ(t.errors.reports, row.errors);
    }
}

// A refusal leaves no record, no line and no error report, and White stays to move through all
// three attempts.
TEST(Addmove, RefusedMovesLeaveNoRecord) {
    TestGame t;
    EXPECT_FALSE(t.play({"e2", "e5"}));
    EXPECT_FALSE(t.play({"e7", "e5"}));  // not Black's turn
    EXPECT_FALSE(t.play({"e2", "e2"}));  // dropped where it was lifted
    EXPECT_EQ(t.game.history.lastIndex(), 0);
    EXPECT_TRUE(t.list.lines.empty());
    EXPECT_TRUE(t.errors.reports.empty());
}

// The refusal RecordingList makes when it is handed the line it is told to refuse.
const std::string Refused = "The list refused a line/DrawMoveList";

// A move list box that cannot take a whole list anew.
class UnclearableList : public RecordingList {
  public:
    // The exception does not leave drawMoveList; its text comes back in the reports as Out of
    // memory/DrawMoveList.
    void linesReset() override { throw std::runtime_error("Out of memory"); }
};

// Five half moves, so the third record has only White's half and its line ends with the tab.
const std::vector<Drag> ThreeMoves = {
    {"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}, {"b8", "c6"}, {"f1", "c4"}};

const std::vector<std::string> ThreeMovesLines = {" 1. e2-e4, \te7-e5", " 2. g1-f3, \tb8-c6",
                                                  " 3. f1-c4, \t"};

// The refused text is a whole line, tab included; failReset picks the box whose linesReset throws.
struct FailedLineCase {
    const char* name;
    std::string refuse;  // the line the box refuses
    bool failReset;
    std::vector<std::string> errors;
};

const std::vector<FailedLineCase>& failedLineCases() {
    static const std::vector<FailedLineCase> cases = {
        {"nothing fails", "", false, {}},
        {"the first line is refused", " 1. e2-e4, \te7-e5", false, {Refused}},
        {"a middle line is refused", " 2. g1-f3, \tb8-c6", false, {Refused}},
        {"the last line is refused", " 3. f1-c4, \t", false, {Refused}},
        {"a box that cannot take the list anew", "", true, {"Out of memory/DrawMoveList"}},
    };
    return cases;
}

// The list is the window's: what it fails to show is reported once, and the history, whose
// lines are the mail's move list, keeps every one of them.
TEST(DrawMoveList, AListThatFailsIsReportedAndTheHistoryKeepsEveryLine) {
    for (const auto& row : failedLineCases()) {
        SCOPED_TRACE(row.name);
        TestGame t;
        t.playAll(ThreeMoves);
        ASSERT_EQ(t.game.history.lastIndex(), 3);
        RecordingList plain;
        UnclearableList unclearable;
        // Both operands convert to a reference to the base class, so nothing is copied and the
        // overridden linesReset is still the one called.
        RecordingList& list = row.failReset ? unclearable : plain;
        list.refuse = row.refuse;
        list.follow(t.game.history);
        // Drops anything reported while playing, so the comparison covers the redraw alone.
        t.errors.reports.clear();

        t.game.history.drawMoveList();

        EXPECT_EQ(t.errors.reports, row.errors);
        if (row.errors.empty()) {
            EXPECT_EQ(list.lines, ThreeMovesLines);
        }
        // The record is the history's, whatever the box did with it.
        EXPECT_EQ(t.game.history.lastIndex(), 3);
        EXPECT_EQ(t.game.history.lines(), ThreeMovesLines);
        EXPECT_EQ(t.game.history.lineCount(), 3);
    }
}

TEST(Addmove, AListThatFailsDoesNotStopTheMove) {
    TestGame t;
    // This is the line as it stands after White's half, so the refusal falls within the handling
    // of this one move.
    t.list.refuse = " 1. e2-e4, \t";

    ASSERT_TRUE(t.play({"e2", "e4"}));

    // The failure belongs to the list; the move is recorded, placed and the turn passes.
    EXPECT_EQ(t.errors.reports, std::vector<std::string>{Refused});
    ASSERT_EQ(t.game.history.lastIndex(), 1);
    expectHalf(t.game.history.records()[1].Half[0], half(52, 36, "P", "", "False", "e2-e4"));
    EXPECT_EQ(t.position()[Cell::square(36)], Piece::fromText("P"));
    EXPECT_TRUE(t.position()[Cell::square(52)].isEmpty());
    EXPECT_EQ(t.position().sideToMove, Side::Black);
    EXPECT_TRUE(t.game.board.dirty());
    EXPECT_TRUE(t.list.lines.empty());
}

TEST(StorePromotion, WritesIntoTheLastRecordOnly) {
    RecordingErrors errors;
    MoveHistory history(errors);
    // Three records count from 0, so the last index is 2. Black's promotion goes to Half[1] of
    // that record and White's to Half[0], each leaving the other half as it was.
    history.replace({MoveRecord{}, MoveRecord{}, MoveRecord{}});
    history.storePromotion(Side::Black, Piece::fromText("q"));
    EXPECT_EQ(history.records()[2].Half[1].Promotion, "q");
    EXPECT_EQ(history.records()[2].Half[0].Promotion, "");
    EXPECT_EQ(history.records()[1].Half[1].Promotion, "");
    history.storePromotion(Side::White, Piece::fromText("N"));
    EXPECT_EQ(history.records()[2].Half[0].Promotion, "N");
    EXPECT_EQ(history.records()[2].Half[1].Promotion, "q");
    EXPECT_TRUE(errors.reports.empty());
}

TEST(MoveHistory, ResetAndReplaceAlwaysKeepRecordZero) {
    RecordingErrors errors;
    RecordingList list;
    MoveHistory history(errors);
    list.follow(history);
    EXPECT_EQ(history.lastIndex(), 0);
    // Replacing with nothing still leaves record 0, so lastIndex is 0 rather than -1.
    history.replace({});
    EXPECT_EQ(history.lastIndex(), 0);
    history.replace({MoveRecord{}, MoveRecord{}});
    EXPECT_EQ(history.lastIndex(), 1);
    // Two records give one line, because record 0 has none.
    history.drawMoveList();
    EXPECT_EQ(list.lines.size(), 1u);
    // Reset empties the list box too.
    history.reset();
    EXPECT_EQ(history.lastIndex(), 0);
    EXPECT_TRUE(list.lines.empty());
    EXPECT_TRUE(history.lines().empty());
    history.drawMoveList();
    EXPECT_TRUE(list.lines.empty());
    EXPECT_TRUE(errors.reports.empty());
}

}  // namespace
}  // namespace varnel::testing

namespace varnel::testing {
namespace {

// A list box that counts how often it is told to show every line anew.
class CountingList : public RecordingList {
  public:
    // The base class still does the reset, so the lines stay comparable with those of a plain
    // list.
    void linesReset() override {
        ++redraws;
        RecordingList::linesReset();
    }
    int redraws = 0;
};

// A move and a take back change the list by its last line, and the list shows then what
// drawing it anew shows.
TEST(DrawMoveList, AMoveOrATakeBackChangesOnlyTheLastLine) {
    TestGame t;
    CountingList list;
    list.follow(t.game.history);
    t.game.history.drawMoveList();
    const std::vector<Drag> drags = {{"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"},
                                     {"b8", "c6"}, {"f1", "c4"}, {"g8", "f6"}};
    // Compares the list kept up to date move by move with one drawn from scratch. The fresh list
    // takes over as follower, so its redraw does not count in list.redraws; list has to follow
    // again afterwards or it would miss the next change.
    const auto sameAsRedrawn = [&](const char* when) {
        SCOPED_TRACE(when);
        RecordingList redrawn;
        redrawn.follow(t.game.history);
        t.game.history.drawMoveList();
        list.follow(t.game.history);
        EXPECT_EQ(list.lines, redrawn.lines);
        EXPECT_EQ(t.game.history.lines(), redrawn.lines);
        for (std::size_t row = 0; row < redrawn.lines.size(); ++row) {
            // Rows count from 0, so line(0) is the line of record 1.
            EXPECT_EQ(t.game.history.line(static_cast<int>(row)), redrawn.lines[row]);
        }
        EXPECT_EQ(t.game.history.lineCount(), static_cast<int>(redrawn.lines.size()));
    };
    for (const Drag& d : drags) {
        // One drag at a time, so that the comparison is made both when White's half adds a line
        // and when Black's completes it.
        t.playAll({d});
        sameAsRedrawn(d.to.c_str());
    }
    // The take backs go on from the trail of a replay, which redraws once.
    ReplayGame(t.game);
    // Taken after the replay so that the redraw it causes is left out. From here on the count must
    // not change: take backs and moves have to reach the list without a full reset.
    const int redrawsAfterReplay = list.redraws;
    for (int k = 0; k < 4; ++k) {
        TakeBack(t.game);
        sameAsRedrawn("a take back");
    }
    // The knight is back on g1 with White to move, so the same move can be played again on the
    // shortened list.
    t.playAll({{"g1", "f3"}});
    sameAsRedrawn("a move after the take backs");
    EXPECT_EQ(list.redraws, redrawsAfterReplay);
}

// A line the list refused leaves the history whole: the mail's move list has every move, and a
// list told anew shows them all.
TEST(DrawMoveList, ARefusedLineLeavesTheHistoryWhole) {
    TestGame t;
    t.list.refuse = " 1. e2-e4, \t";
    t.playAll({{"e2", "e4"}, {"e7", "e5"}, {"d2", "d4"}});
    const std::vector<std::string> all = {" 1. e2-e4, \te7-e5", " 2. d2-d4, \t"};
    EXPECT_EQ(t.game.history.lines(), all);
    EXPECT_EQ(t.game.history.lineCount(), 2);
    for (std::size_t row = 0; row < all.size(); ++row) {
        EXPECT_EQ(t.game.history.line(static_cast<int>(row)), all[row]);
    }
    // A new list follows in place of t.list and gets everything from one redraw, so its lines come
    // from the history and not from the box that refused one.
    RecordingList fresh;
    fresh.follow(t.game.history);
    t.game.history.drawMoveList();
    EXPECT_EQ(fresh.lines, all);
}

}  // namespace
}  // namespace varnel::testing
