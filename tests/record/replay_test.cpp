#include "record/replay.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "core/moveinput.h"
#include "core/types.h"
#include "gamestate.h"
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
    bool dirty;
    bool switchOffered;
};

const std::vector<TakeBackCase>& takeBackCases() {
    static const std::vector<TakeBackCase> cases = {
        {"no move on the board", false, {}, 1, 0, false, true},
        {"no move on a flipped board counts as changed", true, {}, 1, 0, true, true},
        {"white's first move", false, {{"e2", "e4"}}, 1, 0, false, true},
        {"white's first move on a flipped board", true, {{"e2", "e4"}}, 1, 0, true, true},
        {"black's reply", false, {{"e2", "e4"}, {"e7", "e5"}}, 1, 1, true, false},
        {"two in a row", false, {{"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}}, 2, 1, true, false},
        {"every move one by one",
         false,
         {{"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}},
         3,
         0,
         false,
         true},
        {"more take backs than moves", false, {{"e2", "e4"}}, 3, 0, false, true},
        {"a capture brings the taken piece back",
         false,
         {{"e2", "e4"}, {"d7", "d5"}, {"e4", "d5"}},
         1,
         2,
         true,
         false},
        {"castling brings the rook back", false, Castling, 1, 6, true, false},
        {"en passant brings the taken pawn back", false, EnPassant, 1, 4, true, false},
        {"flipped game, black's reply",
         true,
         {{"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}},
         2,
         1,
         true,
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
        t.game.title = "Club game";
        t.game.GamePath = "club.vrn";
        for (int k = 0; k < row.takeBacks; ++k) {
            TakeBack(t.game);
        }

        // The game as if the moves taken back had never been made: the en-passant record is
        // rebuilt by the replay, not kept from the moves taken back.
        TestGame expected;
        if (row.flipped) {
            expected.turn();
        }
        expected.playAll(std::vector<Drag>(row.drags.begin(),
                                           row.drags.begin() + static_cast<long>(row.remaining)));

        expectSameBoard(t.game.board, expected.game.board);
        EXPECT_EQ(t.game.history.lastIndex(), expected.game.history.lastIndex());
        EXPECT_EQ(t.list.lines, expected.list.lines);
        EXPECT_EQ(t.game.board.dirty(), row.dirty);
        EXPECT_EQ(t.game.board.switchOffered(), row.switchOffered);
        EXPECT_EQ(t.position().orientation.isFlipped(), row.flipped);
        // Nothing but the moves changes.
        EXPECT_EQ(t.game.title, "Club game");
        EXPECT_EQ(t.game.GamePath, "club.vrn");
        EXPECT_TRUE(t.errors.reports.empty());
    }
}

TEST(TakeBack, BlanksBlacksHalfButKeepsItsOtherFields) {
    TestGame t;
    t.playAll({{"e2", "e4"}, {"e7", "e5"}});
    TakeBack(t.game);
    ASSERT_EQ(t.game.history.lastIndex(), 1);
    expectHalf(t.game.history.records()[1].Half[0], half(52, 36, "P", "", "False", "e2-e4"));
    expectHalf(t.game.history.records()[1].Half[1], half(-1, 28, "p", "", "False", ""));
    EXPECT_EQ(t.list.lines, std::vector<std::string>{" 1. e2-e4, \t"});
    EXPECT_EQ(t.position().sideToMove, Side::Black);
}

TEST(TakeBack, ABlackPromotionKeepsItsLetterThroughTheNextBlackMove) {
    TestGame t;
    t.board.promotionAnswers = {PieceKind::Knight};
    t.playAll(BlackPromotes);
    expectHalf(t.game.history.records()[5].Half[1], half(49, 56, "p", "R", "n", "b2-a1"));

    TakeBack(t.game);
    EXPECT_EQ(t.position()[Cell::square(49)], Piece::fromText("p"));
    EXPECT_EQ(t.position()[Cell::square(56)], Piece::fromText("R"));
    expectHalf(t.game.history.records()[5].Half[1], half(-1, 56, "p", "R", "n", ""));

    ASSERT_TRUE(t.play({"b8", "c6"}));
    expectHalf(t.game.history.records()[5].Half[1], half(1, 18, "n", "", "n", "b8-c6"));
}

TEST(TakeBack, EndsAHoldSoTheTimeOutCannotDisturbTheRebuiltBoard) {
    TestGame t;
    t.playAll({{"e2", "e4"}, {"e7", "e5"}});
    // Lifted and released off the board: the piece is in the hand.
    glbMouseDown(t.game.board, cellNamed("g1", Orientation::normal()).index());
    ASSERT_TRUE(t.game.board.hold());
    TakeBack(t.game);
    EXPECT_FALSE(t.game.board.hold());
    const Position rebuilt = t.position();
    DragTimeout(t.game.board);
    EXPECT_EQ(t.position(), rebuilt);
    EXPECT_EQ(t.position()[Cell::square(62)], Piece::fromText("N"));
    EXPECT_TRUE(t.errors.reports.empty());
}

struct ReplayCase {
    const char* name;
    bool flipped;
    std::vector<Drag> drags;
    std::vector<std::optional<PieceKind>> promotionAnswers;
};

const std::vector<ReplayCase>& replayCases() {
    static const std::vector<ReplayCase> cases = {
        {"no moves", false, {}, {}},
        {"black to move", false, {{"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}}, {}},
        {"white to move", false, {{"e2", "e4"}, {"e7", "e5"}}, {}},
        {"castling", false, Castling, {}},
        {"en passant", false, EnPassant, {}},
        {"white promotes to a rook", false, WhitePromotes, {PieceKind::Rook}},
        {"black promotes to a knight", false, BlackPromotes, {PieceKind::Knight}},
        {"flipped board", true, {{"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}}, {}},
        {"flipped board, white promotes to a bishop", true, WhitePromotes, {PieceKind::Bishop}},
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
        TestGame before;
        if (row.flipped) {
            before.turn();
        }
        before.board.promotionAnswers = row.promotionAnswers;
        before.playAll(row.drags);
        const std::size_t questions = t.board.promotionQuestions.size();
        t.board.changes.clear();

        ReplayGame(t.game);

        // The same game, as the live moves left it: records, list and the whole position.
        expectSameGame(t, before);
        EXPECT_EQ(t.position().orientation.isFlipped(), row.flipped);
        EXPECT_EQ(t.position().turned, row.flipped);
        EXPECT_EQ(t.game.board.switchOffered(), row.drags.empty());
        EXPECT_EQ(t.game.board.dirty(), !row.drags.empty() || row.flipped);
        // No chooser opens while moves are re-applied, and the window is told once.
        EXPECT_EQ(t.board.promotionQuestions.size(), questions);
        EXPECT_EQ(t.board.changes.size(), 1u);
        EXPECT_TRUE(t.errors.reports.empty());
    }
}

TEST(ReplayGame, APromotionBecomesWhatTheRecordSays) {
    // The text stored for White's a7xb8, whatever the chooser gave when it was played: a stored
    // game is rebuilt as written, a piece that is no choice of White's and a stranger included.
    for (const std::string text : {"Q", "N", "q", "X"}) {
        SCOPED_TRACE(text);
        TestGame t;
        t.board.promotionAnswers = {PieceKind::Rook};
        t.playAll(WhitePromotes);
        auto records = t.game.history.records();
        ASSERT_EQ(records[5].Half[0].Promotion, "R");
        records[5].Half[0].Promotion = text;
        t.game.history.replace(records);
        const std::size_t questions = t.board.promotionQuestions.size();

        ReplayGame(t.game);

        EXPECT_EQ(t.position()[cellNamed("b8", Orientation::normal())], Piece::fromText(text));
        EXPECT_TRUE(t.position()[cellNamed("a7", Orientation::normal())].isEmpty());
        EXPECT_EQ(t.position().sideToMove, Side::Black);
        EXPECT_EQ(t.board.promotionQuestions.size(), questions);
        EXPECT_EQ(t.game.history.records()[5].Half[0].Promotion, text);
        EXPECT_TRUE(t.errors.reports.empty());
    }
}

TEST(ReplayGame, APieceOnTheSpareCellStaysThroughTheReplay) {
    TestGame t;
    t.playAll({{"e2", "e4"}, {"b8", "spare"}});
    ReplayGame(t.game);
    // The set-up leaves the SpareCell alone, so the recorded drop of the knight onto it finds
    // a piece of its own side there and is refused: the knight is on b8 and on the SpareCell.
    EXPECT_EQ(t.position().spare, Piece::fromText("n"));
    EXPECT_EQ(t.position()[Cell::square(1)], Piece::fromText("n"));
    EXPECT_EQ(t.position().sideToMove, Side::Black);
    EXPECT_EQ(t.list.lines, std::vector<std::string>{" 1. e2-e4, \tb8-b8"});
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

        EXPECT_EQ(t.position()[Cell::square(36)], Piece::fromText("P"));
        EXPECT_TRUE(t.position()[Cell::square(52)].isEmpty());
        EXPECT_EQ(t.position().sideToMove, Side::Black);
        EXPECT_FALSE(t.game.board.hold());
        EXPECT_EQ(t.list.lines, (std::vector<std::string>{" 1. x1-y2, \t", " 2. e2-e4, \t"}));
        EXPECT_FALSE(t.game.board.switchOffered());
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
        t.board.changes.clear();
        ReplayGame(t.game);
        EXPECT_EQ(t.errors.reports, row.errors);
        EXPECT_EQ(t.position()[Cell::square(52)], Piece::fromText("P"));
        EXPECT_EQ(t.position().sideToMove, Side::White);
        EXPECT_FALSE(t.game.board.hold());
        EXPECT_EQ(t.list.lines.size(), static_cast<std::size_t>(row.damagedRecords));
        EXPECT_EQ(t.board.changes.size(), 1u);
    }
}

TEST(ReplayGame, HidesTheSwitchWhenNoRecordedMoveCouldBePlayed) {
    TestGame t;
    MoveRecord r;
    r.Half[0] = half(40, 32, "P", "", "False", "a4-a5");
    r.Half[1] = blackToMove();
    t.game.history.replace({MoveRecord{}, r});
    ReplayGame(t.game);
    EXPECT_FALSE(t.game.board.switchOffered());
}

// Take backs that leave a two-square advance as the position's last move, and what may be played
// then. The replay rebuilds the en-passant record from the moves that remain, so the capture is
// judged as it would be had the moves taken back never been made.
struct EnPassantAfterTakeBackCase {
    const char* name;
    bool flipped;
    std::vector<Drag> drags;
    int takeBacks;
    std::vector<Drag> then;  // played after the take backs, each accepted
    Drag capture;            // a pawn's diagonal step onto an empty square
    bool accepted;
    std::string takenSquare;  // the pawn beside, which the capture takes when accepted
};

const std::vector<EnPassantAfterTakeBackCase>& enPassantAfterTakeBackCases() {
    // White's pawn reaches e5 and Black answers d7-d5, right beside it.
    const std::vector<Drag> beside = {{"e2", "e4"}, {"a7", "a6"}, {"e4", "e5"}, {"d7", "d5"}};
    const auto with = [&](std::vector<Drag> more) {
        std::vector<Drag> all = beside;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    static const std::vector<EnPassantAfterTakeBackCase> cases = {
        {"a quiet move taken back", false, with({{"h2", "h3"}}), 1, {}, {"e5", "d6"}, true, "d5"},
        {"the capture itself taken back",
         false,
         with({{"e5", "d6"}}),
         1,
         {},
         {"e5", "d6"},
         true,
         "d5"},
        {"a two-square advance taken back, which had ended the right",
         false,
         with({{"h2", "h4"}}),
         1,
         {},
         {"e5", "d6"},
         true,
         "d5"},
        {"two half-moves taken back",
         false,
         with({{"h2", "h3"}, {"h7", "h6"}}),
         2,
         {},
         {"e5", "d6"},
         true,
         "d5"},
        {"black takes after white's advance is back",
         false,
         {{"a2", "a3"}, {"e7", "e5"}, {"a3", "a4"}, {"e5", "e4"}, {"d2", "d4"}, {"h7", "h6"}},
         1,
         {},
         {"e4", "d3"},
         true,
         "d4"},
        {"flipped board", true, with({{"h2", "h3"}}), 1, {}, {"e5", "d6"}, true, "d5"},
        // The record names cells by index alone, so h5 (31) lies beside a4 (32). Of two
        // advances in a row the second ends the right, so a4xb5 is no capture after the take
        // back; the record e2-e4 left would make it one.
        {"no right is left over from the move taken back",
         false,
         {{"a2", "a4"}, {"h7", "h5"}, {"e2", "e4"}},
         1,
         {},
         {"a4", "b5"},
         false,
         "h5"},
        {"one move later the right is gone",
         false,
         with({{"h2", "h3"}, {"h7", "h6"}}),
         1,
         {{"g7", "g6"}},
         {"e5", "d6"},
         false,
         "d5"},
    };
    return cases;
}

TEST(TakeBack, EnPassantIsJudgedOnTheMovesThatRemain) {
    for (const auto& row : enPassantAfterTakeBackCases()) {
        SCOPED_TRACE(row.name);
        TestGame t;
        TestGame fresh;
        if (row.flipped) {
            t.turn();
            fresh.turn();
        }
        t.playAll(row.drags);
        for (int k = 0; k < row.takeBacks; ++k) {
            TakeBack(t.game);
        }
        fresh.playAll(std::vector<Drag>(row.drags.begin(), row.drags.end() - row.takeBacks));
        EXPECT_EQ(t.position(), fresh.position());
        t.playAll(row.then);
        fresh.playAll(row.then);

        const Side mover = t.position().sideToMove;
        const int lastBefore = t.game.history.lastIndex();
        const bool accepted = t.play(row.capture);
        EXPECT_EQ(accepted, row.accepted);
        EXPECT_EQ(fresh.play(row.capture), row.accepted);
        if (accepted != row.accepted) {
            continue;  // what follows would only tell the same fault again
        }

        const Orientation o = t.position().orientation;
        const Piece pawn(mover, PieceKind::Pawn);
        if (row.accepted) {
            EXPECT_EQ(t.position()[cellNamed(row.capture.to, o)], pawn);
            EXPECT_TRUE(t.position()[cellNamed(row.takenSquare, o)].isEmpty());
            // Recorded as a move onto an empty square.
            const HalfMove& h =
                t.game.history.records().back().Half[static_cast<std::size_t>(sideIndex(mover))];
            EXPECT_EQ(h.MoveText, row.capture.from + "-" + row.capture.to);
            EXPECT_EQ(h.TakenPiece, "");
        } else {
            EXPECT_EQ(t.position()[cellNamed(row.capture.from, o)], pawn);
            EXPECT_TRUE(t.position()[cellNamed(row.capture.to, o)].isEmpty());
            EXPECT_FALSE(t.position()[cellNamed(row.takenSquare, o)].isEmpty());
            EXPECT_EQ(t.position().sideToMove, mover);
            EXPECT_EQ(t.game.history.lastIndex(), lastBefore);
        }
        expectSameBoard(t.game.board, fresh.game.board);
        EXPECT_TRUE(t.errors.reports.empty());
    }
}

}  // namespace
}  // namespace varnel::testing
