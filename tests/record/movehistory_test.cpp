#include "record/movehistory.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/newboard.h"

#include "recordfixture.h"

namespace varnel::testing {
namespace {

struct MoveTextCase {
    const char* name;
    std::int16_t from;
    std::int16_t to;
    std::int16_t flipped;
    const char* text;
    bool ok;
};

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
        bool ok = !row.ok;
        EXPECT_EQ(MoveText(row.from, row.to, row.flipped, &ok), row.text);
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

struct AddmoveCase {
    const char* name;
    bool flipped;
    std::vector<Drag> drags;
    std::vector<int> promotionAnswers;
    int record;  // the record to look at
    HalfMove white;
    HalfMove black;
    std::vector<std::string> lastLines;  // the final lines of the list
    std::vector<std::string> errors;
};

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
         {1},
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
        if (row.flipped) {
            t.turn();
        }
        t.board.promotionAnswers = row.promotionAnswers;
        t.playAll(row.drags);

        const auto& records = t.game.history.records();
        ASSERT_EQ(t.game.history.lastIndex(), row.record);
        expectHalf(records[static_cast<std::size_t>(row.record)].Half[0], row.white);
        expectHalf(records[static_cast<std::size_t>(row.record)].Half[1], row.black);

        // Record 0 never takes a move.
        EXPECT_EQ(records[0].Half[0].MoveText, "");
        EXPECT_EQ(records[0].Half[1].MoveText, "");

        const auto lines = t.board.lines();
        ASSERT_GE(lines.size(), row.lastLines.size());
        EXPECT_EQ(lines.size(), static_cast<std::size_t>(row.record));
        const std::vector<std::string> tail(lines.end() - static_cast<long>(row.lastLines.size()),
                                            lines.end());
        EXPECT_EQ(tail, row.lastLines);
        EXPECT_EQ(t.board.errors, row.errors);
    }
}

TEST(Addmove, RefusedMovesLeaveNoRecord) {
    TestGame t;
    EXPECT_FALSE(t.play({"e2", "e5"}));
    EXPECT_FALSE(t.play({"e7", "e5"}));  // not Black's turn
    EXPECT_FALSE(t.play({"e2", "e2"}));  // dropped where it was lifted
    EXPECT_EQ(t.game.history.lastIndex(), 0);
    EXPECT_TRUE(t.board.lines().empty());
}

// A move list box that fails to take the line of one move number, or to be cleared.
class FailingList : public MoveListView {
  public:
    int failingMove = 0;
    bool failClear = false;
    std::vector<std::string> shown;

    void clearLines() override {
        if (failClear) {
            throw std::runtime_error("Out of memory");
        }
        shown.clear();
    }
    void appendLine(const std::string& line) override {
        if (failingMove != 0 && line.rfind(" " + std::to_string(failingMove) + ".", 0) == 0) {
            throw std::runtime_error("Out of memory");
        }
        shown.push_back(line);
    }
    std::vector<std::string> lines() const override { return shown; }
};

struct FailedLineCase {
    const char* name;
    int failingMove;
    bool failClear;
    std::vector<std::string> before;  // what the box showed before the redraw
    std::vector<std::string> lines;
    std::vector<std::string> errors;
};

const std::vector<FailedLineCase>& failedLineCases() {
    static const std::vector<FailedLineCase> cases = {
        {"nothing fails",
         0,
         false,
         {"old"},
         {" 1. e2-e4, \te7-e5", " 2. g1-f3, \tb8-c6", " 3. f1-c4, \t"},
         {}},
        {"the first line is left out",
         1,
         false,
         {},
         {" 2. g1-f3, \tb8-c6", " 3. f1-c4, \t"},
         {"Out of memory/DrawMoveList"}},
        {"a middle line is left out and the later ones still listed",
         2,
         false,
         {},
         {" 1. e2-e4, \te7-e5", " 3. f1-c4, \t"},
         {"Out of memory/DrawMoveList"}},
        {"the last line is left out",
         3,
         false,
         {},
         {" 1. e2-e4, \te7-e5", " 2. g1-f3, \tb8-c6"},
         {"Out of memory/DrawMoveList"}},
        {"a box that cannot be cleared still gets every line",
         0,
         true,
         {"old"},
         {"old", " 1. e2-e4, \te7-e5", " 2. g1-f3, \tb8-c6", " 3. f1-c4, \t"},
         {"Out of memory/DrawMoveList"}},
    };
    return cases;
}

TEST(DrawMoveList, LeavesOutAFailedLineAndListsTheRest) {
    for (const auto& row : failedLineCases()) {
        SCOPED_TRACE(row.name);
        RecordingView board;
        FailingList list;
        Game game(board, list);
        new_board(game.core);
        for (const auto& [from, to] : std::vector<std::pair<const char*, const char*>>{
                 {"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}, {"b8", "c6"}, {"f1", "c4"}}) {
            glbMouseDown(game.core, static_cast<std::int16_t>(cellOfSquareName(from, 0)));
            glbDragDrop(game.core, static_cast<std::int16_t>(cellOfSquareName(to, 0)));
        }
        ASSERT_EQ(game.history.lastIndex(), 3);
        list.shown = row.before;
        list.failingMove = row.failingMove;
        list.failClear = row.failClear;

        game.history.DrawMoveList();

        EXPECT_EQ(list.shown, row.lines);
        EXPECT_EQ(board.errors, row.errors);
    }
}

TEST(Addmove, AListThatFailsDoesNotStopTheMove) {
    RecordingView board;
    FailingList list;
    Game game(board, list);
    new_board(game.core);
    list.failingMove = 1;

    glbMouseDown(game.core, 52);
    glbDragDrop(game.core, 36);

    // The failure belongs to the list; the move is recorded, placed and the turn passes.
    EXPECT_EQ(board.errors, std::vector<std::string>{"Out of memory/DrawMoveList"});
    ASSERT_EQ(game.history.lastIndex(), 1);
    expectHalf(game.history.records()[1].Half[0], half(52, 36, "P", "", "False", "e2-e4"));
    EXPECT_EQ(game.core.Cells[36].Piece, "P");
    EXPECT_EQ(game.core.SideToMove, 1);
    EXPECT_TRUE(list.shown.empty());
}

struct PromotionLookupCase {
    const char* name;
    int index;
    int half;
    const char* letter;
};

const PromotionLookupCase PromotionLookupCases[] = {
    {"white's half of record 1", 1, 0, "Q"},
    {"black's half of record 1", 1, 1, "n"},
    {"record 0", 0, 0, ""},
    {"past the last record", 2, 0, ""},
    {"negative record", -1, 0, ""},
    {"far past the end", 40000, 1, ""},
    {"half 2 does not exist", 1, 2, ""},
    {"negative half", 1, -1, ""},
};

TEST(RecordedPromotion, ReadsWithinBoundsOnly) {
    RecordingView view;
    GameCore core(view);
    MoveHistory history(core, view);
    MoveRecord r;
    r.Half[0].Promotion = "Q";
    r.Half[1].Promotion = "n";
    history.replace({MoveRecord{}, r});
    for (const auto& row : PromotionLookupCases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(history.recordedPromotion(row.index, row.half), row.letter);
    }
}

TEST(StorePromotion, WritesIntoTheLastRecordOnly) {
    RecordingView view;
    GameCore core(view);
    MoveHistory history(core, view);
    history.replace({MoveRecord{}, MoveRecord{}, MoveRecord{}});
    history.storePromotion(1, "q");
    EXPECT_EQ(history.records()[2].Half[1].Promotion, "q");
    EXPECT_EQ(history.records()[2].Half[0].Promotion, "");
    EXPECT_EQ(history.records()[1].Half[1].Promotion, "");
}

TEST(MoveHistory, ResetAndReplaceAlwaysKeepRecordZero) {
    RecordingView view;
    GameCore core(view);
    MoveHistory history(core, view);
    EXPECT_EQ(history.lastIndex(), 0);
    history.replace({});
    EXPECT_EQ(history.lastIndex(), 0);
    history.replace({MoveRecord{}, MoveRecord{}});
    EXPECT_EQ(history.lastIndex(), 1);
    history.reset();
    EXPECT_EQ(history.lastIndex(), 0);
    history.DrawMoveList();
    EXPECT_TRUE(view.lines().empty());
}

}  // namespace
}  // namespace varnel::testing
