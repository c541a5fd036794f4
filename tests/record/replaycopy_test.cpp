/*
 * Checks that a ReplayCopy shows a game as it stood after a chosen number of half-moves, on a
 * board of its own, and leaves the game it reads alone. The expected board comes from a second
 * game played just that far, from another copy, or from the game's own board after loading or
 * ReplayGame. The first three tests run over one shared table of drag lists, the next ones over
 * stored game files and histories edited by hand. The last test covers the counting and numbering
 * of half-moves by itself.
 */
#include "record/replaycopy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamestate.h"
#include "record/gamefile.h"
#include "record/replay.h"
#include "recordfixture.h"

namespace varnel::testing {
namespace {

// One game given as mouse drags. A drag must add exactly one half-move, White's and Black's in
// turn, because the tests use drags.size() as the expected half-move count. Castling is therefore
// the king's drag alone, e1 to g1.
struct GameCase {
    const char* name;
    bool flipped;
    std::vector<Drag> drags;
};

const std::vector<GameCase>& gameCases() {
    // Built on the first call and shared by the tests from then on, so the rows must stay
    // unchanged.
    static const std::vector<GameCase> cases = {
        {"no move", false, {}},
        {"an opening", false, {{"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}, {"b8", "c6"}}},
        {"an opening on a flipped board", true, {{"d2", "d4"}, {"d7", "d5"}, {"c2", "c4"}}},
        {"castling",
         false,
         {{"e2", "e4"},
          {"e7", "e5"},
          {"g1", "f3"},
          {"b8", "c6"},
          {"f1", "c4"},
          {"g8", "f6"},
          {"e1", "g1"}}},
        {"en passant",
         false,
         {{"e2", "e4"}, {"a7", "a6"}, {"e4", "e5"}, {"d7", "d5"}, {"e5", "d6"}}},
        {"a promotion",
         false,
         {{"a2", "a4"},
          {"b7", "b5"},
          {"a4", "b5"},
          {"h7", "h6"},
          {"b5", "b6"},
          {"h6", "h5"},
          {"b6", "a7"},
          {"h5", "h4"},
          {"a7", "b8"}}},
        {"a knight to the spare cell and back", false, {{"e2", "e4"}, {"b8", "spare"}}},
    };
    return cases;
}

std::string dataFile(const std::string& name) {
    return std::string(VARNEL_TEST_DATA_DIR) + "/" + name;
}

// Plays the first count drags of the case on a new game.
void playFirst(TestGame& t, const GameCase& row, std::size_t count) {
    // The board is turned before the first drag, so that whole games and partly played ones of the
    // same row start alike.
    if (row.flipped) {
        t.turn();
    }
    // count must not exceed row.drags.size(), since the index is not checked. A count of 0 leaves
    // the new game as it is.
    for (std::size_t i = 0; i < count; ++i) {
        t.play(row.drags[i]);
    }
}

void expectSamePosition(const GameBoard& actual, const GameBoard& expected) {
    EXPECT_EQ(actual.position(), expected.position());
    for (int i = 0; i < CellIndexCount; ++i) {
        // Indices that name no cell are skipped. The pictures are compared besides the position
        // because they are read from the board separately.
        if (const auto cell = Cell::fromIndex(i)) {
            EXPECT_EQ(actual.picture(*cell).text(), expected.picture(*cell).text())
                << "picture of cell " << i;
        }
    }
    EXPECT_FALSE(actual.hold());
}

TEST(ReplayCopy, ShowsTheGameAfterEachOfItsHalfMoves) {
    for (const GameCase& row : gameCases()) {
        SCOPED_TRACE(row.name);
        TestGame whole;
        playFirst(whole, row, row.drags.size());
        // A drag that was refused would leave fewer half-moves than drags, and k below would no
        // longer match the game, so the test ends here.
        ASSERT_EQ(halfMoveCount(whole.game.history), static_cast<int>(row.drags.size()));
        ReplayCopy copy;
        // Both ends are included: the seven drags of the castling row give eight rounds, from the
        // empty start, k = 0, to the whole game, k = 7. The same copy serves all rounds, so replay
        // must also work on a copy that already shows a position.
        for (std::size_t k = 0; k <= row.drags.size(); ++k) {
            SCOPED_TRACE("after " + std::to_string(k) + " half-moves");
            TestGame played;
            playFirst(played, row, k);
            copy.replay(whole.game, static_cast<int>(k));
            EXPECT_EQ(copy.replayed(), static_cast<int>(k));
            expectSamePosition(copy.board(), played.game.board);
        }
    }
}

TEST(ReplayCopy, OneMoreHalfMoveGoesOnFromWhereTheCopyStands) {
    for (const GameCase& row : gameCases()) {
        SCOPED_TRACE(row.name);
        TestGame whole;
        playFirst(whole, row, row.drags.size());
        ReplayCopy stepped;
        ReplayCopy fresh;
        // Puts the copy at the start of this game before the single steps; replayNext goes on from
        // the half-move the copy has reached.
        stepped.replay(whole.game, 0);
        for (std::size_t k = 1; k <= row.drags.size(); ++k) {
            SCOPED_TRACE("half-move " + std::to_string(k));
            stepped.replayNext(whole.game);
            fresh.replay(whole.game, static_cast<int>(k));
            EXPECT_EQ(stepped.replayed(), static_cast<int>(k));
            expectSamePosition(stepped.board(), fresh.board());
        }
        // Past the last half-move there is nothing more to replay.
        stepped.replayNext(whole.game);
        // For the row without drags the loop above does not run, so this checks that replayNext on
        // a game with no half-moves leaves the count at 0.
        EXPECT_EQ(stepped.replayed(), static_cast<int>(row.drags.size()));
    }
}

TEST(ReplayCopy, LeavesTheGameUntouched) {
    for (const GameCase& row : gameCases()) {
        SCOPED_TRACE(row.name);
        TestGame t;
        playFirst(t, row, row.drags.size());
        // A twin played with the same drags serves as the reference, as t itself is what the copy
        // might alter.
        TestGame before;
        playFirst(before, row, row.drags.size());
        // The traces left by playing the game are wiped first, so that a flag, change or report
        // found at the end can only come from the replays.
        t.game.board.setDirty(false);
        t.board.changes.clear();
        t.errors.reports.clear();
        ReplayCopy copy;
        for (int k = 0; k <= static_cast<int>(row.drags.size()); ++k) {
            copy.replay(t.game, k);
        }
        expectSameBoard(t.game.board, before.game.board);
        expectSameRecords(t.game.history, before.game.history);
        EXPECT_EQ(t.list.lines, before.list.lines);
        EXPECT_FALSE(t.game.board.dirty());
        EXPECT_TRUE(t.board.changes.empty());
        EXPECT_TRUE(t.errors.reports.empty());
    }
}

TEST(ReplayCopy, TheWholeReplayIsTheGameAsOpeningItRebuildsIt) {
    const char* const files[] = {"record-club-game.vrn", "cli-flipped-game.vrn",
                                 "cli-promotion-ready.vrn", "cli-spare-knight.vrn",
                                 "shell-e2e-after-takeback.vrn"};
    for (const char* name : files) {
        SCOPED_TRACE(name);
        TestGame t;
        // A file that fails to load ends the whole test, the remaining files included.
        ASSERT_TRUE(LoadGame(t.game, t.files, dataFile(name)));
        ReplayCopy copy;
        copy.replay(t.game, halfMoveCount(t.game.history));
        EXPECT_EQ(copy.replayed(), halfMoveCount(t.game.history));
        expectSamePosition(copy.board(), t.game.board);
    }
}

TEST(ReplayCopy, HalvesNamingNoCellAreLeftOutAsTheReplayLeavesThemOut) {
    TestGame t;
    t.playAll({{"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}, {"b8", "c6"}});
    // The records are edited in a separate vector and reach the game only through replace. Record
    // 1 is the first full move, with White in Half[0] and Black in Half[1].
    std::vector<MoveRecord> records = t.game.history.records();
    records[1].Half[1].FromSquare = 99;  // e7-e5 names no cell
    t.game.history.replace(records);
    ReplayGame(t.game);
    // Drops what ReplayGame reported about the damaged half, so that the last check sees only
    // reports made by the copy.
    t.errors.reports.clear();

    ReplayCopy copy;
    copy.replay(t.game, halfMoveCount(t.game.history));
    expectSamePosition(copy.board(), t.game.board);
    // Told once, when the game was replayed; the copy tells nobody.
    EXPECT_TRUE(t.errors.reports.empty());
}

TEST(ReplayCopy, StopsWhereTheReplayOfTheGameStops) {
    // A record in the middle whose Black half is empty: the game's replay ends after White's
    // half of it, and so does the copy, however far it is asked to go.
    TestGame t;
    t.playAll({{"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}, {"b8", "c6"}});
    std::vector<MoveRecord> records = t.game.history.records();
    records[1].Half[1] = blackToMove();
    t.game.history.replace(records);
    ReplayGame(t.game);

    ReplayCopy copy;
    // Four half-moves are asked for, but only e2-e4 comes before the blanked half, so replayed()
    // gives 1. Record 2 with g1-f3 and b8-c6 is still in the history and is not reached.
    copy.replay(t.game, 4);
    EXPECT_EQ(copy.replayed(), 1);
    expectSamePosition(copy.board(), t.game.board);
}

TEST(HalfMoves, AreCountedAndNumberedInTheOrderOfTheReplay) {
    struct Row {
        const char* name;
        std::vector<Drag> drags;
        int takeBacks;
        int count;
        // Record number, counted from 1, and half, 0 for White and 1 for Black; empty when no
        // half-move is left.
        std::optional<HalfMoveIndex> last;
    };
    const Row rows[] = {
        {"a new game", {}, 0, 0, std::nullopt},
        {"White's first move", {{"e2", "e4"}}, 0, 1, HalfMoveIndex{1, 0}},
        {"Black's reply", {{"e2", "e4"}, {"e7", "e5"}}, 0, 2, HalfMoveIndex{1, 1}},
        {"White's second move",
         {{"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}},
         0,
         3,
         HalfMoveIndex{2, 0}},
        {"Black's reply taken back", {{"e2", "e4"}, {"e7", "e5"}}, 1, 1, HalfMoveIndex{1, 0}},
        {"everything taken back", {{"e2", "e4"}, {"e7", "e5"}}, 2, 0, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestGame t;
        t.playAll(row.drags);
        for (int i = 0; i < row.takeBacks; ++i) {
            TakeBack(t.game);
        }
        EXPECT_EQ(halfMoveCount(t.game.history), row.count);
        EXPECT_EQ(lastHalfMove(t.game.history), row.last);
        // With a count of 0 there is no index to convert. Otherwise the two functions must undo
        // each other: 3 half-moves give {2, 0}, White's half of record 2, and {2, 0} gives 3
        // again.
        if (row.last) {
            EXPECT_EQ(halfMoveAt(row.count), *row.last);
            EXPECT_EQ(halfMovesThrough(*row.last), row.count);
        }
    }
}

}  // namespace
}  // namespace varnel::testing
