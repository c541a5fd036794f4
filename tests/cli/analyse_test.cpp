// varnel-cli analyse with Debian's stockfish on game files the tool itself plays, its JSON read
// back by Python's own reader and its SAN read back as chess.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/chessnotation.h"
#include "core/fen.h"
#include "needs.h"
#include "toolrun.h"

namespace {

namespace fs = std::filesystem;

using varnel::clitesting::putBytes;
using varnel::clitesting::RunResult;

// Runs the built tool's analyse subcommand on games that the tool itself has played, and checks
// its JSON, its plain text and its refusals. Each test gets a temporary folder with work, config
// and home folders, which every run uses. playGame builds a game file there move by move,
// putSettings may name an engine, and then the tool analyses. JSON output goes through Python into
// plain lines, and the SAN in it is replayed on a ChessPosition that the test keeps alongside. The
// game must be played before it is analysed.
const fs::path DataDir = VARNEL_TEST_DATA_DIR;
constexpr const char* Stockfish = "/usr/games/stockfish";

// The JSON of analyse, one line of text a field: the FEN, the side to move, the half-move; then
// per line "move|pv words|cp or mate|value|depth".
const char* const JsonFields = R"py(
import json, sys
a = json.load(open(sys.argv[1]))
print(a["fen"])
print(a["sideToMove"])
print(a["halfMove"])
for line in a["lines"]:
    (kind, value), = line["score"].items()
    print("|".join([line["move"], " ".join(line["pv"]), kind, str(value), str(line["depth"])]))
)py";

// A newline at the end adds no empty last line, so "a\nb\n" gives two lines and an empty text
// gives none. That lets the tests compare the count with what was printed.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Neighbouring separators give an empty field between them, while one at the very end adds none:
// "a||b" has three fields, "a|" has one.
std::vector<std::string> fieldsOf(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, separator);) {
        fields.push_back(field);
    }
    return fields;
}

// Gives each test folders of its own, so that neither the settings of whoever runs the tests nor
// an earlier test can change a result. Both are removed together with the root folder.
class AnalyseToolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        VARNEL_REQUIRE_NEEDS(Stockfish, "/usr/bin/python3");
        // mkdtemp writes the name it chose over the six X's, so it needs a string that it may
        // change, and the path is taken from that string afterwards.
        std::string pattern = (fs::temp_directory_path() / "varnel-analyse-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        m_root = pattern;
        for (const char* dir : {"work", "config", "home"}) {
            fs::create_directories(m_root / dir);
        }
        m_how.workDir = m_root / "work";
        m_how.configDir = m_root / "config";
        m_how.homeDir = m_root / "home";
    }
    void TearDown() override {
        std::error_code ec;
        // The form with an error code is used so that a failed removal throws nothing out of
        // TearDown.
        fs::remove_all(m_root, ec);
    }

    RunResult tool(const std::vector<std::string>& args) {
        return varnel::clitesting::runTool(m_how, args);
    }

    // A new game file with the moves played by the tool, given as the squares of each drag.
    void playGame(const std::string& name, const std::vector<std::string>& moves) {
        ASSERT_EQ(tool({"new", name}).status, 0);
        // The moves are given in SAN, but the tool takes two squares, so a position is kept beside
        // the file to translate: "Nf3" after e4 e5 becomes g1 and f3.
        varnel::ChessPosition p = varnel::ChessPosition::initial();
        for (const std::string& san : moves) {
            const varnel::MoveReading read = varnel::readMove(p, san);
            ASSERT_TRUE(read.move.has_value()) << san;
            const RunResult r = tool({"move", name, varnel::chessSquareName(read.move->from),
                                      varnel::chessSquareName(read.move->to)});
            ASSERT_EQ(r.status, 0) << san << ": " << r.out << r.err;
            // Played only after the tool accepted the move, so that this position and the file
            // stay in step and the next SAN is read in the right place.
            p.play(*read.move);
        }
    }

    void putSettings(const std::string& text) {
        // This is where the tool looks for the user's settings below its configuration folder.
        putBytes(m_root / "config" / "varnel" / "varnel.ini", text);
    }

    // analyse --json with the words given, read back by Python.
    std::vector<std::string> analysedJson(std::vector<std::string> words) {
        // The subcommand must come first; the option may stand at the end, after the test's own
        // words.
        words.insert(words.begin(), "analyse");
        words.push_back("--json");
        const RunResult r = tool(words);
        EXPECT_EQ(r.status, 0) << r.err;
        putBytes(m_root / "analysis.json", r.out);
        // With -c the script itself takes the place of argv[0], so the path of the file is
        // argv[1]. The result is three lines for the position and one more for each line of
        // analysis.
        const RunResult read = varnel::clitesting::runProgram(
            m_how, "/usr/bin/python3", {"-c", JsonFields, (m_root / "analysis.json").string()});
        // The tool's output is shown too, since a JSON text that Python rejects is the likely
        // cause of a failure here.
        EXPECT_EQ(read.status, 0) << read.err << "\n" << r.out;
        return linesOf(read.out);
    }

    fs::path m_root;
    varnel::clitesting::ToolRun m_how;
};

// Steps through one game of four half-moves. A position built by the test itself is the measure
// for the FEN, the side and the lines.
TEST_F(AnalyseToolTest, jsonGivesLegalSanLinesForThePositionAtEachStep) {
    const std::vector<std::string> game{"e4", "e5", "Nf3", "Nc6"};
    playGame("game.vrn", game);
    struct Row {
        const char* name;
        std::vector<std::string> at;  // the --at words
        std::size_t halfMoves;
        const char* side;
    };
    const Row rows[] = {
        {"the game's own position", {}, 4, "white"},
        {"stepped back to Black's move", {"--at", "3"}, 3, "black"},
        {"stepped back to the start", {"--at", "0"}, 0, "white"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        varnel::ChessPosition position = varnel::ChessPosition::initial();
        for (std::size_t i = 0; i < row.halfMoves; ++i) {
            // Replays the first half-moves of the same game: with --at 3 that is e4 e5 Nf3, so
            // Black is to move.
            position.play(*varnel::readMove(position, game[i]).move);
        }
        std::vector<std::string> words{"game.vrn", "--depth", "6", "--lines", "2"};
        words.insert(words.end(), row.at.begin(), row.at.end());
        const std::vector<std::string> fields = analysedJson(words);
        // Three fields of the position and the two lines asked for. Being fatal, this also guards
        // the indexing below.
        ASSERT_EQ(fields.size(), 5u);
        EXPECT_EQ(fields[0], varnel::fenOf(position));
        EXPECT_EQ(fields[1], row.side);
        EXPECT_EQ(fields[2], std::to_string(row.halfMoves));
        for (std::size_t k = 3; k < fields.size(); ++k) {
            const std::vector<std::string> line = fieldsOf(fields[k], '|');
            ASSERT_EQ(line.size(), 5u) << fields[k];
            // No mate is near in these positions, so each score is in centipawns.
            EXPECT_EQ(line[2], "cp");
            EXPECT_EQ(line[4], "6");
            const std::vector<std::string> pv = fieldsOf(line[1], ' ');
            ASSERT_FALSE(pv.empty());
            // The move given for a line is the first of its own pv.
            EXPECT_EQ(pv[0], line[0]);
            // Each SAN is the one notation writes for a legal move there.
            varnel::ChessPosition now = position;
            for (const std::string& san : pv) {
                const varnel::MoveReading read = varnel::readMove(now, san);
                ASSERT_TRUE(read.move.has_value()) << san;
                // Reading the text shows that the move is legal; writing it again shows that the
                // text is the exact SAN for it, with any check mark or capture sign.
                EXPECT_EQ(varnel::sanOf(now, *read.move), san);
                now.play(*read.move);
            }
        }
    }
}

// One heading and three ranked lines. After three half-moves the last one played is White's
// second, hence 2.Nf3, and the lines go on with Black's half of that move, hence "2...".
TEST_F(AnalyseToolTest, textNamesThePositionAndNumbersTheLines) {
    playGame("game.vrn", {"e4", "e5", "Nf3"});
    const RunResult r = tool({"analyse", "game.vrn", "--depth", "5", "--lines", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = linesOf(r.out);
    ASSERT_EQ(lines.size(), 4u) << r.out;
    EXPECT_NE(lines[0].find("the position after 2.Nf3 (half-move 3), Black to move"),
              std::string::npos)
        << lines[0];
    // Starts at 1 because index 0 is the heading, which makes the index equal to the rank printed.
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(lines[k]);
        EXPECT_EQ(lines[k].rfind(std::to_string(k) + ". ", 0), 0u);
        EXPECT_NE(lines[k].find(" (depth 5): 2..."), std::string::npos);
    }
}

TEST_F(AnalyseToolTest, theSettingsNameTheEngineAndItsLinesAndTheToolsWordWins) {
    playGame("mate.vrn", {"e4", "e5", "Bc4", "Nc6", "Qh5", "Nf6"});
    // The call below gives no --lines, so the single line in its answer comes from here.
    putSettings(std::string("[engine]\nPath=") + Stockfish + "\nLines=1\nThreads=1\nHash=8\n");
    const std::vector<std::string> fields = analysedJson({"mate.vrn", "--depth", "6"});
    ASSERT_EQ(fields.size(), 4u);
    // In order: the move, a pv of that one move, the kind of score, mate in 1, and the depth that
    // was asked for.
    EXPECT_EQ(fields[3], "Qxf7#|Qxf7#|mate|1|6");

    const RunResult text = tool({"analyse", "mate.vrn", "--depth", "6"});
    ASSERT_EQ(text.status, 0) << text.err;
    // Six half-moves were played, so the mate is White's fourth move.
    EXPECT_NE(text.out.find("1. White mates in 1 (depth 6): 4.Qxf7#"), std::string::npos)
        << text.out;

    // An engine of the settings that fails is told, and --engine takes the place of it.
    const std::string broken = (DataDir / "engines" / "exits-at-once.sh").string();
    putSettings("[engine]\nPath=" + broken + "\n");
    const RunResult failed = tool({"analyse", "mate.vrn", "--depth", "6"});
    // An engine that fails gives status 1, apart from the 2 that wrong words and unusable
    // positions give.
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, "");
    EXPECT_EQ(failed.err, "varnel-cli analyse: the engine " + broken +
                              " ended before it sent uciok: it is no UCI engine, or it cannot "
                              "run here\n");
    // The settings still name the broken script here, so success shows that the option wins.
    const RunResult given = tool({"analyse", "mate.vrn", "--depth", "6", "--engine", Stockfish});
    EXPECT_EQ(given.status, 0) << given.err;
}

// A finished game is an answer and not a failure: the status is 0 and the sentence goes to stdout.
TEST_F(AnalyseToolTest, aPositionWithoutMovesIsSaidWithoutAnEngine) {
    playGame("mated.vrn", {"e4", "e5", "Bc4", "Nc6", "Qh5", "Nf6", "Qxf7#"});
    // No engine is needed, so a broken one is never started.
    putSettings("[engine]\nPath=/nonexistent/engine\n");
    const RunResult r = tool({"analyse", "mated.vrn"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "In the position after 4.Qxf7# (half-move 7), Black is checkmated: there is no move "
              "to analyse\n");
}

// Several rows stand just outside a range: depth 0 where 1 is the least, 21 lines where 20 is the
// most, and half-move 3 in a game of 2.
TEST_F(AnalyseToolTest, wrongWordsAndPositionsThatAreNotChessAreRefused) {
    playGame("game.vrn", {"e4", "e5"});
    // Taken from the test data because one of its moves puts a knight on the spare cell, which no
    // FEN can describe and playGame, which reads legal chess only, cannot produce.
    fs::copy_file(DataDir / "cli-spare-knight.vrn", m_root / "work" / "spare.vrn");
    struct Row {
        const char* name;
        std::vector<std::string> words;
        const char* told;
    };
    const Row rows[] = {
        {"depth 0", {"game.vrn", "--depth", "0"}, "--depth takes a depth from 1 to 245, not 0"},
        {"depth and time",
         {"game.vrn", "--depth", "3", "--movetime", "100"},
         "give --depth or --movetime, not both"},
        {"time that is no number",
         {"game.vrn", "--movetime", "soon"},
         "--movetime takes milliseconds from 1 to 3600000, not soon"},
        {"too many lines",
         {"game.vrn", "--lines", "21"},
         "--lines takes a number of lines from 1 to 20, not 21"},
        {"a half-move below the start",
         {"game.vrn", "--at", "-1"},
         "--at takes a half-move number from 0 (the start) on, not -1"},
        {"a half-move past the end",
         {"game.vrn", "--at", "3"},
         "game.vrn holds 2 half-moves; --at takes 0 to 2"},
        {"after the game left chess",
         {"spare.vrn"},
         "spare.vrn: the game has left chess at 1...b8-spare (a move onto the spare cell), so no "
         "engine can analyse the position after half-move 2; --at 1 is the last position of "
         "chess"},
        {"no game file", {"missing.vrn"}, "missing.vrn"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> words = row.words;
        words.insert(words.begin(), "analyse");
        const RunResult r = tool(words);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // Only a part is looked for, since some rows, such as the missing file, give no more than
        // the name that must be mentioned.
        EXPECT_NE(r.err.find(row.told), std::string::npos) << r.err;
    }
    // The last position of chess in that game is analysed.
    EXPECT_EQ(tool({"analyse", "spare.vrn", "--at", "1", "--depth", "3"}).status, 0);
}

}  // namespace
