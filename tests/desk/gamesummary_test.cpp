// The summary the desk's list shows, read from a game's moves alone.
#include "desk/gamesummary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "record/gamefile.h"
#include "sangame.h"
#include "scratchfolder.h"

namespace varnel {
namespace {

using testing::Drag;
using testing::TestGame;

// The moves to play from the starting position and the summary they must give. The number of half
// moves has no field, since it is the length of both move lists together.
struct SummaryCase {
    const char* name;
    // Turns the board before the moves are played. The summary takes the player's colour from the
    // board's orientation, so a turned board means Black.
    bool flipped;
    std::vector<std::string> san;
    std::vector<Drag> drags;  // played after the SAN, as the move rules take them
    Side colour;
    // The move to be played next: after d4 Nf6 c4 it is 2, as Black has yet to answer. A mate by
    // Black stays on its own move: f3 e5 g4 Qh4# gives 2, where a game still running after four
    // half moves would be at 3.
    int moveNumber;
    std::string lastMove;
    // After a mate or a stalemate this is the side that has no move left, so with Checkmate the
    // winner is the other side.
    Side toMove;
    ChessOutcome outcome;
};

TEST(GameSummary, IsReadFromTheMoves) {
    // The last row drags the king to e3, which the pawn on d4 attacks. Chess notation has no text
    // for such a move, so lastMove falls back to the plain squares, e2-e3, and the outcome stays
    // Ongoing.
    const SummaryCase cases[] = {
        {"a new game", false, {}, {}, Side::White, 1, "", Side::White, ChessOutcome::Ongoing},
        {"after White's first half",
         false,
         {"e4"},
         {},
         Side::White,
         1,
         "e4",
         Side::Black,
         ChessOutcome::Ongoing},
        {"after a whole move",
         false,
         {"e4", "e5"},
         {},
         Side::White,
         2,
         "e5",
         Side::White,
         ChessOutcome::Ongoing},
        {"the player has Black",
         true,
         {"d4", "Nf6", "c4"},
         {},
         Side::Black,
         2,
         "c4",
         Side::Black,
         ChessOutcome::Ongoing},
        {"White mates",
         false,
         testing::ScholarsMate,
         {},
         Side::White,
         4,
         "Qxf7#",
         Side::Black,
         ChessOutcome::Checkmate},
        {"Black mates",
         false,
         {"f3", "e5", "g4", "Qh4#"},
         {},
         Side::White,
         2,
         "Qh4#",
         Side::White,
         ChessOutcome::Checkmate},
        {"stalemate",
         false,
         testing::QuickStalemate,
         {},
         Side::White,
         10,
         "Qe6",
         Side::Black,
         ChessOutcome::Stalemate},
        {"a promotion",
         false,
         testing::EverySpecialMove,
         {},
         Side::White,
         25,
         "Qxa3",
         Side::White,
         ChessOutcome::Ongoing},
        // The move rules let a king walk into check; from there the record's own text counts.
        {"left chess",
         false,
         {"e4", "d5", "Ke2", "d4"},
         {{"e2", "e3"}},
         Side::White,
         3,
         "e2-e3",
         Side::Black,
         ChessOutcome::Ongoing},
    };
    for (const SummaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestGame game;
        if (c.flipped) {
            game.turn();
        }
        testing::playSan(game, c.san);
        for (const Drag& d : c.drags) {
            // Stops the test at a refused drag, since the summary would otherwise be compared with
            // a position that was never reached.
            ASSERT_TRUE(game.play(d)) << d.from << "-" << d.to;
        }
        // Title and address are handed in by the caller; the other values checked below come from
        // the move records and the orientation.
        const GameSummary summary =
            summarizeGame(game.game.history.records(), game.position().orientation, "Club game",
                          "anna@example.org");
        EXPECT_EQ(summary.title, "Club game");
        EXPECT_EQ(summary.opponentAddress, "anna@example.org");
        EXPECT_EQ(summary.colour, c.colour);
        EXPECT_EQ(summary.moveNumber, c.moveNumber);
        EXPECT_EQ(summary.lastMove, c.lastMove);
        EXPECT_EQ(summary.toMove, c.toMove);
        EXPECT_EQ(summary.outcome, c.outcome);
        // Counts the drags too, so a move outside the rules of chess is still a half move of the
        // game.
        EXPECT_EQ(summary.halfMoves, static_cast<int>(c.san.size() + c.drags.size()));
    }
}

TEST(GameSummary, OfAGameFileIsThatOfItsMoves) {
    testing::ScratchFolder folder;
    TestGame game;
    game.game.title = "Summer cup";
    // The recipient of the game's mails is what the summary gives as the opponent's address.
    game.game.MailOptions.Recipient = "bob@example.org";
    testing::playSan(game, {"Nf3", "d5", "g3"});
    const std::string path = folder.file("cup.vrn");
    ASSERT_TRUE(SaveGame(game.game, game.files, path));

    const GameSummaryReading reading = readGameSummary(path);
    // Ends the test here if there is no summary, as the lines below dereference it. The reading's
    // problem then says why.
    ASSERT_TRUE(reading.summary.has_value()) << reading.problem;
    EXPECT_EQ(reading.summary->title, "Summer cup");
    EXPECT_EQ(reading.summary->opponentAddress, "bob@example.org");
    EXPECT_EQ(reading.summary->lastMove, "g3");
    EXPECT_EQ(reading.summary->toMove, Side::Black);
    // Three half moves were played, so the game stands in move 3 / 2 + 1 = 2 with Black to answer
    // g3.
    EXPECT_EQ(reading.summary->moveNumber, 2);
}

TEST(GameSummary, OfAFileThatHoldsNoGameSaysWhy) {
    testing::ScratchFolder folder;
    testing::writeBytes(folder.file("notes.vrn"), "shopping list\r\n");
    // Three ways to hold no game: a file with other content, a path with nothing there, and a
    // folder in place of a file.
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"not a game file", folder.file("notes.vrn")},
        {"no such file", folder.file("gone.vrn")},
        {"a folder", folder.path().string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GameSummaryReading reading = readGameSummary(c.path);
        EXPECT_FALSE(reading.summary.has_value());
        // Each failure is told through the reading and not by an exception. The wording is left
        // open; it just may not be empty, since it is what explains the missing summary.
        EXPECT_NE(reading.problem, "");
    }
}

}  // namespace
}  // namespace varnel
