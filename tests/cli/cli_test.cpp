// varnel-cli as a script sees it: the built tool run in a folder of its own on real game files.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "chessrefusals.h"
#include "toolrun.h"

namespace {

namespace fs = std::filesystem;

// Runs the built varnel-cli as a script would and checks its exit status, stdout, stderr and the
// bytes of the game file it leaves. Helpers build the expected texts: gameFile for a whole file,
// picture and moveList for what show prints. CliTest gives each test a temporary folder and runs
// the tool in it, and CliRoundTrip adds a chain of steps on one file. Tables hold the plain cases,
// while failures such as a full disk or a file that cannot be read have tests of their own. Files
// are compared byte for byte, so a change to the format shows here at once.
const fs::path DataDir = VARNEL_TEST_DATA_DIR;

using varnel::clitesting::RunResult;
using varnel::clitesting::runTool;

std::string readBytes(const fs::path& path) {
    return varnel::clitesting::fileBytes(path);
}

// The last line gets its line end as well, and an empty list gives an empty text.
std::string crlf(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

// A game file with the given title, orientation and half-move lines and no mail options set.
std::string gameFile(const std::string& title, int flipped, int records,
                     const std::vector<std::string>& halves) {
    // The third line is 1 for a board turned round and 0 otherwise. The fourth counts whole moves,
    // not half-moves, so halves must hold twice as many lines as records: 1 goes with two lines, 5
    // with ten. A move that Black has not answered still needs a blank second line.
    std::vector<std::string> lines = {"\"varnel file starts here:\"", "\"" + title + "\"",
                                      std::to_string(flipped), std::to_string(records)};
    lines.insert(lines.end(), halves.begin(), halves.end());
    lines.push_back("0,\"\",\"\",0,\"\",0,0,0");
    lines.push_back("\"varnel file ends here:\"");
    return crlf(lines);
}

// The picture of a position from White's side; ranks lists the eight rank lines' squares from
// rank 8 down, as "r n b q k b n r".
std::string picture(const std::vector<std::string>& ranks) {
    // Empty squares are part of the text given: "-" stands for a light square and "=" for a dark
    // one, so a8 is "-" when empty and b8 is "=".
    std::vector<std::string> lines = {"     a b c d e f g h", "   +-----------------+"};
    for (int r = 0; r < 8; ++r) {
        // The loop goes down the board: r = 0 gives " 8" and r = 7 gives " 1". The same label
        // stands at both ends of the line.
        const std::string label = {' ', static_cast<char>('0' + 8 - r)};
        lines.push_back(label + " | " + ranks[static_cast<std::size_t>(r)] + " |" + label);
    }
    lines.push_back("   +-----------------+");
    lines.push_back("     a b c d e f g h");
    return crlf(lines);
}

// An empty line stands before and after the moves, so a game without moves still prints two empty
// lines.
std::string moveList(const std::vector<std::string>& lines) {
    return "\r\n" + crlf(lines) + "\r\n";
}

// Each test works in folders of its own for the game files, the configuration and the home folder,
// so runs of the tool see no settings or log but those of the test.
class CliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so the finished path is read back from this same
        // string.
        std::string pattern = (fs::temp_directory_path() / "varnel-cli-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        m_root = pattern;
        // work() is built from m_root, so this can only come after the root has been set.
        fs::create_directories(work());
        fs::create_directories(m_root / "config");
        fs::create_directories(m_root / "home");
    }

    void TearDown() override {
        std::error_code ec;
        // Entries can only be deleted from a folder that its owner may write and search, so those
        // rights are put back on the root first. Both calls take an error code and throw nothing.
        fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_root, ec);
    }

    // The tool's current folder, where the game files lie.
    fs::path work() const { return m_root / "work"; }

    // Copies tests/data/<fixture> into the work folder as name; returns its bytes.
    std::string copyFixture(const std::string& fixture, const std::string& name) {
        // Overwriting lets a test that goes through a table use the same name again. The bytes
        // returned are read from the copy, ready to be compared after a run.
        fs::copy_file(DataDir / fixture, work() / name, fs::copy_options::overwrite_existing);
        return readBytes(work() / name);
    }

    std::string bytesOf(const std::string& name) const { return readBytes(work() / name); }
    // The error log of the tool's runs: under HOME, never in the working folder.
    fs::path errorLog() const { return m_root / "home/.local/state/varnel/vrnerror.log"; }

    // The user's settings file as the tool finds it.
    void writeSettings(const std::string& text) {
        // An ofstream creates a file but no folders, so the folder has to be there first.
        fs::create_directories(m_root / "config" / "varnel");
        // The stream is a temporary and closes at the end of this statement, so the settings are
        // complete on disk before the tool is run.
        std::ofstream(m_root / "config" / "varnel" / "varnel.ini", std::ios::binary) << text;
    }

    // Runs varnel-cli with args in the work folder, with its own configuration and home folders.
    // A fileSizeLimit above 0 caps the size of every file the tool writes, as a full disk would.
    RunResult run(const std::vector<std::string>& args, rlim_t fileSizeLimit = 0) {
        return runTool({work(), m_root / "config", m_root / "home", {}, fileSizeLimit}, args);
    }
    // Another program run the same way.
    RunResult runOther(const fs::path& program, const std::vector<std::string>& args) {
        // Runs under the same folders as the tool and without a cap on file size.
        return varnel::clitesting::runProgram({work(), m_root / "config", m_root / "home", {}, 0},
                                              program, args);
    }

  private:
    // Private, so that tests reach the folders through the helpers above.
    fs::path m_root;
};

// One run of the tool and what a script would see of it. Where no text is expected on stdout the
// row leaves it empty, and the test then goes by the status.
struct StatusCase {
    const char* name;
    const char* fixture;  // copied in as game.vrn; nullptr for none
    // Squares are given by name or by cell index. Cells are counted from the top left of the
    // screen, eight to a row: c6 is row 2, column 2, so 2 x 8 + 2 = 18. On a flipped board the
    // index is 63 less that number, so g1, which is 62 unflipped, becomes 1, and f3, which is 45,
    // becomes 18.
    std::vector<std::string> args;
    // 0 when the command was carried out, 1 when the game refuses it, 2 when the words or the file
    // are no use.
    int status;
    const char* out;  // what stdout starts with ("" for nothing)
};

// The club game: 1. e2-e4 e7-e5 2. g1-f3, Black to move.
const StatusCase StatusCases[] = {
    {"a legal knight move",
     "cli-club-game.vrn",
     {"move", "game.vrn", "b8", "c6"},
     0,
     "accepted: b8-c6\n"},
    {"the same move by cell indices",
     "cli-club-game.vrn",
     {"move", "game.vrn", "1", "18"},
     0,
     "accepted: b8-c6\n"},
    {"square names in capitals",
     "cli-club-game.vrn",
     {"move", "game.vrn", "B8", "C6"},
     0,
     "accepted: b8-c6\n"},
    {"a piece of the side not to move",
     "cli-club-game.vrn",
     {"move", "game.vrn", "e4", "e5"},
     1,
     "refused"},
    {"a press on an empty square",
     "cli-club-game.vrn",
     {"move", "game.vrn", "e3", "e4"},
     1,
     "refused"},
    {"a pawn capturing straight ahead",
     "cli-club-game.vrn",
     {"move", "game.vrn", "e5", "e4"},
     1,
     "refused"},
    {"a drop on the square it came from",
     "cli-club-game.vrn",
     {"move", "game.vrn", "b8", "b8"},
     1,
     "refused"},
    {"a bishop through its own pawn",
     "cli-club-game.vrn",
     {"move", "game.vrn", "c8", "a6"},
     1,
     "refused"},
    {"a knight the move rules keep off the spare cell",
     "cli-club-game.vrn",
     {"move", "game.vrn", "g8", "65"},
     1,
     "refused: the move rules do not let the piece on g8 go to the spare cell\n"},
    {"a piece from the spare cell is no move",
     "cli-spare-knight.vrn",
     {"move", "game.vrn", "65", "e5"},
     1,
     "refused"},
    {"a move beside a piece on the spare cell",
     "cli-spare-knight.vrn",
     {"move", "game.vrn", "d2", "d4"},
     0,
     "accepted: d2-d4\n"},
    {"a flipped game by square names",
     "cli-flipped-game.vrn",
     {"move", "game.vrn", "g1", "f3"},
     0,
     "accepted: g1-f3\n"},
    {"a flipped game by cell indices",
     "cli-flipped-game.vrn",
     {"move", "game.vrn", "1", "18"},
     0,
     "accepted: g1-f3\n"},
    {"a flipped game, a Black piece while White moves",
     "cli-flipped-game.vrn",
     {"move", "game.vrn", "b8", "c6"},
     1,
     "refused"},
    {"take back the last half-move",
     "cli-club-game.vrn",
     {"takeback", "game.vrn"},
     0,
     "taken back: g1-f3\n"},
    {"take back a Black half-move",
     "cli-flipped-game.vrn",
     {"takeback", "game.vrn"},
     0,
     "taken back: e7-e5\n"},
    {"an unknown square", "cli-club-game.vrn", {"move", "game.vrn", "z9", "c6"}, 2, ""},
    {"a cell index past the spare cell",
     "cli-club-game.vrn",
     {"move", "game.vrn", "b8", "66"},
     2,
     ""},
    {"the hidden hold cell", "cli-club-game.vrn", {"move", "game.vrn", "64", "c6"}, 2, ""},
    {"a negative cell index", "cli-club-game.vrn", {"move", "game.vrn", "b8", "-1"}, 2, ""},
    {"a move without its target", "cli-club-game.vrn", {"move", "game.vrn", "b8"}, 2, ""},
    {"a move with a word too many",
     "cli-club-game.vrn",
     {"move", "game.vrn", "b8", "c6", "d4"},
     2,
     ""},
    {"an unknown promotion piece",
     "cli-club-game.vrn",
     {"move", "game.vrn", "b8", "c6", "--promote", "K"},
     2,
     ""},
    {"a promotion option without its piece",
     "cli-club-game.vrn",
     {"move", "game.vrn", "b8", "c6", "--promote"},
     2,
     ""},
    {"an unknown option", "cli-club-game.vrn", {"move", "game.vrn", "b8", "c6", "--fast"}, 2, ""},
    {"show with a word too many", "cli-club-game.vrn", {"show", "game.vrn", "more"}, 2, ""},
    {"new over an existing game", "cli-club-game.vrn", {"new", "game.vrn"}, 2, ""},
    {"a title with a double quote", nullptr, {"new", "fresh.vrn", "--title", "say \"hi\""}, 2, ""},
    {"a title over two lines", nullptr, {"new", "fresh.vrn", "--title", "one\ntwo"}, 2, ""},
    {"a missing file", nullptr, {"show", "missing.vrn"}, 2, ""},
    {"a missing file to move in", nullptr, {"move", "missing.vrn", "e2", "e4"}, 2, ""},
    {"a folder", nullptr, {"show", "."}, 2, ""},
    {"a file that is not a game file", "cli-not-a-game.vrn", {"show", "game.vrn"}, 2, ""},
    {"a move in a file that is not a game file",
     "cli-not-a-game.vrn",
     {"move", "game.vrn", "e2", "e4"},
     2,
     ""},
    {"take back in a file that is not a game file",
     "cli-not-a-game.vrn",
     {"takeback", "game.vrn"},
     2,
     ""},
    {"an empty file", "cli-empty-file.vrn", {"move", "game.vrn", "e2", "e4"}, 2, ""},
    {"an unknown subcommand", nullptr, {"play", "game.vrn"}, 2, ""},
    {"no subcommand", nullptr, {}, 2, ""},
};

// Goes through the table in one folder, so each row has to leave it as it found it. Beyond the
// status it checks which stream speaks: refusals go to stdout, bad input goes to stderr.
TEST_F(CliTest, ExitStatusTellsAcceptedRefusedAndBadInput) {
    for (const auto& row : StatusCases) {
        SCOPED_TRACE(row.name);
        std::string original;
        if (row.fixture != nullptr) {
            original = copyFixture(row.fixture, "game.vrn");
        }
        const RunResult r = run(row.args);
        EXPECT_EQ(r.status, row.status) << r.err;
        // Compares only as much as the row gives, so "refused" matches whatever reason follows. An
        // empty text matches anything, which is why stdout is checked again below for status 2.
        EXPECT_EQ(r.out.substr(0, std::strlen(row.out)), row.out);
        if (row.status == 2) {
            EXPECT_EQ(r.out, "");
            // One clear line on stderr.
            ASSERT_FALSE(r.err.empty());
            // The first newline is also the last character, so there is exactly one line and it is
            // ended.
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
            EXPECT_EQ(r.err.rfind("varnel-cli", 0), 0U) << r.err;
            // Bad input is the caller's affair and is not written to the error log.
            EXPECT_FALSE(fs::exists(errorLog()));
        } else {
            EXPECT_EQ(r.err, "");
        }
        // Anything but success must leave the game file byte for byte as it was copied in.
        if (row.status != 0 && row.fixture != nullptr) {
            EXPECT_EQ(bytesOf("game.vrn"), original) << "the file was changed";
        }
        // The rows without a fixture include two titles that new must refuse, and a refused title
        // may not leave a file behind.
        if (row.fixture == nullptr) {
            EXPECT_FALSE(fs::exists(work() / "fresh.vrn"));
        }
        std::error_code ec;
        // Removed so that a following row without a fixture does not find the game of this one.
        // The error code covers the rows where there was no file.
        fs::remove(work() / "game.vrn", ec);
    }
}

// The text is the whole of stdout, the move list followed by the picture.
struct ShowCase {
    const char* name;
    const char* fixture;
    std::string text;
};

// The columns come from the file, not from the state of the board: a missing reply leaves nothing
// after the tab. In the last row the knight's move reads b8-b8 because the spare cell has no name
// of its own there, and in the picture b8 is simply empty.
const ShowCase ShowCases[] = {
    {"Black to move after two moves", "cli-club-game.vrn",
     moveList({" 1. e2-e4, \te7-e5", " 2. g1-f3, \t"}) +
         picture({"r n b q k b n r", "p p p p = p p p", "- = - = - = - =", "= - = - p - = -",
                  "- = - = P = - =", "= - = - = N = -", "P P P P - P P P", "R N B Q K B = R"})},
    {"a flipped game is drawn from White's side", "cli-flipped-game.vrn",
     moveList({" 1. e2-e4, \te7-e5"}) +
         picture({"r n b q k b n r", "p p p p = p p p", "- = - = - = - =", "= - = - p - = -",
                  "- = - = P = - =", "= - = - = - = -", "P P P P - P P P", "R N B Q K B N R"})},
    {"a pawn that took on b7", "cli-promotion-ready.vrn",
     moveList(
         {" 1. a2-a4, \th7-h6", " 2. a4-a5, \th6-h5", " 3. a5-a6, \th5-h4", " 4. a6-b7, \th4-h3"}) +
         picture({"r n b q k b n r", "p P p p p p p -", "- = - = - = - =", "= - = - = - = -",
                  "- = - = - = - =", "= - = - = - = p", "- P P P P P P P", "R N B Q K B N R"})},
    {"a knight on the spare cell is not drawn", "cli-spare-knight.vrn",
     moveList({" 1. e2-e4, \tb8-b8"}) +
         picture({"r = b q k b n r", "p p p p p p p p", "- = - = - = - =", "= - = - = - = -",
                  "- = - = P = - =", "= - = - = - = -", "P P P P - P P P", "R N B Q K B N R"})},
};

TEST_F(CliTest, ShowPrintsTheMoveListAndThePictureExactly) {
    for (const auto& row : ShowCases) {
        SCOPED_TRACE(row.name);
        const std::string original = copyFixture(row.fixture, "game.vrn");
        const RunResult r = run({"show", "game.vrn"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, row.text);
        EXPECT_EQ(r.err, "");
        // Showing a game is reading only, so the bytes may not change.
        EXPECT_EQ(bytesOf("game.vrn"), original);
    }
}

// One command in a chain. The status, all of stdout and all of the file are compared after it.
struct Step {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string file;  // the bytes of the game file afterwards
};

// Runs commands one after another on the same file, so each step starts from the bytes that the
// step before it left.
class CliRoundTrip : public CliTest {
  public:
    // The steps depend on their order. The checks do not end the run, so a step that goes wrong
    // can make those after it differ as well; the first one reported is the one to look at.
    void runSteps(const std::vector<Step>& steps, const std::string& name) {
        for (const auto& step : steps) {
            SCOPED_TRACE(step.name);
            const RunResult r = run(step.args);
            EXPECT_EQ(r.status, step.status) << r.err;
            EXPECT_EQ(r.out, step.out);
            EXPECT_EQ(bytesOf(name), step.file);
        }
    }
};

// The expected files of the round trip, from an empty game through two half-moves and back.
const std::string NewRoundTrip = gameFile("Round trip", 0, 0, {});
// A half-move line holds the origin cell, the target cell, the piece, the piece taken, the
// promotion and the text. For e2 the cell is 6 x 8 + 4 = 52 and for e4 it is 4 x 8 + 4 = 36. The
// origin -1 marks Black's half as not played.
const std::string AfterE4 = gameFile(
    "Round trip", 0, 1, {"52,36,\"P\",\"\",\"False\",\"e2-e4\"", "-1,0,\"\",\"\",\"False\",\"\""});
// Black's reply fills the blank half instead of adding a record, so the count stays at 1. Here e7
// is 1 x 8 + 4 = 12 and e5 is 3 x 8 + 4 = 28.
const std::string AfterE5 =
    gameFile("Round trip", 0, 1,
             {"52,36,\"P\",\"\",\"False\",\"e2-e4\"", "12,28,\"p\",\"\",\"False\",\"e7-e5\""});
// Take back blanks Black's half and keeps what it held besides its origin and text.
const std::string E5TakenBack =
    gameFile("Round trip", 0, 1,
             {"52,36,\"P\",\"\",\"False\",\"e2-e4\"", "-1,28,\"p\",\"\",\"False\",\"\""});

// Taking back is not the same for both sides. Black's half is blanked within its record, while
// taking back White's half drops the record, which gives the bytes of a new game again. Playing
// e2-e4 afterwards by its cell numbers must write the same file as playing it by square names.
TEST_F(CliRoundTrip, NewMoveShowAndTakeBack) {
    runSteps(
        {
            {"new", {"new", "rt.vrn", "--title", "Round trip"}, 0, "", NewRoundTrip},
            {"White's move", {"move", "rt.vrn", "e2", "e4"}, 0, "accepted: e2-e4\n", AfterE4},
            {"Black's reply", {"move", "rt.vrn", "e7", "e5"}, 0, "accepted: e7-e5\n", AfterE5},
            {"show",
             {"show", "rt.vrn"},
             0,
             moveList({" 1. e2-e4, \te7-e5"}) + picture({"r n b q k b n r", "p p p p = p p p",
                                                         "- = - = - = - =", "= - = - p - = -",
                                                         "- = - = P = - =", "= - = - = - = -",
                                                         "P P P P - P P P", "R N B Q K B N R"}),
             AfterE5},
            {"take back Black's reply",
             {"takeback", "rt.vrn"},
             0,
             "taken back: e7-e5\n",
             E5TakenBack},
            {"take back White's move",
             {"takeback", "rt.vrn"},
             0,
             "taken back: e2-e4\n",
             NewRoundTrip},
            {"nothing left to take back",
             {"takeback", "rt.vrn"},
             1,
             "refused: no half-move to take back\n",
             NewRoundTrip},
            {"the same move again",
             {"move", "rt.vrn", "52", "36"},
             0,
             "accepted: e2-e4\n",
             AfterE4},
        },
        "rt.vrn");
}

// The file stores cells as they lie on the screen, so on a turned board e2 is 63 - 52 = 11 and e4
// is 63 - 36 = 27. The move text and the picture keep the usual names and White's view.
TEST_F(CliRoundTrip, FlippedNewGameRecordsScreenCells) {
    runSteps(
        {
            {"new, turned", {"new", "--flipped", "flip.vrn"}, 0, "", gameFile("", 1, 0, {})},
            {"White's move",
             {"move", "flip.vrn", "e2", "e4"},
             0,
             "accepted: e2-e4\n",
             gameFile("", 1, 1,
                      {"11,27,\"P\",\"\",\"False\",\"e2-e4\"", "-1,0,\"\",\"\",\"False\",\"\""})},
            {"show",
             {"show", "flip.vrn"},
             0,
             moveList({" 1. e2-e4, \t"}) + picture({"r n b q k b n r", "p p p p p p p p",
                                                    "- = - = - = - =", "= - = - = - = -",
                                                    "- = - = P = - =", "= - = - = - = -",
                                                    "P P P P - P P P", "R N B Q K B N R"}),
             gameFile("", 1, 1,
                      {"11,27,\"P\",\"\",\"False\",\"e2-e4\"", "-1,0,\"\",\"\",\"False\",\"\""})},
        },
        "flip.vrn");
}

// Each capture is taken back before the next one, so all three start from the same position with a
// pawn on b7. Without the option the pawn becomes a queen. A letter in lower case is accepted and
// stored as a capital.
TEST_F(CliRoundTrip, PromotionTakesTheQueenOrThePieceAsked) {
    const std::string ready = copyFixture("cli-promotion-ready.vrn", "p.vrn");
    // Eight half-moves, which make four records. In the seventh the pawn goes from a6, cell 16, to
    // b7, cell 9, and the fourth field keeps the pawn it took.
    const std::vector<std::string> played = {
        "48,32,\"P\",\"\",\"False\",\"a2-a4\"", "15,23,\"p\",\"\",\"False\",\"h7-h6\"",
        "32,24,\"P\",\"\",\"False\",\"a4-a5\"", "23,31,\"p\",\"\",\"False\",\"h6-h5\"",
        "24,16,\"P\",\"\",\"False\",\"a5-a6\"", "31,39,\"p\",\"\",\"False\",\"h5-h4\"",
        "16,9,\"P\",\"p\",\"False\",\"a6-b7\"", "39,47,\"p\",\"\",\"False\",\"h4-h3\""};
    // Adds White's fifth move and the blank half for Black that goes with it: ten lines for five
    // records.
    auto with = [&](const std::string& white) {
        std::vector<std::string> halves = played;
        halves.push_back(white);
        halves.push_back("-1,0,\"\",\"\",\"False\",\"\"");
        return gameFile("Promotion", 0, 5, halves);
    };
    // Ties the fixture to the text built here. If this did not hold, the files expected in the
    // steps would differ for reasons that have nothing to do with promotion.
    ASSERT_EQ(ready, gameFile("Promotion", 0, 4, played));
    runSteps(
        {
            {"taking the rook, no piece asked",
             {"move", "p.vrn", "b7", "a8"},
             0,
             "accepted: b7-a8\n",
             with("9,0,\"P\",\"r\",\"Q\",\"b7-a8\"")},
            {"show the queen",
             {"show", "p.vrn"},
             0,
             moveList({" 1. a2-a4, \th7-h6", " 2. a4-a5, \th6-h5", " 3. a5-a6, \th5-h4",
                       " 4. a6-b7, \th4-h3", " 5. b7-a8, \t"}) +
                 picture(
                     {"Q n b q k b n r", "p - p p p p p -", "- = - = - = - =", "= - = - = - = -",
                      "- = - = - = - =", "= - = - = - = p", "- P P P P P P P", "R N B Q K B N R"}),
             with("9,0,\"P\",\"r\",\"Q\",\"b7-a8\"")},
            {"take it back", {"takeback", "p.vrn"}, 0, "taken back: b7-a8\n", ready},
            {"taking the bishop as a knight",
             {"move", "p.vrn", "b7", "c8", "--promote", "N"},
             0,
             "accepted: b7-c8\n",
             with("9,2,\"P\",\"b\",\"N\",\"b7-c8\"")},
            {"take it back again", {"takeback", "p.vrn"}, 0, "taken back: b7-c8\n", ready},
            {"a rook asked in lower case",
             {"move", "p.vrn", "b7", "a8", "--promote", "r"},
             0,
             "accepted: b7-a8\n",
             with("9,0,\"P\",\"r\",\"R\",\"b7-a8\"")},
        },
        "p.vrn");
}

// The expected bytes are built by the test, and the file is then opened again by show, so writing
// and reading are both covered.
TEST_F(CliTest, NewWritesTheSameBytesAsAnEmptyGame) {
    const RunResult r = run({"new", "club.vrn", "--title", "Club game"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(bytesOf("club.vrn"), gameFile("Club game", 0, 0, {}));
    // The game just written opens and shows the initial position.
    const RunResult shown = run({"show", "club.vrn"});
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, moveList({}) + picture({"r n b q k b n r", "p p p p p p p p",
                                                 "- = - = - = - =", "= - = - = - = -",
                                                 "- = - = - = - =", "= - = - = - = -",
                                                 "P P P P P P P P", "R N B Q K B N R"}));
}

TEST_F(CliTest, UnreadableFileIsBadInputAndStaysAsItWas) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind the superuser";
    }
    const std::string original = copyFixture("cli-club-game.vrn", "locked.vrn");
    fs::permissions(work() / "locked.vrn", fs::perms::none);
    const RunResult r = run({"move", "locked.vrn", "b8", "c6"});
    // The rights must be back before the bytes are compared, since the test could not read the
    // file either.
    fs::permissions(work() / "locked.vrn", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_EQ(bytesOf("locked.vrn"), original);
}

// Makes a disk that is really full, so the error comes from the system and not from a cap on the
// size of files.
TEST_F(CliTest, AFullDiskIsToldAsSuchAndLeavesTheFileAsItWas) {
    if (geteuid() != 0 || !fs::exists("/usr/bin/unshare")) {
        GTEST_SKIP() << "a full disk of the test's own is a small tmpfs in a mount namespace, "
                        "which only the superuser may make";
    }
    copyFixture("cli-club-game.vrn", "original.vrn");
    // The folder serves as the mount point. The script names it without a path, since it runs in
    // the work folder.
    fs::create_directories(work() / "disk");
    // A disk of 32 KiB, filled up but for the game file, in a mount namespace of the tool's own:
    // the disk goes with it. What became of the file is told after the tool's output.
    const std::string script =
        "mount -t tmpfs -o size=32k none disk || exit 99; cp original.vrn disk/game.vrn; "
        "head -c 65536 /dev/zero > disk/fill 2>/dev/null; \"$0\" move disk/game.vrn b8 c6; "
        "status=$?; if cmp -s original.vrn disk/game.vrn; then echo as it was; else echo "
        "changed; fi; exit $status";
    // After -c and the script, sh takes the next word as $0, which is how the tool's path reaches
    // the script without being quoted inside it. The tool's status is put aside before cmp runs,
    // as each command replaces $?.
    const RunResult r =
        runOther("/usr/bin/unshare", {"-m", "/bin/sh", "-c", script, VARNEL_CLI_PATH});
    // The script keeps 99 for a mount that failed, so that case is not mistaken for an answer of
    // the tool.
    ASSERT_NE(r.status, 99) << r.err;
    EXPECT_EQ(r.status, 2) << r.err;
    // This line is the script's own. Nothing stands before it, so the tool wrote nothing to
    // stdout.
    EXPECT_EQ(r.out, "as it was\n");
    EXPECT_EQ(r.err.rfind("varnel-cli: The game was not saved, since the disk is full (", 0), 0u)
        << r.err;
    EXPECT_NE(r.err.find("No space left on device). Make room on it and save again; the file is "
                         "as it was.\n"),
              std::string::npos)
        << r.err;
    // A full disk is something users can put right themselves, so the message must not send them
    // to support.
    EXPECT_EQ(r.err.find("tech support"), std::string::npos) << r.err;
}

TEST_F(CliTest, FailedSaveLeavesTheFileAsItWas) {
    const std::string original = copyFixture("cli-club-game.vrn", "game.vrn");
    // Room for the error log's lines but not for the game: the save fails part way through.
    const RunResult r = run({"move", "game.vrn", "b8", "c6"}, 120);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("not saved"), std::string::npos) << r.err;
    EXPECT_EQ(bytesOf("game.vrn"), original);
    // A save that broke off may leave no half-written file beside the game, so the game must be
    // the one entry in the folder.
    for (const auto& entry : fs::directory_iterator(work())) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name, "game.vrn") << "left behind: " << name;
    }
}

// An error inside the game does not undo the move: the status is 0 and the move is accepted and
// stored, while the error is told on stderr and written to the log.
TEST_F(CliTest, FailureInsideTheGameIsReportedAsTheProgramDoes) {
    copyFixture("cli-club-game.vrn", "game.vrn");
    // The telephone number in the message comes from the user's settings, so the text expected
    // below depends on this file.
    writeSettings("[support]\r\ntelephone=555-0100\r\n");
    // A knight may be dropped on the spare cell; that cell has no rank for the move text.
    const RunResult r = run({"move", "game.vrn", "b8", "65", "--any"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "accepted: b8-b8\n");
    // Checked as a beginning, since the address that follows is not set by this test.
    EXPECT_EQ(r.err.rfind("varnel-cli: Subscript out of range. Please contact tech support at "
                          "555-0100 or write to ",
                          0),
              0U)
        << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    const std::string log = readBytes(errorLog());
    EXPECT_FALSE(fs::exists(work() / "vrnerror.log"));
    // The size allows ten characters before the first slash and a single entry after them. Those
    // ten are not compared; the rest of the entry is.
    ASSERT_EQ(log.size(), 10 + std::string("/Subscript out of range/addmove\r\n").size()) << log;
    EXPECT_EQ(log.substr(10), "/Subscript out of range/addmove\r\n");
    // The target cell 65 is recorded correctly even though the text names b8 twice, so the cells
    // and not the text tell where the knight went.
    EXPECT_NE(bytesOf("game.vrn").find("1,65,\"n\",\"\",\"False\",\"b8-b8\"\r\n"),
              std::string::npos);
}

TEST_F(CliTest, HelpListsEverySubcommand) {
    const RunResult r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    // Each name is looked for with its arguments and after the tool's own name, so the form of the
    // usage line is checked too.
    for (const char* name : {"new FILE", "move FILE FROM TO", "show FILE", "takeback FILE"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(r.out.find(std::string("varnel-cli ") + name), std::string::npos) << r.out;
    }
}

// The cases come from a table in a shared header. Each one plays its opening moves, tries one move
// under the rules of chess and, if that is refused, tries it again with --any.
TEST_F(CliTest, AMoveThatIsNotChessIsRefusedUnlessAnyIsGiven) {
    for (const auto& row : varnel::testing::chessRefusalCases()) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(run({"new", "game.vrn"}).status, 0);
        for (const std::string& m : row.moves) {
            // A move is four characters, so "e2e4" is split into "e2" and "e4".
            const RunResult r = run({"move", "game.vrn", m.substr(0, 2), m.substr(2, 2)});
            ASSERT_EQ(r.status, 0) << m << ": " << r.out << r.err;
        }
        const std::string before = bytesOf("game.vrn");
        const RunResult held = run({"move", "game.vrn", row.from, row.to});
        // An empty reason marks a move that is legal chess and must simply be accepted.
        if (std::string(row.reason).empty()) {
            EXPECT_EQ(held.status, 0) << held.err;
            EXPECT_EQ(held.out, "accepted: " + std::string(row.from) + "-" + row.to + "\n");
        } else {
            EXPECT_EQ(held.status, 1);
            EXPECT_EQ(held.out, "refused: " + std::string(row.reason) +
                                    " (--any plays it as the move rules allow)\n");
            EXPECT_EQ(held.err, "");
            // Compared before the move is tried with --any, which does change the file.
            EXPECT_EQ(bytesOf("game.vrn"), before);
            const RunResult free = run({"move", "game.vrn", row.from, row.to, "--any"});
            EXPECT_EQ(free.status, 0) << free.err;
            EXPECT_EQ(free.out.rfind("accepted: ", 0), 0U) << free.out;
        }
        // new refuses to write over an existing game, so the file has to go before the next row
        // starts.
        fs::remove(work() / "game.vrn");
    }
}

}  // namespace
