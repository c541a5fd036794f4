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
