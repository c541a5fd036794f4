#include "record/replay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recordfixture.h"

namespace varnel::testing {
namespace {

const std::vector<Drag> Castling = {{"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}, {"b8", "c6"},
                                    {"f1", "c4"}, {"g8", "f6"}, {"e1", "g1"}};
const std::vector<Drag> EnPassant = {
    {"e2", "e4"}, {"a7", "a6"}, {"e4", "e5"}, {"d7", "d5"}, {"e5", "d6"}};
// Ends with Black's b2xa1, promoting.
const std::vector<Drag> BlackPromotes = {{"h2", "h3"}, {"a7", "a5"}, {"h3", "h4"}, {"a5", "a4"},
                                         {"h4", "h5"}, {"a4", "a3"}, {"h5", "h6"}, {"a3", "b2"},
                                         {"h6", "g7"}, {"b2", "a1"}};
// Ends with White's a7xb8, promoting.
const std::vector<Drag> WhitePromotes = {{"a2", "a4"}, {"b7", "b5"}, {"a4", "b5"},
                                         {"h7", "h6"}, {"b5", "b6"}, {"h6", "h5"},
                                         {"b6", "a7"}, {"h5", "h4"}, {"a7", "b8"}};

struct TakeBackCase {
    const char* name;
    bool flipped;
    std::vector<Drag> drags;
    int takeBacks;
    std::size_t remaining;  // the drags still on the board afterwards
    std::int16_t dirty;
    bool switchShown;
};

const std::vector<TakeBackCase>& takeBackCases() {
    static const std::vector<TakeBackCase> cases = {
        {"no move on the board", false, {}, 1, 0, FalseValue, true},
        {"no move on a flipped board counts as changed", true, {}, 1, 0, TrueValue, true},
        {"white's first move", false, {{"e2", "e4"}}, 1, 0, FalseValue, true},
        {"white's first move on a flipped board", true, {{"e2", "e4"}}, 1, 0, TrueValue, true},
        {"black's reply", false, {{"e2", "e4"}, {"e7", "e5"}}, 1, 1, TrueValue, false},
        {"two in a row", false, {{"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}}, 2, 1, TrueValue, false},
        {"every move one by one",
         false,
         {{"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}},
         3,
         0,
         FalseValue,
         true},
        {"more take backs than moves", false, {{"e2", "e4"}}, 3, 0, FalseValue, true},
        {"a capture brings the taken piece back",
         false,
         {{"e2", "e4"}, {"d7", "d5"}, {"e4", "d5"}},
         1,
         2,
         TrueValue,
         false},
        {"castling brings the rook back", false, Castling, 1, 6, TrueValue, false},
        {"en passant brings the taken pawn back", false, EnPassant, 1, 4, TrueValue, false},
        {"flipped game, black's reply",
         true,
         {{"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}},
         2,
         1,
         TrueValue,
         false},
    };
    return cases;
}

TEST(TakeBack, RemovesExactlyTheLastHalfMoves) {
    for (const auto& row : takeBackCases()) {
        SCOPED_TRACE(row.name);
        TestGame t;
        if (row.flipped) {
            t.turn();
        }
        t.playAll(row.drags);
        t.files.title = "Club game";
        t.game.GamePath = "club.vrn";
        for (int k = 0; k < row.takeBacks; ++k) {
            TakeBack(t.game);
        }

        TestGame expected;
        if (row.flipped) {
            expected.turn();
        }
        expected.playAll(std::vector<Drag>(row.drags.begin(),
                                           row.drags.begin() + static_cast<long>(row.remaining)));

        EXPECT_EQ(t.position(), expected.position());
        EXPECT_EQ(t.game.core.SideToMove, expected.game.core.SideToMove);
        EXPECT_EQ(t.game.history.lastIndex(), expected.game.history.lastIndex());
        EXPECT_EQ(t.board.lines(), expected.board.lines());
        EXPECT_EQ(t.game.core.GameDirty, row.dirty);
        EXPECT_EQ(t.board.switchVisible, row.switchShown);
        EXPECT_EQ(t.game.core.BoardFlipped, row.flipped ? 1 : 0);
        EXPECT_EQ(t.game.core.ReplayMode, FalseValue);
        // Nothing but the moves changes.
        EXPECT_EQ(t.files.title, "Club game");
        EXPECT_EQ(t.game.GamePath, "club.vrn");
        EXPECT_TRUE(t.board.errors.empty());
    }
}

TEST(TakeBack, BlanksBlacksHalfButKeepsItsOtherFields) {
    TestGame t;
    t.playAll({{"e2", "e4"}, {"e7", "e5"}});
    TakeBack(t.game);
    ASSERT_EQ(t.game.history.lastIndex(), 1);
    expectHalf(t.game.history.records()[1].Half[0], half(52, 36, "P", "", "False", "e2-e4"));
    expectHalf(t.game.history.records()[1].Half[1], half(-1, 28, "p", "", "False", ""));
    EXPECT_EQ(t.board.lines(), std::vector<std::string>{" 1. e2-e4, \t"});
    EXPECT_EQ(t.game.core.SideToMove, 1);
}

TEST(TakeBack, ABlackPromotionKeepsItsLetterThroughTheNextBlackMove) {
    TestGame t;
    t.board.promotionAnswers = {3};
    t.playAll(BlackPromotes);
    expectHalf(t.game.history.records()[5].Half[1], half(49, 56, "p", "R", "n", "b2-a1"));

    TakeBack(t.game);
    EXPECT_EQ(t.game.core.Cells[49].Piece, "p");
    EXPECT_EQ(t.game.core.Cells[56].Piece, "R");
    expectHalf(t.game.history.records()[5].Half[1], half(-1, 56, "p", "R", "n", ""));

    ASSERT_TRUE(t.play({"b8", "c6"}));
    expectHalf(t.game.history.records()[5].Half[1], half(1, 18, "n", "", "n", "b8-c6"));
}

TEST(TakeBack, EndsAHoldSoTheTimeOutCannotDisturbTheRebuiltBoard) {
    TestGame t;
    t.playAll({{"e2", "e4"}, {"e7", "e5"}});
    // Lifted and released off the board: the piece is in the hand.
    glbMouseDown(t.game.core, static_cast<std::int16_t>(cellOfSquareName("g1", 0)));
    TakeBack(t.game);
    const std::string rebuilt = t.position();
    DragTimeout(t.game.core);
    EXPECT_EQ(t.position(), rebuilt);
    EXPECT_EQ(t.game.core.Cells[62].Piece, "N");
}

struct ReplayCase {
    const char* name;
    bool flipped;
    std::vector<Drag> drags;
    std::vector<int> promotionAnswers;
};

const std::vector<ReplayCase>& replayCases() {
    static const std::vector<ReplayCase> cases = {
        {"no moves", false, {}, {}},
        {"black to move", false, {{"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}}, {}},
        {"white to move", false, {{"e2", "e4"}, {"e7", "e5"}}, {}},
        {"castling", false, Castling, {}},
        {"en passant", false, EnPassant, {}},
        {"white promotes to a rook", false, WhitePromotes, {1}},
        {"black promotes to a knight", false, BlackPromotes, {3}},
        {"flipped board", true, {{"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}}, {}},
        {"flipped board, white promotes to a bishop", true, WhitePromotes, {2}},
    };
    return cases;
}

TEST(ReplayGame, RebuildsThePositionWithoutAskingOrRecording) {
    for (const auto& row : replayCases()) {
        SCOPED_TRACE(row.name);
        TestGame t;
        if (row.flipped) {
            t.turn();
        }
        t.board.promotionAnswers = row.promotionAnswers;
        t.playAll(row.drags);
        const std::string before = t.position();
        const auto lines = t.board.lines();
        const int last = t.game.history.lastIndex();
        const std::int16_t side = t.game.core.SideToMove;

        t.board.clearCalls();
        ReplayGame(t.game);

        EXPECT_EQ(t.position(), before);
        EXPECT_EQ(t.game.core.SideToMove, side);
        EXPECT_EQ(t.game.history.lastIndex(), last);
        EXPECT_EQ(t.board.lines(), lines);
        EXPECT_EQ(t.game.core.BoardFlipped, row.flipped ? 1 : 0);
        EXPECT_EQ(t.board.fileLabel, row.flipped ? FlippedFileLabel : NormalFileLabel);
        EXPECT_EQ(t.game.core.ReplayMode, FalseValue);
        EXPECT_EQ(t.board.switchVisible, row.drags.empty());
        EXPECT_EQ(t.game.core.GameDirty,
                  row.drags.empty() && !row.flipped ? FalseValue : TrueValue);
        // No drag is begun and no chooser opens while moves are re-applied.
        EXPECT_TRUE(t.board.callsStartingWith("beginDrag").empty());
        EXPECT_TRUE(t.board.callsStartingWith("choosePromotion").empty());
    }
}

TEST(ReplayGame, APieceOnTheSpareCellStaysThroughTheReplay) {
    TestGame t;
    t.playAll({{"e2", "e4"}, {"b8", "spare"}});
    ReplayGame(t.game);
    // The set-up leaves the SpareCell alone, so the recorded drop of the knight onto it finds
    // a piece of its own side there and is refused: the knight is on b8 and on the SpareCell.
    EXPECT_EQ(t.game.core.Cells[SpareCell].Piece, "n");
    EXPECT_EQ(t.game.core.Cells[1].Piece, "n");
    EXPECT_EQ(t.game.core.SideToMove, 1);
    EXPECT_EQ(t.board.lines(), std::vector<std::string>{" 1. e2-e4, \tb8-b8"});
}

// A damaged or hand-made file can hold halves that cannot be played. Record 1 holds one of
// them and record 2 a sound e2-e4, which must still be played after it.
struct DamagedCase {
    const char* name;
    std::int16_t from;
    std::int16_t to;
};

const DamagedCase DamagedCases[] = {
    {"a move the rules refuse", 52, 28},          {"an empty origin", 40, 32},
    {"a black piece in white's half", 12, 28},    {"an empty SpareCell as origin", 65, 36},
    {"origin past the last cell", 100, 36},       {"negative origin", -7, 36},
    {"target past the last cell", 52, 200},       {"negative target", 52, -1},
    {"the HoldCell as target", 52, 64},           {"16-bit extremes", 32767, -32768},
    {"the other 16-bit extremes", -32768, 32767},
};

TEST(ReplayGame, GoesOnPastHalvesThatCannotBePlayed) {
    for (const auto& row : DamagedCases) {
        SCOPED_TRACE(row.name);
        TestGame t;
        MoveRecord damaged;
        damaged.Half[0] = half(row.from, row.to, "P", "", "False", "x1-y2");
        damaged.Half[1] = blackToMove();
        MoveRecord sound;
        sound.Half[0] = half(52, 36, "P", "", "False", "e2-e4");
        sound.Half[1] = blackToMove();
        t.game.history.replace({MoveRecord{}, damaged, sound});
        const auto records = t.game.history.records();

        ReplayGame(t.game);

        EXPECT_EQ(t.game.core.ReplayMode, FalseValue);
        EXPECT_EQ(t.game.core.Cells[36].Piece, "P");
        EXPECT_EQ(t.game.core.Cells[52].Piece, "");
        EXPECT_EQ(t.game.core.SideToMove, 1);
        EXPECT_EQ(t.board.lines(), (std::vector<std::string>{" 1. x1-y2, \t", " 2. e2-e4, \t"}));
        EXPECT_FALSE(t.board.switchVisible);
        ASSERT_EQ(t.game.history.records().size(), records.size());
        for (std::size_t n = 0; n < records.size(); ++n) {
            expectHalf(t.game.history.records()[n].Half[0], records[n].Half[0]);
            expectHalf(t.game.history.records()[n].Half[1], records[n].Half[1]);
        }
    }
}

TEST(ReplayGame, HalvesNamingNoCellAreLeftOutWithOneReport) {
    struct Row {
        const char* name;
        int damagedRecords;
        std::int16_t from;
        std::int16_t to;
        std::vector<std::string> errors;
    };
    const std::string leftOut =
        "Recorded half-moves naming a cell outside the board were left out: ";
    const Row rows[] = {
        // Each damaged record leaves White's half and the Black half after it out (White's
        // refusal keeps White to move, so the empty Black half is reached too).
        {"one record", 1, 100, 36, {leftOut + "2/ReplayGame"}},
        {"a thousand records", 1000, -5, 36, {leftOut + "2000/ReplayGame"}},
        {"the HoldCell", 3, 52, 64, {leftOut + "6/ReplayGame"}},
        {"cells that exist: refused without a report", 3, 52, 28, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestGame t;
        std::vector<MoveRecord> records{MoveRecord{}};
        for (int k = 0; k < row.damagedRecords; ++k) {
            MoveRecord damaged;
            damaged.Half[0] = half(row.from, row.to, "P", "", "False", "x1-y2");
            // In-board cells reach the core, which refuses them silently; a Black half that
            // holds no move is no cell either once White's refusal keeps White to move.
            damaged.Half[1] =
                row.errors.empty() ? half(12, 36, "p", "", "False", "e7-e4") : blackToMove();
            records.push_back(damaged);
        }
        t.game.history.replace(records);
        ReplayGame(t.game);
        EXPECT_EQ(t.board.errors, row.errors);
        EXPECT_EQ(t.game.core.Cells[52].Piece, "P");
        EXPECT_EQ(t.game.core.SideToMove, 0);
        EXPECT_EQ(t.game.core.ReplayMode, FalseValue);
    }
}

TEST(ReplayGame, HidesTheSwitchWhenNoRecordedMoveCouldBePlayed) {
    TestGame t;
    MoveRecord r;
    r.Half[0] = half(40, 32, "P", "", "False", "a4-a5");
    r.Half[1] = blackToMove();
    t.game.history.replace({MoveRecord{}, r});
    ReplayGame(t.game);
    EXPECT_FALSE(t.board.switchVisible);
}

}  // namespace
}  // namespace varnel::testing
