// A live move held to chess: refused with the player's reason before the move rules see it, or
// played by them; never held once the game has left chess; the move rules' own play untouched.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "chessrefusals.h"
#include "core/orientation.h"
#include "record/chessreading.h"
#include "record/play.h"
#include "recordfixture.h"

namespace varnel {
namespace {

using testing::chessRefusalCases;
using testing::TestGame;

Cell cellOf(const std::string& name, Orientation orientation) {
    return name == "65" ? Cell::spare() : *cellOfSquareName(name, orientation);
}

// Plays the coordinate pairs by the move rules alone; each must be accepted.
void playRules(Game& game, const std::vector<std::string>& moves) {
    const Orientation o = game.board.position().orientation;
    for (const std::string& m : moves) {
        ASSERT_TRUE(play(game, cellOf(m.substr(0, 2), o), cellOf(m.substr(2, 2), o), std::nullopt)
                        .accepted())
            << m;
    }
}

TEST(ChessRefusalTest, aMoveChessDoesNotAllowNeverReachesTheMoveRules) {
    for (const bool flipped : {false, true}) {
        for (const auto& row : chessRefusalCases()) {
            SCOPED_TRACE(std::string(row.name) + (flipped ? ", flipped" : ""));
            if (flipped && std::string(row.to) == "65") {
                continue;  // the move rules take b8 there by its place on the screen alone
            }
            TestGame t;
            if (flipped) {
                t.turn();
            }
            playRules(t.game, row.moves);
            const Orientation o = t.position().orientation;
            const Position before = t.position();
            const auto records = t.game.history.records();
            ChessReader chess;
            const MoveOutcome held =
                play(t.game, cellOf(row.from, o), cellOf(row.to, o), std::nullopt, &chess);
            if (std::string(row.reason).empty()) {
                EXPECT_TRUE(held.accepted());
                EXPECT_TRUE(held.chessProblem.empty());
                EXPECT_FALSE(chess.read(t.game.history, o).departure);
                continue;
            }
            EXPECT_EQ(held.verdict, MoveVerdict::NotChess);
            EXPECT_EQ(held.chessProblem, row.reason);
            // Nothing changed: the piece is back, the turn and the history as they were.
            EXPECT_EQ(t.position(), before);
            EXPECT_FALSE(t.game.board.hold());
            EXPECT_EQ(t.game.history.records(), records);

            // Left to the move rules, the same move is played, and the game leaves chess.
            const MoveOutcome free =
                play(t.game, cellOf(row.from, o), cellOf(row.to, o), std::nullopt, nullptr);
            EXPECT_TRUE(free.accepted());
            EXPECT_TRUE(chess.read(t.game.history, o).departure.has_value());
        }
    }
}

TEST(ChessRefusalTest, onceTheGameHasLeftChessTheMoveRulesAloneJudge) {
    TestGame t;
    // 2... a6 leaves the king in check: no chess position stands after it.
    playRules(t.game, {"e2e4", "f7f5", "d1h5", "a7a6"});
    ChessReader chess;
    const Orientation o = t.position().orientation;
    ASSERT_TRUE(chess.read(t.game.history, o).departure.has_value());
    // The queen takes the king, which chess never allows; the move rules do.
    const MoveOutcome taken = play(t.game, cellOf("h5", o), cellOf("e8", o), std::nullopt, &chess);
    EXPECT_TRUE(taken.accepted());
    EXPECT_TRUE(taken.chessProblem.empty());
    // A drop the move rules refuse is refused by them, not by chess.
    const MoveOutcome refused =
        play(t.game, cellOf("a6", o), cellOf("a4", o), std::nullopt, &chess);
    EXPECT_EQ(refused.verdict, MoveVerdict::Refused);
}

TEST(ChessRefusalTest, aPieceFromTheSpareCellIsNotSetDownIntoAChessGame) {
    TestGame t;
    // A knight left on the spare cell by an earlier game stays there through New.
    playRules(t.game, {"e2e4", "b865"});
    t.files.saveAnswers.push_back(SaveAnswer::No);
    t.commands.New();
    ASSERT_EQ(t.game.history.lastIndex(), 0);
    ASSERT_EQ(t.position()[Cell::spare()].text(), "n");
    ChessReader chess;
    const Orientation o = t.position().orientation;
    const MoveOutcome held = play(t.game, Cell::spare(), cellOf("e4", o), std::nullopt, &chess);
    EXPECT_EQ(held.verdict, MoveVerdict::NotChess);
    EXPECT_EQ(held.chessProblem, "A piece from the spare square is set down outside chess.");
    EXPECT_EQ(t.position()[Cell::spare()].text(), "n");
    EXPECT_TRUE(t.position()[cellOf("e4", o)].isEmpty());
    // Left to the move rules it lands, unrecorded.
    const MoveOutcome free = play(t.game, Cell::spare(), cellOf("e4", o), std::nullopt, nullptr);
    EXPECT_EQ(free.verdict, MoveVerdict::NoMove);
    EXPECT_EQ(t.position()[cellOf("e4", o)].text(), "n");
}

TEST(ChessRefusalTest, anUnderPromotionIsChessAsTheQueenIs) {
    TestGame t;
    playRules(t.game, {"h2h4", "g7g5", "h4g5", "h7h6", "g5h6", "f8g7", "h6g7", "g8f6"});
    ChessReader chess;
    const Orientation o = t.position().orientation;
    const MoveOutcome promoted =
        play(t.game, cellOf("g7", o), cellOf("h8", o), PieceKind::Knight, &chess);
    EXPECT_TRUE(promoted.accepted()) << promoted.chessProblem;
    EXPECT_EQ(t.position()[cellOf("h8", o)].text(), "N");
    EXPECT_FALSE(chess.read(t.game.history, o).departure);
}

}  // namespace
}  // namespace varnel
