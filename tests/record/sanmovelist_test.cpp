// The move list in SAN: the history read as chess, with captures, check and mate, promotions and
// castlings, in letters or figurines; the coordinates from the half-move that left chess on;
// kept from one look to the next exactly as a fresh reading gives it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/orientation.h"
#include "record/chessreading.h"
#include "record/play.h"
#include "record/replay.h"
#include "record/sanmovelist.h"
#include "recordfixture.h"

namespace varnel {
namespace {

using testing::TestGame;

Cell cellOf(const std::string& name, Orientation orientation) {
    return name == "65" ? Cell::spare() : *cellOfSquareName(name, orientation);
}

// "e2e4", "g7h8n" (a promotion), "b865" (onto the spare cell); by the move rules alone.
void playRules(Game& game, const std::vector<std::string>& moves) {
    const Orientation o = game.board.position().orientation;
    for (const std::string& m : moves) {
        std::optional<PieceKind> promotion;
        if (m.size() == 5) {
            promotion = m[4] == 'n' ? PieceKind::Knight : PieceKind::Queen;
        }
        ASSERT_TRUE(
            play(game, cellOf(m.substr(0, 2), o), cellOf(m.substr(2, 2), o), promotion).accepted())
            << m;
    }
}

std::vector<std::string> sanLines(const Game& game, MoveNotation notation) {
    SanMoveList list;
    ChessReader chess;
    return list.lines(game.history, game.board.position().orientation, chess, notation);
}

struct SanCase {
    const char* name;
    std::vector<std::string> moves;
    std::vector<std::string> lines;
};

const SanCase SanCases[] = {
    {"a capture and a check",
     {"e2e4", "d7d5", "e4d5", "d8d5", "b1c3", "d5e5"},
     {" 1. e4, \td5", " 2. exd5, \tQxd5", " 3. Nc3, \tQe5+"}},
    {"mate",
     {"e2e4", "e7e5", "f1c4", "b8c6", "d1h5", "g8f6", "h5f7"},
     {" 1. e4, \te5", " 2. Bc4, \tNc6", " 3. Qh5, \tNf6", " 4. Qxf7#, \t"}},
    {"castling both ways",
     {"e2e4", "d7d5", "g1f3", "d8d6", "f1e2", "c8d7", "e1g1", "b8c6", "d2d3", "e8c8"},
     {" 1. e4, \td5", " 2. Nf3, \tQd6", " 3. Be2, \tBd7", " 4. O-O, \tNc6", " 5. d3, \tO-O-O"}},
    {"a promotion that takes",
     {"h2h4", "g7g5", "h4g5", "h7h6", "g5h6", "f8g7", "h6g7", "g8f6", "g7h8n"},
     {" 1. h4, \tg5", " 2. hxg5, \th6", " 3. gxh6, \tBg7", " 4. hxg7, \tNf6", " 5. gxh8=N, \t"}},
    {"en passant",
     {"e2e4", "a7a6", "e4e5", "d7d5", "e5d6"},
     {" 1. e4, \ta6", " 2. e5, \td5", " 3. exd6, \t"}},
    {"two knights that reach one square",
     {"g1f3", "a7a6", "b1c3", "a6a5", "c3e4", "a5a4", "f3g5"},
     {" 1. Nf3, \ta6", " 2. Nc3, \ta5", " 3. Ne4, \ta4", " 4. Nfg5, \t"}},
    {"the departure and after it",
     {"e2e4", "f7f5", "d1h5", "a7a6", "h5e8", "a6a5"},
     {" 1. e4, \tf5", " 2. Qh5+, \ta7-a6", " 3. h5-e8, \ta6-a5"}},
    {"a move onto the spare cell", {"e2e4", "b865"}, {" 1. e4, \tb8-b8"}},
};

TEST(SanMoveListTest, theLinesAreTheHistoryReadAsChess) {
    for (const SanCase& row : SanCases) {
        SCOPED_TRACE(row.name);
        TestGame t;
        playRules(t.game, row.moves);
        EXPECT_EQ(sanLines(t.game, MoveNotation::San), row.lines);
        // In coordinates, the history's own lines.
        EXPECT_EQ(sanLines(t.game, MoveNotation::Coordinates), t.game.history.lines());
    }
}

TEST(SanMoveListTest, aFlippedGameReadsTheSame) {
    TestGame t;
    t.turn();
    playRules(t.game, {"e2e4", "d7d5", "e4d5", "d8d5", "b1c3", "d5e5"});
    EXPECT_EQ(sanLines(t.game, MoveNotation::San),
              (std::vector<std::string>{" 1. e4, \td5", " 2. exd5, \tQxd5", " 3. Nc3, \tQe5+"}));
}

TEST(SanMoveListTest, figurinesStandForThePieceLetters) {
    TestGame t;
    playRules(t.game, {"h2h4", "g7g5", "h4g5", "h7h6", "g5h6", "f8g7", "h6g7", "g8f6", "g7h8n"});
    const std::vector<std::string> lines = sanLines(t.game, MoveNotation::FigurineSan);
    ASSERT_EQ(lines.size(), 5U);
    EXPECT_EQ(lines[1], " 2. hxg5, \th6");
    EXPECT_EQ(lines[2], " 3. gxh6, \t\u2657g7");
    EXPECT_EQ(lines[3], " 4. hxg7, \t\u2658f6");
    EXPECT_EQ(lines[4], " 5. gxh8=\u2658, \t");
    EXPECT_EQ(figurineSan("O-O-O+"), "O-O-O+");
    EXPECT_EQ(figurineSan("Kxe2"), "\u2654xe2");
}

TEST(SanMoveListTest, keptFromLookToLookItIsWhatAFreshReadingGives) {
    // Moves, take backs and a departure, each looked at with the kept list and a fresh one; a
    // game longer than the list's checkpoints, so that a take back starts from one.
    TestGame t;
    SanMoveList kept;
    ChessReader chess;
    const Orientation o = t.position().orientation;
    const auto compare = [&] {
        SanMoveList fresh;
        ChessReader freshChess;
        for (int n = 1; n <= t.game.history.lastIndex(); ++n) {
            ASSERT_EQ(kept.line(t.game.history, o, chess, n, MoveNotation::San),
                      fresh.line(t.game.history, o, freshChess, n, MoveNotation::San))
                << "line " << n;
        }
    };
    // Knights out and back: 80 chess half-moves.
    const std::vector<std::string> dance = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; i < 20; ++i) {
        playRules(t.game, dance);
        // Looking at the last line only, as the list does after a move.
        kept.line(t.game.history, o, chess, t.game.history.lastIndex(), MoveNotation::San);
    }
    compare();
    for (int i = 0; i < 3; ++i) {
        TakeBack(t.game);
        compare();
    }
    // 39. Nf3 stands, Black to move: the knight onto the spare cell leaves chess.
    playRules(t.game, {"b865"});
    compare();
    EXPECT_EQ(kept.line(t.game.history, o, chess, 39, MoveNotation::San), " 39. Nf3, \tb8-b8");
    TakeBack(t.game);
    playRules(t.game, {"g7g6"});
    compare();
    EXPECT_EQ(kept.line(t.game.history, o, chess, 39, MoveNotation::San), " 39. Nf3, \tg6");
}

}  // namespace
}  // namespace varnel
