// varnel-cli pgn and import on real PGN files, with Debian's pgn-extract as the other chess
// program that reads what Varnel writes and writes what Varnel reads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/chessnotation.h"
#include "needs.h"
#include "record/pgnreader.h"
#include "stringsource.h"
#include "toolrun.h"

namespace {

namespace fs = std::filesystem;

// Set when the test is compiled. Fixtures are copied from here into the work directory, and the
// round trip also reads the original games straight from it.
const fs::path DataDir = VARNEL_TEST_DATA_DIR;
// SetUp names the same path to VARNEL_REQUIRE_NEEDS, so the two have to change together.
const fs::path PgnExtract = "/usr/games/pgn-extract";

using varnel::clitesting::fileBytes;
using varnel::clitesting::putBytes;
using varnel::clitesting::RunResult;

// Reads with Varnel's own reader until next() returns false. The result does not say why the
// reading stopped, so callers assert the number of games before they index into it.
std::vector<varnel::PgnGame> gamesOf(const std::string& text) {
    varnel::testing::StringSource source(text);
    varnel::PgnReader reader(source);
    std::vector<varnel::PgnGame> games;
    varnel::PgnGame game;
    while (reader.next(game)) {
        games.push_back(game);
    }
    return games;
}

// The moves of a game in long algebraic notation: the same whatever signs a writer adds.
std::vector<std::string> longMoves(const varnel::PgnGame& game) {
    // Each text is read in the position the moves before it have led to, starting from the initial
    // one; a game that starts from another position cannot be compared this way.
    std::vector<std::string> out;
    varnel::ChessPosition p = varnel::ChessPosition::initial();
    for (const std::string& text : game.moves) {
        const varnel::MoveReading reading = varnel::readMove(p, text);
        EXPECT_TRUE(reading.move.has_value()) << text << ": " << reading.problem;
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // above and the loop ends here, before the empty optional would be dereferenced. The
        // caller gets the moves read so far.
        if (!reading.move) {
            break;
        }
        out.push_back(varnel::longAlgebraicOf(*reading.move));
        // Must happen on every pass: the next text is only meaningful in the position after this
        // move.
        p.play(*reading.move);
    }
    return out;
}

// Splits at line feeds only: a carriage return would stay in the line and count towards its
// length. A line feed at the end adds no empty last line, so "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Each test works in a temporary tree of its own. tool() runs varnel-cli, or another program,
// inside its work directory, which is why the tests pass plain file names; throughPgnExtract()
// passes such a file on to pgn-extract, and copyFixture() brings in the input.
class PgnToolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        VARNEL_REQUIRE_NEEDS("/usr/games/pgn-extract");
        std::string pattern = (fs::temp_directory_path() / "varnel-pgn-test-XXXXXX").string();
        // mkdtemp fills in the X's in place. work() is built from m_root, so the directories can
        // only be created after the assignment below.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        m_root = pattern;
        fs::create_directories(work());
        fs::create_directories(m_root / "config");
        fs::create_directories(m_root / "home");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    fs::path work() const { return m_root / "work"; }

    // Without a program this runs varnel-cli; with one, that program runs with the same three
    // directories, so both see the same files under the same relative names.
    RunResult tool(const std::vector<std::string>& args, const fs::path& program = {}) {
        varnel::clitesting::ToolRun how;
        how.workDir = work();
        how.configDir = m_root / "config";
        how.homeDir = m_root / "home";
        return program.empty() ? varnel::clitesting::runTool(how, args)
                               : varnel::clitesting::runProgram(how, program, args);
    }

    // pgn-extract reads the file and writes the games it could read in full in its own SAN;
    // whatever it has to say about the file lands in the log, which stays empty for a file it
    // reads without complaint.
    std::string throughPgnExtract(const std::string& name, std::string& log) {
        // The option -s keeps pgn-extract quiet about its progress, -l names the log and -o the
        // output. The names are fixed, so a second call in the same test reuses both files; a test
        // that calls this in a loop should remove the old output first.
        const RunResult r = tool({"-s", "-llog.txt", "-oextracted.pgn", name}, PgnExtract);
        EXPECT_EQ(r.status, 0) << r.err;
        log = fileBytes(work() / "log.txt");
        return fileBytes(work() / "extracted.pgn");
    }

    void copyFixture(const std::string& name) {
        // Several rows of the round trip use the same fixture, and copy_file would throw on the
        // second copy without overwrite_existing.
        fs::copy_file(DataDir / name, work() / name, fs::copy_options::overwrite_existing);
    }

  private:
    fs::path m_root;
};

// The game number is kept as text because it goes to the command line as it is; the test converts
// it only to find the same game in the fixture.
struct RoundTrip {
    const char* fixture;
    const char* gameNumber;
    bool flipped;
    // The expected Event tag, in UTF-8 whatever the encoding of the fixture: the single byte for
    // an accented e in Windows-1252 has to come out as the two bytes C3 A9.
    const char* title;
};

// A game from another program comes in, goes out, is read by pgn-extract without complaint with
// the very SAN Varnel wrote, and comes in again as the same game file, byte for byte.
TEST_F(PgnToolTest, gamesRoundTripThroughPgnExtractUnchanged) {
    const RoundTrip rows[] = {
        {"pgn-short-mate.pgn", "1", false, "Casual game"},
        {"pgn-short-mate.pgn", "1", true, "Casual game"},
        {"pgn-long-endgame.pgn", "1", false, "Club ladder, round 4"},
        {"pgn-every-special-move.pgn", "1", false, "Training: every special move"},
        {"pgn-every-special-move.pgn", "1", true, "Training: every special move"},
        {"pgn-three-games-windows-1252-crlf.pgn", "2", true, "Caf\xC3\xA9 blitz"},
        {"pgn-three-games-windows-1252-crlf.pgn", "1", false, "Autumn open"},
    };
    for (const RoundTrip& row : rows) {
        SCOPED_TRACE(std::string(row.fixture) + " game " + row.gameNumber +
                     (row.flipped ? ", flipped" : ""));
        // import refuses to write over an existing file, so the .vrn files of the row before have
        // to go. An old extracted.pgn could otherwise pass for the output of a run that wrote
        // nothing. Removing a file that is not there is no error, which the first row relies on.
        for (const char* f : {"first.vrn", "first.pgn", "again.vrn", "extracted.pgn"}) {
            fs::remove(work() / f);
        }
        copyFixture(row.fixture);
        std::vector<std::string> args = {"import", row.fixture, "first.vrn", "--game",
                                         row.gameNumber};
        if (row.flipped) {
            args.push_back("--flipped");
        }
        const RunResult in = tool(args);
        ASSERT_EQ(in.status, 0) << in.out << in.err;
        // rfind with position 0 can only match at the start, so this is a test for a prefix. The
        // comma after the number keeps "game 1" from matching "game 10".
        EXPECT_EQ(in.out.rfind("imported: game " + std::string(row.gameNumber) + ", ", 0), 0u)
            << in.out;

        const RunResult out = tool({"pgn", "first.vrn"});
        ASSERT_EQ(out.status, 0) << out.err;
        putBytes(work() / "first.pgn", out.out);
        // PGN's export format keeps lines below 80 characters. The size counts bytes without the
        // line feed.
        for (const std::string& line : linesOf(out.out)) {
            EXPECT_LE(line.size(), 79u) << line;
        }

        std::string log;
        const std::string extracted = throughPgnExtract("first.pgn", log);
        EXPECT_EQ(log, "");
        const std::vector<varnel::PgnGame> ours = gamesOf(out.out);
        const std::vector<varnel::PgnGame> theirs = gamesOf(extracted);
        // These two guard the accesses to element 0 below.
        ASSERT_EQ(ours.size(), 1u);
        ASSERT_EQ(theirs.size(), 1u);
        EXPECT_EQ(theirs[0].moves, ours[0].moves);  // the same SAN, sign for sign
        EXPECT_EQ(*ours[0].tag("Event"), row.title);

        // The moves are the fixture's.
        const std::vector<varnel::PgnGame> original = gamesOf(fileBytes(DataDir / row.fixture));
        // Game numbers start at 1 and the vector at 0, so "2" gives index 1. A "0" would wrap
        // round to a huge value, which the assertion after it would stop.
        const std::size_t k = std::stoul(row.gameNumber) - 1;
        ASSERT_GT(original.size(), k);
        // The fixture may write its moves with other signs than Varnel does, so both sides are
        // compared in long algebraic notation and not as text.
        EXPECT_EQ(longMoves(ours[0]), longMoves(original[k]));

        // And pgn-extract's file comes in as the same game file.
        putBytes(work() / "extracted-copy.pgn", extracted);
        // No --game is needed, since the extracted file holds a single game. The flip has to be
        // asked for again, or the comparison byte for byte at the end would set a flipped game
        // against an unflipped one.
        std::vector<std::string> again = {"import", "extracted-copy.pgn", "again.vrn"};
        if (row.flipped) {
            again.push_back("--flipped");
        }
        const RunResult back = tool(again);
        ASSERT_EQ(back.status, 0) << back.out << back.err;
        EXPECT_EQ(fileBytes(work() / "again.vrn"), fileBytes(work() / "first.vrn"));
    }
}

TEST_F(PgnToolTest, aGameThatLeavesChessIsStillReadWithoutComplaint) {
    // The game is built move by move with the tool, since import refuses moves that are illegal in
    // chess.
    ASSERT_EQ(tool({"new", "odd.vrn", "--title", "Odd game"}).status, 0);
    // 2... a6 leaves the king in check, and 3. Qxe8 takes it: the move rules allow both.
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"e2", "e4"}, {"f7", "f5"}, {"d1", "h5"}, {"a7", "a6"}, {"h5", "e8"}}) {
        // With f7 empty, the queen on h5 attacks the king on e8 along the diagonal. Held to chess,
        // a7-a6 would be refused for ignoring that check; --any applies the move rules alone.
        ASSERT_EQ(tool({"move", "odd.vrn", from, to, "--any"}).status, 0) << from << "-" << to;
    }
    const RunResult out = tool({"pgn", "odd.vrn"});
    ASSERT_EQ(out.status, 0);
    // The export writes moves as long as they are legal, here three half-moves, and puts the rest
    // into a comment. That is what keeps the text valid PGN for other programs.
    EXPECT_NE(out.out.find("1. e4 f5 2. Qh5+ {Here the game leaves chess with 2... a7-a6: the"),
              std::string::npos)
        << out.out;
    putBytes(work() / "odd.pgn", out.out);
    std::string log;
    const std::string extracted = throughPgnExtract("odd.pgn", log);
    EXPECT_EQ(log, "");
    const std::vector<varnel::PgnGame> theirs = gamesOf(extracted);
    ASSERT_EQ(theirs.size(), 1u);
    EXPECT_EQ(theirs[0].moves, (std::vector<std::string>{"e4", "f5", "Qh5+"}));
    // The capture of the king is not among the three moves read above, so finding it here shows
    // that the comment survived pgn-extract.
    EXPECT_NE(extracted.find("3. h5-e8"), std::string::npos);
}

// A game without a move or a title still exports as one complete game: the seven standard tags
// with placeholders for what is unknown, an empty line, and "*" for a game without a result.
TEST_F(PgnToolTest, aNewGameAndItsTags) {
    ASSERT_EQ(tool({"new", "empty.vrn"}).status, 0);
    const RunResult out = tool({"pgn", "empty.vrn"});
    ASSERT_EQ(out.status, 0);
    EXPECT_EQ(out.out,
              "[Event \"?\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"-\"]\n"
              "[White \"?\"]\n[Black \"?\"]\n[Result \"*\"]\n\n*\n\n");
    putBytes(work() / "empty.pgn", out.out);
    std::string log;
    // The call fills the log as well, so the log can only be checked after it.
    EXPECT_EQ(gamesOf(throughPgnExtract("empty.pgn", log)).size(), 1u);
    EXPECT_EQ(log, "");
}

// One import that must fail. The extra arguments go after the file names, and a fixture without
// characters means that nothing is copied, so that the tool is asked for a file that does not
// exist.
struct Refusal {
    const char* name;
    const char* fixture;
    std::vector<std::string> extra;
    // In these rows 1 means that a game was found but cannot be taken over, and 2 that the request
    // or the file itself is at fault.
    int status;
    const char* said;  // the start of what the tool says, on stdout for 1 and stderr for 2
};

TEST_F(PgnToolTest, importRefusalsWriteNothing) {
    // Only the start of the output is compared. A text that ends in a line feed also pins the end
    // of its line; one without leaves the rest of the line open, such as the system's reason after
    // "Cannot open".
    const Refusal rows[] = {
        {"an illegal move",
         "pgn-illegal-move.pgn",
         {},
         1,
         "refused: game 1: 8. Ke2 is not a legal move here\n"},
        {"a start of its own",
         "pgn-fen-start.pgn",
         {},
         1,
         "refused: game 1: the game starts from a position of its own"},
        {"a truncated file",
         "pgn-truncated.pgn",
         {},
         1,
         "refused: game 1: the file ends before the game's result (after 7. O-)\n"},
        {"a move the move rules refuse",
         "pgn-move-rules-refuse.pgn",
         {},
         1,
         "refused: game 1: 4. exd6 is refused by Varnel's move rules\n"},
        {"a game the file does not hold",
         "pgn-three-games-windows-1252-crlf.pgn",
         {"--game", "4"},
         2,
         "varnel-cli import: pgn-three-games-windows-1252-crlf.pgn: the file holds 3 games, not 4"},
        {"a game number that is none",
         "pgn-short-mate.pgn",
         {"--game", "0"},
         2,
         "varnel-cli import: --game takes a game number from 1 on, not 0"},
        {"a file with no game",
         "cli-empty-file.vrn",
         {},
         2,
         "varnel-cli import: cli-empty-file.vrn: the file holds no PGN game"},
        {"no such file", "", {}, 2, "varnel-cli import: missing.pgn: Cannot open"},
    };
    for (const Refusal& row : rows) {
        SCOPED_TRACE(row.name);
        std::string name = "missing.pgn";
        if (*row.fixture != '\0') {
            copyFixture(row.fixture);
            name = row.fixture;
        }
        std::vector<std::string> args = {"import", name, "out.vrn"};
        args.insert(args.end(), row.extra.begin(), row.extra.end());
        const RunResult r = tool(args);
        EXPECT_EQ(r.status, row.status);
        const std::string& said = row.status == 1 ? r.out : r.err;
        EXPECT_EQ(said.rfind(row.said, 0), 0u) << said;
        // The rows share this output name, so the check also makes sure that the next row does not
        // start with a file in its way.
        EXPECT_FALSE(fs::exists(work() / "out.vrn"));
    }
}

// A file laid out as many collections are: a heading comment, games without their results, a
// half-move left out written as "...", and the Ctrl+Z of DOS at its end. Game N is the Nth game
// of the file, as every other reader counts it.
TEST_F(PgnToolTest, importCountsTheGamesAsOtherReadersDo) {
    const char* const fixture = "pgn-heading-no-results-dos-end.pgn";
    copyFixture(fixture);
    // The half-move counts pin where each game ends: with no results in the file, a reader that
    // ran two games together would report more than 4, 3 and 4.
    const struct {
        const char* game;
        const char* said;
        const char* firstLines;
    } rows[] = {
        {"1", "imported: game 1, 4 half-moves, into g1.vrn\n", " 1. e2-e4, \te7-e5\r\n"},
        {"2", "imported: game 2, 3 half-moves, into g2.vrn\n", " 1. d2-d4, \td7-d5\r\n"},
        {"3", "imported: game 3, 4 half-moves, into g3.vrn\n", " 1. e2-e4, \tc7-c5\r\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.game);
        // Each game gets a file of its own, because import would refuse to write to the same one
        // twice.
        const std::string out = std::string("g") + row.game + ".vrn";
        const RunResult r = tool({"import", fixture, out, "--game", row.game});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, row.said);
        const RunResult shown = tool({"show", out});
        // The output of show starts with an empty line, hence the CR LF in front of the expected
        // first move.
        EXPECT_EQ(shown.out.rfind(std::string("\r\n") + row.firstLines, 0), 0u) << shown.out;
    }
    // Asking for one game too many makes the tool state its count. An answer of 3 shows that
    // neither the heading comment nor the Ctrl+Z at the end is taken for a game.
    const RunResult past = tool({"import", fixture, "g4.vrn", "--game", "4"});
    EXPECT_EQ(past.status, 2);
    EXPECT_EQ(past.err,
              std::string("varnel-cli import: ") + fixture + ": the file holds 3 games, not 4\n");
}

// Whatever bytes a file holds, the refusal shows them as text, never as the raw control bytes.
TEST_F(PgnToolTest, aRefusalShowsNoRawControlByte) {
    // The two control bytes follow the letter e directly, so they belong to the same word as
    // Black's first move. The doubled backslashes in the expected text mean that the tool prints
    // each byte as four visible characters, such as \x07.
    putBytes(work() / "control.pgn", "[Event \"x\"]\n\n1. e4 e\x07\x1B *\n");
    const RunResult r = tool({"import", "control.pgn", "out.vrn"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "refused: game 1: 1... e\\x07\\x1B is not a move\n");
    EXPECT_FALSE(fs::exists(work() / "out.vrn"));
}

TEST_F(PgnToolTest, importNeverReplacesAFile) {
    copyFixture("pgn-short-mate.pgn");
    // Any content will do, as long as it differs from what import would write; reading it back
    // below shows that the file was neither replaced nor emptied.
    putBytes(work() / "mine.vrn", "keep me");
    const RunResult r = tool({"import", "pgn-short-mate.pgn", "mine.vrn"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "varnel-cli import: mine.vrn already exists; import does not replace a file\n");
    EXPECT_EQ(fileBytes(work() / "mine.vrn"), "keep me");
}

TEST_F(PgnToolTest, anImportedGameIsAnOrdinaryGame) {
    copyFixture("pgn-short-mate.pgn");
    ASSERT_EQ(tool({"import", "pgn-short-mate.pgn", "mate.vrn"}).status, 0);
    const RunResult shown = tool({"show", "mate.vrn"});
    ASSERT_EQ(shown.status, 0);
    // White mates on the fourth move, so that line ends after the tab with an empty column for
    // Black.
    EXPECT_EQ(shown.out.rfind("\r\n 1. e2-e4, \te7-e5\r\n 2. f1-c4, \tb8-c6\r\n"
                              " 3. d1-h5, \tg8-f6\r\n 4. h5-f7, \t\r\n",
                              0),
              0u)
        << shown.out;
    // Held to chess, the game is over; left to the move rules, which know nothing of mate, it
    // goes on.
    EXPECT_EQ(tool({"move", "mate.vrn", "e8", "f7"}).out,
              "refused: The game is over: it is checkmate. (--any plays it as the move rules "
              "allow)\n");
    // The king takes the queen on f7, which the bishop on c4 protects: illegal in chess, but
    // allowed by the move rules. That the same move is accepted now also shows that the refusal
    // before it left the game as it was.
    const RunResult moved = tool({"move", "mate.vrn", "e8", "f7", "--any"});
    EXPECT_EQ(moved.out, "accepted: e8-f7\n");
}

}  // namespace
