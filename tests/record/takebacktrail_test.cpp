// Take back going on from the trail the last replay left: the board, the record, the list, the
// changed-flag and the reports are those of the replay from the start that Take back stands for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/moveinput.h"
#include "gamestate.h"
#include "record/replay.h"
#include "recordfixture.h"

namespace varnel::testing {
namespace {

// Knights out and back, as long as asked: every half-move is legal.
std::vector<Drag> knights(int halves) {
    static const Drag cycle[] = {{"g1", "f3"}, {"g8", "f6"}, {"f3", "g1"}, {"f6", "g8"}};
    std::vector<Drag> drags;
    for (int k = 0; k < halves; ++k) {
        drags.push_back(cycle[k % 4]);
    }
    return drags;
}

std::vector<Drag> join(std::vector<Drag> a, const std::vector<Drag>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<Drag> CastlingAndEnPassant = {
    {"e2", "e4"}, {"a7", "a6"}, {"e4", "e5"}, {"d7", "d5"}, {"e5", "d6"},
    {"e7", "d6"}, {"g1", "f3"}, {"b8", "c6"}, {"f1", "c4"}, {"g8", "f6"},
    {"e1", "g1"}, {"f8", "e7"}, {"d2", "d3"}, {"e8", "g8"}};
const std::vector<Drag> BothPromote = {{"a2", "a4"}, {"h7", "h5"}, {"a4", "a5"}, {"h5", "h4"},
                                       {"a5", "a6"}, {"h4", "h3"}, {"a6", "b7"}, {"h3", "g2"},
                                       {"b7", "a8"}, {"g2", "h1"}, {"a8", "b8"}, {"h1", "g1"}};

struct TrailCase {
    const char* name;
    bool flipped;
    std::vector<Drag> replayed;  // played, then replayed from the start as opening a file does
    std::vector<Drag> live;      // played after that
    int takeBacks;
    std::optional<PieceKind> promotionAnswer;  // what the chooser answers
};

const std::vector<TrailCase>& trailCases() {
    static const std::vector<TrailCase> cases = {
        {"White's half after the replay", false, knights(11), {}, 1, std::nullopt},
        {"Black's half after the replay", false, knights(12), {}, 1, std::nullopt},
        {"a live move after the replay", false, knights(12), {{"e2", "e4"}}, 1, std::nullopt},
        {"several live moves, several take backs",
         false,
         knights(8),
         {{"e2", "e4"}, {"e7", "e5"}, {"d2", "d4"}},
         5,
         std::nullopt},
        {"castling and en passant", false, CastlingAndEnPassant, {}, 10, std::nullopt},
        {"promotions to a rook, taken back", false, BothPromote, {}, 6, PieceKind::Rook},
        {"a flipped board", true, knights(9), {{"e7", "e5"}}, 4, std::nullopt},
        {"back to no move at all", false, {{"e2", "e4"}}, {}, 1, std::nullopt},
        {"more take backs than the trail keeps", false, knights(60), {}, 45, std::nullopt},
        // The set-up keeps the SpareCell: the replay then starts from another board.
        {"a move onto the spare cell",
         false,
         join(knights(5), {{"b8", "spare"}}),
         {},
         3,
         std::nullopt},
        {"a move onto the spare cell after the replay",
         false,
         knights(5),
         {{"b8", "spare"}},
         2,
         std::nullopt},
    };
    return cases;
}

// Take back as the replay from the start does it.
void takeBackByReplay(Game& game) {
    if (game.board.position().sideToMove == Side::Black) {
        game.history.removeLastRecord();
    } else {
        game.history.blankLastBlackHalf();
    }
    ReplayGame(game);
}

void setUp(TestGame& t, const TrailCase& row) {
    if (row.flipped) {
        t.turn();
    }
    t.board.promotionAnswers.assign(8, row.promotionAnswer);
    t.playAll(row.replayed);
    ReplayGame(t.game);
    t.playAll(row.live);
}

TEST(TakeBackTrail, LeavesWhatTheReplayFromTheStartLeaves) {
    for (const TrailCase& row : trailCases()) {
        SCOPED_TRACE(row.name);
        TestGame fast;
        TestGame full;
        setUp(fast, row);
        setUp(full, row);
        for (int k = 0; k < row.takeBacks; ++k) {
            SCOPED_TRACE("take back " + std::to_string(k + 1));
            TakeBack(fast.game);
            takeBackByReplay(full.game);
            expectSameGame(fast, full);
            EXPECT_EQ(fast.game.board.dirty(), full.game.board.dirty());
            EXPECT_EQ(fast.errors.reports, full.errors.reports);
        }
        // The same game goes on alike.
        fast.playAll({{fast.position().sideToMove == Side::White ? "b1" : "b8",
                       fast.position().sideToMove == Side::White ? "c3" : "c6"}});
        full.playAll({{full.position().sideToMove == Side::White ? "b1" : "b8",
                       full.position().sideToMove == Side::White ? "c3" : "c6"}});
        expectSameGame(fast, full);
    }
}

TEST(TakeBackTrail, TheLastHalfMoveIsTakenBackWithoutAReplay) {
    TestGame t;
    t.playAll(knights(40));
    ReplayGame(t.game);
    t.playAll({{"e2", "e4"}, {"e7", "e5"}});
    for (int k = 0; k < 10; ++k) {
        TakeBack(t.game);
    }
    EXPECT_EQ(t.game.trail.takenUp, 10);
}

TEST(TakeBackTrail, AReplacedHistoryIsReplayedFromTheStart) {
    // Longer than the trail, which then no longer holds the board before the first move.
    TestGame t;
    t.playAll(knights(40));
    ReplayGame(t.game);
    std::vector<MoveRecord> records = t.game.history.records();
    t.game.history.replace(records);
    TakeBack(t.game);
    EXPECT_EQ(t.game.trail.takenUp, 0);

    TestGame full;
    full.playAll(knights(40));
    takeBackByReplay(full.game);
    expectSameGame(t, full);
}

TEST(TakeBackTrail, HalvesNamingNoCellAreCountedAsAFullReplayCountsThem) {
    TestGame fast;
    TestGame full;
    for (TestGame* t : {&fast, &full}) {
        t->playAll(knights(6));
        std::vector<MoveRecord> records = t->game.history.records();
        records[1].Half[0].FromSquare = 99;  // a damaged file's half
        t->game.history.replace(records);
        ReplayGame(t->game);
        t->playAll({{"e2", "e4"}});
    }
    TakeBack(fast.game);
    takeBackByReplay(full.game);
    EXPECT_EQ(fast.game.trail.takenUp, 1);
    expectSameGame(fast, full);
    EXPECT_EQ(fast.errors.reports, full.errors.reports);
}

}  // namespace
}  // namespace varnel::testing
