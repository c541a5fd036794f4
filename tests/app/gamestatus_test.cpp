#include "app/gamestatus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/moveinput.h"
#include "record/replay.h"
#include "recordfixture.h"
#include "sangame.h"

namespace varnel::testing {
namespace {

struct StatusRow {
    const char* name;
    std::vector<std::string> moves;
    const char* status;
};

TEST(GameStatus, saysWhoseMoveAndCheckMateOrStalemate) {
    const StatusRow rows[] = {
        {"a new game", {}, "White to move."},
        {"after a move", {"e4"}, "Black to move."},
        {"check", {"e4", "f6", "Qh5+"}, "Black to move: check."},
        {"White mates", ScholarsMate, "Checkmate: White wins."},
        {"Black mates", {"f3", "e5", "g4", "Qh4#"}, "Checkmate: Black wins."},
        {"stalemate", QuickStalemate, "Stalemate: the game is drawn."},
    };
    for (const StatusRow& row : rows) {
        for (const bool flipped : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (flipped ? ", flipped" : ""));
            TestGame game;
            if (flipped) {
                game.turn();
            }
            playSan(game, row.moves);
            EXPECT_EQ(gameStatusText(game.game), row.status);
        }
    }
}

TEST(GameStatus, aGameThatLeftChessSaysWhereOnceAndForAll) {
    TestGame game;
    game.playAll({{"e2", "e4"}, {"f7", "f5"}, {"d1", "h5"}, {"a7", "a6"}});
    const std::string left =
        "White to move. The game left chess with 2... a7-a6: the king is left in check.";
    EXPECT_EQ(gameStatusText(game.game), left);
    // The move rules let the queen take the king; the line still names where chess ended.
    game.playAll({{"h5", "e8"}});
    EXPECT_EQ(gameStatusText(game.game),
              "Black to move. The game left chess with 2... a7-a6: the king is left in check.");
    // Taken back to the last chess move, the game is chess again.
    TakeBack(game.game);
    TakeBack(game.game);
    EXPECT_EQ(gameStatusText(game.game), "Black to move: check.");
}

TEST(GameStatus, aPieceFromTheSpareCellTakesTheBoardOutOfChess) {
    TestGame game;
    game.playAll({{"e2", "e4"}, {"b8", "spare"}});
    EXPECT_EQ(gameStatusText(game.game),
              "White to move. The game left chess with 1... b8-spare: a move onto the spare cell.");
    // Taken from the spare cell, it lands unrecorded: the history alone would still be chess.
    TakeBack(game.game);
    EXPECT_EQ(gameStatusText(game.game), "Black to move.");
    glbMouseDown(game.game.board, SpareIndex);
    glbDragDrop(game.game.board, cellNamed("e4", game.position().orientation).index());
    EXPECT_EQ(gameStatusText(game.game),
              "Black to move. The board has left chess: it holds what the moves do not.");
}

}  // namespace
}  // namespace varnel::testing

namespace varnel::testing {
namespace {

// The line from the reading kept from move to move says what the line from a full reading says,
// through moves, mates, take backs and a game that leaves chess and comes back.
TEST(GameStatus, theKeptReadingSaysWhatAFullReadingSays) {
    for (const bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "flipped" : "normal");
        TestGame game;
        if (flipped) {
            game.turn();
        }
        ChessReader reader;
        const auto same = [&](const char* when) {
            SCOPED_TRACE(when);
            EXPECT_EQ(gameStatusText(game.game, reader), gameStatusText(game.game));
        };
        same("a new game");
        const std::vector<Drag> mate = {{"e2", "e4"}, {"e7", "e5"}, {"f1", "c4"}, {"b8", "c6"},
                                        {"d1", "h5"}, {"g8", "f6"}, {"h5", "f7"}};
        for (const Drag& d : mate) {
            game.playAll({d});
            same(d.to.c_str());
        }
        TakeBack(game.game);
        same("the mate taken back");
        TakeBack(game.game);
        TakeBack(game.game);
        same("three taken back");
        game.playAll({{"e1", "e2"}, {"a7", "a6"}, {"e2", "f3"}});
        same("a king beside a queen's diagonal");
        TakeBack(game.game);
        same("taken back again");
        ReplayGame(game.game);
        same("replayed");
    }
}

}  // namespace
}  // namespace varnel::testing
