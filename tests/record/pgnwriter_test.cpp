/*
 * Plays games on a TestGame and checks the PGN text written for them. The helper pgnOf takes the
 * board's records, has readAsChess interpret them for the board's orientation and passes the
 * outcome to pgnText with the tags. Short games are compared with their exact text; long ones are
 * split into lines and checked for length and for where the lines break. A game that breaks the
 * rules of chess is written as chess up to that point, and the rest goes into a comment.
 */
#include "record/pgnwriter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "recordfixture.h"
#include "sangame.h"

namespace varnel {
namespace {

using testing::TestGame;

std::string pgnOf(const TestGame& game, const PgnTags& tags = {}) {
    return pgnText(tags, readAsChess(game.game.history.records(), game.position().orientation));
}

// The line ends are removed, so size() is the length that the limit of 79 applies to. Blank lines
// come back as empty strings.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(PgnWriter, aGameWithoutMoves) {
    // Tags left empty are written with placeholders, and the game closes with its result and a
    // blank line even without moves.
    TestGame game;
    EXPECT_EQ(pgnOf(game),
              "[Event \"?\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"-\"]\n"
              "[White \"?\"]\n[Black \"?\"]\n[Result \"*\"]\n\n*\n\n");
}

TEST(PgnWriter, theSevenTagsInTheirOrderWithEscapes) {
    TestGame game;
    testing::playSan(game, testing::ScholarsMate);
    PgnTags tags;
    tags.event = "Club \\ ladder";
    tags.date = "2024.03.17";
    tags.white = "Ann \"the rook\" Lee";
    // The line end at the end of this name is dropped. Written out, it would spread the tag over
    // two lines, which PgnReader reports as a problem.
    tags.black = "bob@example.org\r\n";
    EXPECT_EQ(pgnOf(game, tags),
              "[Event \"Club \\\\ ladder\"]\n[Site \"?\"]\n[Date \"2024.03.17\"]\n"
              "[Round \"-\"]\n[White \"Ann \\\"the rook\\\" Lee\"]\n"
              "[Black \"bob@example.org\"]\n[Result \"1-0\"]\n\n"
              "1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6 4. Qxf7# 1-0\n\n");
}

TEST(PgnWriter, resultsOfMateAndStalemate) {
    const struct {
        const char* name;
        std::vector<std::string> moves;
        const char* result;
    } rows[] = {
        {"White mates", testing::ScholarsMate, "1-0"},
        {"Black mates", {"f3", "e5", "g4", "Qh4#"}, "0-1"},
        {"stalemate", testing::QuickStalemate, "1/2-1/2"},
        {"a game going on", {"e4", "e5"}, "*"},
        {"check is no result", {"e4", "f6", "Qh5+"}, "*"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestGame game;
        testing::playSan(game, row.moves);
        const std::string text = pgnOf(game);
        // The result stands in the tag and again behind the last move, and both must agree.
        EXPECT_NE(text.find(std::string("[Result \"") + row.result + "\"]"), std::string::npos);
        EXPECT_TRUE(text.ends_with(std::string(" ") + row.result + "\n\n")) << text;
    }
}

TEST(PgnWriter, linesOfAtMost79Characters) {
    TestGame game;
    // Knights out and back, 144 moves.
    for (int k = 0; k < 72; ++k) {
        // Four half-moves are two moves, so 72 rounds make 144.
        game.playAll({{"g1", "f3"}, {"g8", "f6"}, {"f3", "g1"}, {"f6", "g8"}});
    }
    const std::string text = pgnOf(game);
    const std::vector<std::string> lines = linesOf(text);
    ASSERT_GT(lines.size(), 20u);
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 79u) << line;
        EXPECT_FALSE(line.ends_with(" ")) << line;
    }
    // Finding 144 but not 145 shows that no move was lost or added in breaking the lines.
    EXPECT_NE(text.find("144."), std::string::npos);
    EXPECT_EQ(text.find("145."), std::string::npos);
}

TEST(PgnWriter, aGameThatLeavesChessEndsInAComment) {
    TestGame game;
    // With f7 moved, the queen on h5 attacks the king on e8. Black's a7-a6 ignores the check, and
    // the queen then takes the king, which the board allows.
    game.playAll(
        {{"e2", "e4"}, {"f7", "f5"}, {"d1", "h5"}, {"a7", "a6"}, {"h5", "e8"}, {"b8", "c6"}});
    PgnTags tags;
    tags.event = "Odd";
    const std::string text = pgnOf(game, tags);
    // The first blank line ends the tags; adding 2 skips it, so only the moves are compared.
    EXPECT_EQ(text.substr(text.find("\n\n") + 2),
              "1. e4 f5 2. Qh5+ {Here the game leaves chess with 2... a7-a6: the king is left\n"
              "in check. The moves from there on, as Varnel recorded them: 2... a7-a6 3. h5-e8\n"
              "b8-c6} *\n\n");
    for (const std::string& line : linesOf(text)) {
        EXPECT_LE(line.size(), 79u);
    }
}

// However the lines fall, a move number stands on the line of its move, in the moves and in the
// comment of a game that left chess.
TEST(PgnWriter, aMoveNumberNeverEndsALine) {
    // True when the last word is digits followed by nothing but dots. For "12..." digits is 2 and
    // only dots follow, so it counts; "1-0" fails at the hyphen, "*" has no digit in front, and an
    // empty line gives npos.
    const auto endsInNumber = [](const std::string& line) {
        const std::size_t space = line.rfind(' ');
        const std::string last = space == std::string::npos ? line : line.substr(space + 1);
        const std::size_t digits = last.find_first_not_of("0123456789");
        return digits != 0 && digits != std::string::npos &&
               last.find_first_not_of('.', digits) == std::string::npos;
    };
    for (const bool leaveChess : {false, true}) {
        for (int shift = 0; shift < 6; ++shift) {
            SCOPED_TRACE(std::to_string(shift) + (leaveChess ? " leaving chess" : ""));
            TestGame game;
            if (leaveChess) {
                // The king is left in check: everything after is in the comment.
                game.playAll({{"e2", "e4"}, {"f7", "f5"}, {"d1", "h5"}, {"a7", "a6"}});
            }
            // Each shift moves the lines' ends by a few characters.
            for (int k = 0; k < shift; ++k) {
                game.playAll({{"b1", "c3"}, {"b8", "c6"}, {"c3", "b1"}, {"c6", "b8"}});
            }
            for (int k = 0; k < 30; ++k) {
                game.playAll({{"g1", "f3"}, {"g8", "f6"}, {"f3", "g1"}, {"f6", "g8"}});
            }
            const std::vector<std::string> lines = linesOf(pgnOf(game));
            // Makes sure there are enough line ends for the check below to mean something.
            ASSERT_GT(lines.size(), 12u);
            for (const std::string& line : lines) {
                EXPECT_LE(line.size(), 79u) << line;
                EXPECT_FALSE(endsInNumber(line)) << line;
            }
        }
    }
}

}  // namespace
}  // namespace varnel
