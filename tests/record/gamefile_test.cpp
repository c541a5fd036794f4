#include "record/gamefile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "record/replay.h"
#include "record/textencoding.h"
#include "recordfixture.h"
#include "filesizelimit.h"
#include "scratchfolder.h"

namespace varnel::testing {
namespace {

namespace fs = std::filesystem;

const std::string ClubGame =
    "\"varnel file starts here:\"\r\n"
    "\"Club game\"\r\n"
    "0\r\n"
    "2\r\n"
    "52,36,\"P\",\"\",\"False\",\"e2-e4\"\r\n"
    "12,28,\"p\",\"\",\"False\",\"e7-e5\"\r\n"
    "62,45,\"N\",\"\",\"False\",\"g1-f3\"\r\n"
    "-1,0,\"\",\"\",\"False\",\"\"\r\n"
    "2,\"\",\"move.txt\",0,\"\",1,1,0\r\n"
    "\"varnel file ends here:\"\r\n";

const std::vector<Drag> ClubMoves = {{"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}};

std::string dataFile(const std::string& name) {
    return std::string(VARNEL_TEST_DATA_DIR) + "/" + name;
}

MailOptions clubMail() {
    MailOptions m;
    m.SendMethod = 2;
    m.OutputFile = "move.txt";
    m.IncludeMoveList = 1;
    m.IncludeBoard = 1;
    return m;
}

MailOptions oldMail() {
    MailOptions m;
    m.SendMethod = 1;
    m.Recipient = "old@example.org";
    m.LaunchApp = 1;
    m.AppPath = "/usr/bin/true";
    m.IncludeBoard = 1;
    m.IncludeData = 1;
    return m;
}

// The game of the worked example, as a player makes it.
void playClubGame(TestGame& t) {
    t.playAll(ClubMoves);
    t.files.title = "Club game";
    t.game.MailOptions = clubMail();
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t at = s.find(from); at != std::string::npos;
         at = s.find(from, at + to.size())) {
        s.replace(at, from.size(), to);
    }
    return s;
}

std::vector<std::string> leftoverTemporaries(const fs::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().filename().string().find(".tmp-") != std::string::npos) {
            out.push_back(entry.path().filename().string());
        }
    }
    return out;
}

// The reports made under the procedure's name.
std::vector<std::string> reportsOf(const std::vector<std::string>& errors,
                                   const std::string& name) {
    std::vector<std::string> out;
    for (const auto& e : errors) {
        if (e.ends_with("/" + name)) {
            out.push_back(e);
        }
    }
    return out;
}

// ---- writing

TEST(SaveGame, WritesTheWorkedExampleByteForByte) {
    ScratchFolder folder;
    TestGame t;
    playClubGame(t);
    t.board.clearCalls();

    EXPECT_TRUE(SaveGame(t.game, t.files, "club.vrn"));

    EXPECT_EQ(readBytes("club.vrn"), ClubGame);
    EXPECT_EQ(readBytes(dataFile("record-club-game.vrn")), ClubGame);
    EXPECT_EQ(t.game.core.GameDirty, FalseValue);
    EXPECT_EQ(t.game.GamePath, "club.vrn");
    EXPECT_EQ(t.files.caption, "Varnel (club.vrn)");
    EXPECT_TRUE(t.files.saveEnabled);
    EXPECT_EQ(t.board.callsStartingWith("busy"), (std::vector<std::string>{"busy on", "busy off"}));
    EXPECT_TRUE(t.board.errors.empty());
    EXPECT_TRUE(leftoverTemporaries(folder.path()).empty());
}

TEST(SaveGame, AGameWithoutMovesHasSixLines) {
    TestGame t;
    t.files.title = "Fresh";
    const std::string text = gameFileText(t.game, t.files.title);
    EXPECT_EQ(text,
              "\"varnel file starts here:\"\r\n\"Fresh\"\r\n0\r\n0\r\n"
              "0,\"\",\"\",0,\"\",0,0,0\r\n\"varnel file ends here:\"\r\n");
}

TEST(SaveGame, ABlackHalfTakenBackKeepsItsFieldsButNotItsText) {
    TestGame t;
    t.playAll({{"e2", "e4"}, {"d7", "d5"}, {"e4", "d5"}, {"d8", "d5"}});
    TakeBack(t.game);
    const std::string text = gameFileText(t.game, "");
    EXPECT_NE(text.find("\r\n36,27,\"P\",\"p\",\"False\",\"e4-d5\"\r\n"
                        "-1,27,\"q\",\"P\",\"False\",\"\"\r\n"),
              std::string::npos)
        << text;
}

TEST(SaveGame, NeverWritesADoubleQuoteInsideAText) {
    TestGame t;
    t.game.MailOptions.Recipient = "\"Bob\" <bob@example.org>";
    t.game.MailOptions.AppPath = "\"/usr/bin/mail\"";
    MoveRecord r;
    r.Half[0] = half(52, 36, "P\"", "", "Fa\"lse", "e2\"-e4");
    r.Half[1] = blackToMove();
    t.game.history.replace({MoveRecord{}, r});
    const std::string text = gameFileText(t.game, "He said \"go\"");
    EXPECT_EQ(text,
              "\"varnel file starts here:\"\r\n\"He said go\"\r\n0\r\n1\r\n"
              "52,36,\"P\",\"\",\"False\",\"e2-e4\"\r\n-1,0,\"\",\"\",\"False\",\"\"\r\n"
              "0,\"Bob <bob@example.org>\",\"\",0,\"/usr/bin/mail\",0,0,0\r\n"
              "\"varnel file ends here:\"\r\n");
}

TEST(SaveGame, ReplacesAnOldFileAndKeepsItsPermissions) {
    ScratchFolder folder;
    writeBytes("club.vrn", "old content\r\n");
    ASSERT_EQ(::chmod("club.vrn", 0640), 0);
    TestGame t;
    playClubGame(t);
    EXPECT_TRUE(SaveGame(t.game, t.files, "club.vrn"));
    EXPECT_EQ(readBytes("club.vrn"), ClubGame);
    struct stat st {};
    ASSERT_EQ(::stat("club.vrn", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_TRUE(leftoverTemporaries(folder.path()).empty());
}

TEST(SaveGame, WritesThroughASymbolicLink) {
    ScratchFolder folder;
    writeBytes("real.vrn", "old");
    fs::create_symlink("real.vrn", "link.vrn");
    TestGame t;
    playClubGame(t);
    EXPECT_TRUE(SaveGame(t.game, t.files, "link.vrn"));
    EXPECT_TRUE(fs::is_symlink("link.vrn"));
    EXPECT_EQ(readBytes("real.vrn"), ClubGame);
    EXPECT_EQ(t.files.caption, "Varnel (link.vrn)");
}

// Ways a save fails even for root: each leaves what stood at the target as it was.
struct FailedSaveCase {
    const char* name;
    // Prepares the folder and returns the path to save to.
    std::function<std::string(const ScratchFolder&)> prepare;
    // Made to fail for the save itself, undone afterwards.
    bool limitFileSize;
    bool tooManyRecords;
};

    void (*m_oldHandler)(int) = nullptr;
};

const std::vector<FailedSaveCase>& failedSaveCases() {
    static const std::vector<FailedSaveCase> cases = {
        {"the target's folder has vanished",
         [](const ScratchFolder& f) {
             fs::create_directory(f.path() / "gone");
             fs::remove(f.path() / "gone");
             return f.file("gone/club.vrn");
         },
         false, false},
        {"the target is a folder that holds a file",
         [](const ScratchFolder& f) {
             fs::create_directory(f.path() / "club.vrn");
             writeBytes(f.path() / "club.vrn" / "keep.txt", "kept");
             return f.file("club.vrn");
         },
         false, false},
        {"the disk takes no more bytes",
         [](const ScratchFolder& f) {
             writeBytes(f.path() / "club.vrn", "old game\r\n");
             return f.file("club.vrn");
         },
         true, false},
        {"more records than the file can hold",
         [](const ScratchFolder& f) {
             writeBytes(f.path() / "club.vrn", "old game\r\n");
             return f.file("club.vrn");
         },
         false, true},
    };
    return cases;
}

// What stands at path: a file's bytes, or a folder's names and their bytes.
std::string snapshot(const std::string& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        std::string out = "folder:";
        for (const auto& e : fs::directory_iterator(path)) {
            out += e.path().filename().string() + "=" + readBytes(e.path()) + ";";
        }
        return out;
    }
    return fs::exists(path, ec) ? "file:" + readBytes(path) : "nothing";
}

TEST(SaveGame, AFailedSaveLeavesTheOldFileAndTheChangedFlag) {
    for (const auto& row : failedSaveCases()) {
        SCOPED_TRACE(row.name);
        ScratchFolder folder;
        const std::string path = row.prepare(folder);
        const std::string before = snapshot(path);
        TestGame t;
        playClubGame(t);
        if (row.tooManyRecords) {
            std::vector<MoveRecord> many(32769);
            for (auto& r : many) {
                r.Half[0] = half(52, 36, "P", "", "False", "e2-e4");
                r.Half[1] = half(12, 28, "p", "", "False", "e7-e5");
            }
            t.game.history.replace(std::move(many));
        }
        ASSERT_EQ(t.game.core.GameDirty, TrueValue);

        bool saved = true;
        if (row.limitFileSize) {
            FileSizeLimit limit(40);
            saved = SaveGame(t.game, t.files, path);
        } else {
            saved = SaveGame(t.game, t.files, path);
        }

        EXPECT_FALSE(saved);
        EXPECT_EQ(snapshot(path), before);
        EXPECT_EQ(t.game.core.GameDirty, TrueValue);
        ASSERT_EQ(t.board.errors.size(), 1u);
        EXPECT_TRUE(t.board.errors[0].ends_with("/SaveGame")) << t.board.errors[0];
        // The caption, the file name and the Save command are set as by a good save.
        EXPECT_EQ(t.game.GamePath, path);
        EXPECT_EQ(t.files.caption, "Varnel (" + path + ")");
        EXPECT_TRUE(t.files.saveEnabled);
        EXPECT_FALSE(t.board.busy);
        EXPECT_TRUE(leftoverTemporaries(folder.path()).empty());
    }
}

// ---- reading

TEST(LoadGame, OpensTheWorkedExample) {
    TestGame expected;
    playClubGame(expected);

    TestGame t;
    t.board.clearCalls();
    const std::string path = dataFile("record-club-game.vrn");
    EXPECT_TRUE(LoadGame(t.game, t.files, path));

    EXPECT_EQ(t.files.title, "Club game");
    EXPECT_EQ(t.game.core.BoardFlipped, 0);
    ASSERT_EQ(t.game.history.lastIndex(), 2);
    const auto& r = t.game.history.records();
    expectHalf(r[1].Half[0], half(52, 36, "P", "", "False", "e2-e4"));
    expectHalf(r[1].Half[1], half(12, 28, "p", "", "False", "e7-e5"));
    expectHalf(r[2].Half[0], half(62, 45, "N", "", "False", "g1-f3"));
    expectHalf(r[2].Half[1], blackToMove());
    EXPECT_EQ(t.game.MailOptions, clubMail());
    EXPECT_EQ(t.position(), expected.position());
    EXPECT_EQ(t.game.core.SideToMove, 1);
    EXPECT_EQ(t.board.lines(), (std::vector<std::string>{" 1. e2-e4, \te7-e5", " 2. g1-f3, \t"}));
    EXPECT_EQ(t.game.core.GameDirty, FalseValue);
    EXPECT_EQ(t.game.MailOptionsSet, TrueValue);
    EXPECT_EQ(t.game.GamePath, path);
    EXPECT_EQ(t.files.caption, "Varnel (" + path + ")");
    EXPECT_TRUE(t.files.saveEnabled);
    EXPECT_FALSE(t.board.switchVisible);
    EXPECT_FALSE(t.board.busy);
    EXPECT_TRUE(t.board.errors.empty());
    EXPECT_TRUE(t.files.warnings.empty());
}

struct RoundTripCase {
    const char* name;
    std::function<void(TestGame&)> make;
};

const std::vector<RoundTripCase>& roundTripCases() {
    static const std::vector<RoundTripCase> cases = {
        {"no moves", [](TestGame& t) { t.files.title = "Empty"; }},
        {"the worked example", playClubGame},
        {"white to move",
         [](TestGame& t) {
             t.playAll({{"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}, {"b8", "c6"}});
         }},
        {"flipped board with moves",
         [](TestGame& t) {
             t.turn();
             t.playAll({{"d2", "d4"}, {"d7", "d5"}, {"c1", "f4"}});
         }},
        {"flipped board without moves", [](TestGame& t) { t.turn(); }},
        {"promotions of both colours",
         [](TestGame& t) {
             t.board.promotionAnswers = {1, 3};
             t.playAll({{"a2", "a4"},
                        {"b7", "b5"},
                        {"a4", "b5"},
                        {"h7", "h5"},
                        {"b5", "b6"},
                        {"h5", "h4"},
                        {"b6", "a7"},
                        {"h4", "h3"},
                        {"a7", "b8"},
                        {"h3", "g2"},
                        {"e2", "e3"},
                        {"g2", "f1"}});
         }},
        {"a black half blanked by take back",
         [](TestGame& t) {
             t.playAll({{"e2", "e4"}, {"d7", "d5"}, {"e4", "d5"}, {"d8", "d5"}});
             TakeBack(t.game);
         }},
        {"a knight parked on the SpareCell",
         [](TestGame& t) {
             t.playAll({{"e2", "e4"}, {"b8", "spare"}, {"d2", "d4"}});
         }},
        {"texts in UTF-8",
         [](TestGame& t) {
             t.files.title = "Partie d’échecs — Zürich";
             t.game.MailOptions.Recipient = "Jürgen <j@example.org>";
             t.game.MailOptions.AppPath = "/opt/Post €/bin/send";
         }},
        {"every mail option set",
         [](TestGame& t) {
             t.game.MailOptions = oldMail();
             t.game.MailOptions.OutputFile = "out, with comma.txt";
             t.playAll({{"e2", "e4"}});
         }},
    };
    return cases;
}

TEST(GameFile, SaveOpenSaveGivesTheSameBytes) {
    for (const auto& row : roundTripCases()) {
        SCOPED_TRACE(row.name);
        ScratchFolder folder;
        TestGame first;
        row.make(first);
        ASSERT_TRUE(SaveGame(first.game, first.files, "first.vrn"));

        TestGame second;
        ASSERT_TRUE(LoadGame(second.game, second.files, "first.vrn"));
        EXPECT_EQ(second.position(), first.position());
        EXPECT_EQ(second.game.core.SideToMove, first.game.core.SideToMove);
        EXPECT_EQ(second.game.core.BoardFlipped, first.game.core.BoardFlipped);
        EXPECT_EQ(second.board.lines(), first.board.lines());
        EXPECT_EQ(second.files.title, first.files.title);
        EXPECT_EQ(second.game.MailOptions, first.game.MailOptions);
        // Opening counts the game unchanged, flipped and with moves or not.
        EXPECT_EQ(second.game.core.GameDirty, FalseValue);
        EXPECT_TRUE(second.board.errors.empty());

        ASSERT_TRUE(SaveGame(second.game, second.files, "second.vrn"));
        EXPECT_EQ(readBytes("second.vrn"), readBytes("first.vrn"));
    }
}

// A file of the given bytes in the scratch folder, opened into a game that holds a game of its
// own (a position, a title, an orientation and mail options) beforehand.
struct ReadCase {
    const char* name;
    std::string bytes;
    std::string title;
    std::int16_t flipped;
    std::vector<HalfMove> halves;  // Half(0) and Half(1) of records 1 to N in turn
    MailOptions mail;
    std::vector<std::string> errors;
};

std::vector<HalfMove> clubHalves() {
    return {half(52, 36, "P", "", "False", "e2-e4"), half(12, 28, "p", "", "False", "e7-e5"),
            half(62, 45, "N", "", "False", "g1-f3"), blackToMove()};
}

const std::string Marker = "\"varnel file starts here:\"\r\n";

const std::vector<ReadCase>& readCases() {
    const std::string pastEnd = "Input past end of file/LoadGame";
    static const std::vector<ReadCase> cases = {
        {"the worked example", ClubGame, "Club game", 0, clubHalves(), clubMail(), {}},
        {"junk lines before the start marker",
         readBytes(dataFile("record-junk-before-marker.vrn")),
         "Club game",
         0,
         clubHalves(),
         clubMail(),
         {}},
        {"a missing end marker",
         readBytes(dataFile("record-no-end-marker.vrn")),
         "Club game",
         0,
         clubHalves(),
         clubMail(),
         {}},
        {"line feeds without carriage returns",
         replaceAll(ClubGame, "\r\n", "\n"),
         "Club game",
         0,
         clubHalves(),
         clubMail(),
         {}},
        {"every field on a line of its own",
         replaceAll(ClubGame, ",", "\r\n"),
         "Club game",
         0,
         clubHalves(),
         clubMail(),
         {}},
        {"empty lines between the lines",
         replaceAll(ClubGame, "\r\n", "\r\n\r\n"),
         "Club game",
         0,
         clubHalves(),
         clubMail(),
         {}},
        {"blanks in front of the fields",
         replaceAll(replaceAll(ClubGame, ",", ",  "), "\r\n", "\r\n\t"),
         "Club game",
         0,
         clubHalves(),
         clubMail(),
         {}},
        {"texts without quotes are read to the comma",
         replaceAll(ClubGame, "52,36,\"P\",\"\",\"False\",\"e2-e4\"", "52,36,P,,False,e2-e4"),
         "Club game",
         0,
         clubHalves(),
         clubMail(),
         {}},
        {"what follows a closing quote is dropped",
         replaceAll(replaceAll(ClubGame, "\"Club game\"", "\"Club game\" (rated)"), "52,36,\"P\",",
                    "52,36,\"P\"xyz,"),
         "Club game",
         0,
         clubHalves(),
         clubMail(),
         {}},
        {"letters in a number read as 0",
         replaceAll(ClubGame, "62,45,", "6x2,45,"),
         "Club game",
         0,
         {clubHalves()[0], clubHalves()[1], half(0, 45, "N", "", "False", "g1-f3"), blackToMove()},
         clubMail(),
         {}},
        {"a number beyond 16 bits reads as 0",
         replaceAll(ClubGame, "62,45,", "70000,45,"),
         "Club game",
         0,
         {clubHalves()[0], clubHalves()[1], half(0, 45, "N", "", "False", "g1-f3"), blackToMove()},
         clubMail(),
         {}},
        {"letters in the count read as no moves",
         Marker + "\"No moves\"\r\n0\r\ntwo\r\n2,\"\",\"move.txt\",0,\"\",1,1,0\r\n",
         "No moves",
         0,
         {},
         clubMail(),
         {}},
        {"a flipped board",
         Marker + "\"Turned\"\r\n1\r\n0\r\n2,\"\",\"move.txt\",0,\"\",1,1,0\r\n",
         "Turned",
         1,
         {},
         clubMail(),
         {}},
        {"a double quote in an unquoted title is dropped",
         replaceAll(ClubGame, "\"Club game\"", "Club \"A\" game"),
         "Club A game",
         0,
         clubHalves(),
         clubMail(),
         {}},
        {"a quoted text may span lines",
         replaceAll(ClubGame, "\"move.txt\"", "\"move,\r\ntxt\""),
         "Club game",
         0,
         clubHalves(),
         [] {
             MailOptions m = clubMail();
             m.OutputFile = "move,\r\ntxt";
             return m;
         }(),
         {}},
        {"Windows-1252 text becomes UTF-8",
         readBytes(dataFile("record-windows-1252.vrn")),
         "Partie d'échecs €",
         0,
         clubHalves(),
         clubMail(),
         {}},
        {"UTF-8 text stays as it is",
         replaceAll(ClubGame, "\"Club game\"", "\"Partie d’échecs — Zürich\""),
         "Partie d’échecs — Zürich",
         0,
         clubHalves(),
         clubMail(),
         {}},
        {"what follows the mail options is ignored",
         ClubGame + "\"more\",1,2,3\r\n" + Marker + "\"Other\"\r\n",
         "Club game",
         0,
         clubHalves(),
         clubMail(),
         {}},
        {"a file that ends after the first half-move",
         readBytes(dataFile("record-short-file.vrn")),
         "Club game",
         0,
         {half(52, 36, "P", "", "False", "e2-e4"), HalfMove{}, HalfMove{}, HalfMove{}},
         oldMail(),
         {pastEnd, pastEnd, pastEnd, pastEnd}},
        {"a file that ends inside a half-move line",
         ClubGame.substr(0, ClubGame.find(",\"\",\"False\",\"e7-e5\"")),
         "Club game",
         0,
         {half(52, 36, "P", "", "False", "e2-e4"), half(12, 28, "p", "", "", ""), HalfMove{},
          HalfMove{}},
         oldMail(),
         {pastEnd, pastEnd, pastEnd, pastEnd}},
        {"a file that ends after the title",
         Marker + "\"Only a title\"\r\n",
         "Only a title",
         1,
         {},
         oldMail(),
         {pastEnd, pastEnd, pastEnd}},
        {"a file that ends before the mail options",
         ClubGame.substr(0, ClubGame.find("2,\"\",\"move.txt\"")),
         "Club game",
         0,
         clubHalves(),
         oldMail(),
         {pastEnd}},
        {"a mail options line cut short",
         ClubGame.substr(0, ClubGame.find(",0,\"\",1,1,0")),
         "Club game",
         0,
         clubHalves(),
         [] {
             MailOptions m = oldMail();
             m.SendMethod = 2;
             m.Recipient = "";
             m.OutputFile = "move.txt";
             return m;
         }(),
         {pastEnd}},
        {"a text whose closing quote never comes",
         Marker + "\"Club game\r\n0\r\n0\r\n",
         "Club game\r\n0\r\n0\r\n",
         1,
         {},
         oldMail(),
         {pastEnd, pastEnd, pastEnd}},
    };
    return cases;
}

TEST(LoadGame, ReadsTolerantly) {
    for (const auto& row : readCases()) {
        SCOPED_TRACE(row.name);
        ScratchFolder folder;
        writeBytes("game.vrn", row.bytes);
        TestGame t;
        t.turn();
        t.files.title = "Before";
        t.game.MailOptions = oldMail();

        EXPECT_TRUE(LoadGame(t.game, t.files, "game.vrn"));

        EXPECT_EQ(t.files.title, row.title);
        EXPECT_EQ(t.game.core.BoardFlipped, row.flipped);
        ASSERT_EQ(static_cast<std::size_t>(t.game.history.lastIndex()) * 2, row.halves.size());
        for (std::size_t k = 0; k < row.halves.size(); ++k) {
            SCOPED_TRACE("half " + std::to_string(k));
            expectHalf(t.game.history.records()[k / 2 + 1].Half[k % 2], row.halves[k]);
        }
        EXPECT_EQ(t.game.MailOptions, row.mail);
        // The replay may report halves it cannot play; these are the load's own reports.
        EXPECT_EQ(reportsOf(t.board.errors, "LoadGame"), row.errors);
        EXPECT_TRUE(t.files.warnings.empty());
        EXPECT_EQ(t.files.caption, "Varnel (game.vrn)");
        EXPECT_EQ(t.game.GamePath, "game.vrn");
        EXPECT_EQ(t.game.core.GameDirty, FalseValue);
        EXPECT_EQ(t.game.MailOptionsSet, TrueValue);
        EXPECT_TRUE(isValidUtf8(t.files.title));
    }
}

TEST(LoadGame, ReportsAtMostEightMissingLinesAndCountsTheRest) {
    ScratchFolder folder;
    writeBytes("short.vrn", Marker + "\"Long game\"\r\n0\r\n32767\r\n");
    TestGame t;
    EXPECT_TRUE(LoadGame(t.game, t.files, "short.vrn"));
    // 2 x 32767 half-move lines and the mail options line are missing.
    std::vector<std::string> expected(8, "Input past end of file/LoadGame");
    expected.push_back("Input past end of file: 65527 more lines are missing/LoadGame");
    EXPECT_EQ(reportsOf(t.board.errors, "LoadGame"), expected);
    EXPECT_EQ(t.game.history.lastIndex(), 32767);
    EXPECT_EQ(t.game.core.ReplayMode, FalseValue);
    EXPECT_EQ(t.board.lines().size(), 32767u);
}

struct InvalidCase {
    const char* name;
    std::string bytes;
};

const std::vector<InvalidCase>& invalidCases() {
    static const std::vector<InvalidCase> cases = {
        {"an empty file", ""},
        {"text without the start marker", readBytes(dataFile("record-not-a-game.vrn"))},
        {"nothing after the start marker", Marker},
        {"only empty lines after the start marker", Marker + "\r\n\r\n  \r\n"},
        {"a marker without its colon", replaceAll(ClubGame, "starts here:", "starts here")},
        {"the marker inside a longer text",
         replaceAll(ClubGame, "\"varnel file starts here:\"", "\"varnel file starts here: x\"")},
        {"a negative count", replaceAll(ClubGame, "0\r\n2\r\n", "0\r\n-1\r\n")},
        {"a count above 32767", replaceAll(ClubGame, "0\r\n2\r\n", "0\r\n32768\r\n")},
        {"a count far beyond 16 bits",
         replaceAll(ClubGame, "0\r\n2\r\n", "0\r\n999999999999999999999999\r\n")},
        {"bytes that are no text", std::string("\0\x01\xff\xfe,\"\0\0", 8)},
    };
    return cases;
}

TEST(LoadGame, AFileThatIsNotValidLeavesTheGame) {
    for (const auto& row : invalidCases()) {
        SCOPED_TRACE(row.name);
        ScratchFolder folder;
        writeBytes("bad.vrn", row.bytes);
        TestGame t;
        t.playAll({{"e2", "e4"}});
        t.files.title = "Mine";
        t.game.MailOptions = oldMail();
        t.game.GamePath = "mine.vrn";
        const std::string position = t.position();

        EXPECT_FALSE(LoadGame(t.game, t.files, "bad.vrn"));

        EXPECT_EQ(t.files.warnings, std::vector<std::string>{"Data file is not valid."});
        EXPECT_TRUE(t.board.errors.empty());
        EXPECT_EQ(t.files.caption, "Varnel");
        EXPECT_EQ(t.game.GamePath, "");
        EXPECT_FALSE(t.files.saveEnabled);
        EXPECT_FALSE(t.board.busy);
        EXPECT_EQ(t.position(), position);
        EXPECT_EQ(t.game.history.lastIndex(), 1);
        EXPECT_EQ(t.files.title, "Mine");
        EXPECT_EQ(t.game.MailOptions, oldMail());
        EXPECT_EQ(t.game.core.GameDirty, TrueValue);
        EXPECT_EQ(t.game.core.BoardFlipped, 0);
    }
}

struct UnreadableCase {
    const char* name;
    std::function<std::string(const ScratchFolder&)> prepare;
};

const std::vector<UnreadableCase>& unreadableCases() {
    static const std::vector<UnreadableCase> cases = {
        {"no such file", [](const ScratchFolder&) { return std::string("missing.vrn"); }},
        {"a folder",
         [](const ScratchFolder& f) {
             fs::create_directory(f.path() / "folder.vrn");
             return std::string("folder.vrn");
         }},
        {"a named pipe nobody writes to",
         [](const ScratchFolder& f) {
             ::mkfifo(f.file("pipe.vrn").c_str(), 0600);
             return std::string("pipe.vrn");
         }},
        {"a device that never ends", [](const ScratchFolder&) { return std::string("/dev/zero"); }},
    };
    return cases;
}

TEST(LoadGame, AFileThatCannotBeReadIsReportedOnce) {
    for (const auto& row : unreadableCases()) {
        SCOPED_TRACE(row.name);
        ScratchFolder folder;
        const std::string path = row.prepare(folder);
        TestGame t;
        t.playAll({{"e2", "e4"}});
        t.files.title = "Mine";
        t.game.GamePath = "mine.vrn";
        const std::string position = t.position();

        EXPECT_FALSE(LoadGame(t.game, t.files, path));

        ASSERT_EQ(t.board.errors.size(), 1u);
        EXPECT_TRUE(t.board.errors[0].ends_with("/LoadGame")) << t.board.errors[0];
        EXPECT_TRUE(t.files.warnings.empty());
        EXPECT_EQ(t.files.caption, "Varnel");
        EXPECT_EQ(t.game.GamePath, "");
        EXPECT_FALSE(t.files.saveEnabled);
        EXPECT_FALSE(t.board.busy);
        EXPECT_EQ(t.position(), position);
        EXPECT_EQ(t.files.title, "Mine");
        EXPECT_EQ(t.game.history.lastIndex(), 1);
    }
}

TEST(LoadGame, KeepsMemoryBoundedWhateverTheFileHolds) {
    ScratchFolder folder;
    // Eight megabytes of junk on one line before the game, a title of 100,000 two-byte letters
    // and an endless move text.
    std::string longTitle = "a";
    for (int k = 0; k < 100000; ++k) {
        longTitle += "é";
    }
    std::string bytes = std::string(8 * 1024 * 1024, 'x') + "\r\n" + ClubGame;
    bytes = replaceAll(bytes, "\"Club game\"", "\"" + longTitle + "\"");
    bytes = replaceAll(bytes, "\"g1-f3\"", "\"" + std::string(1000000, 'g') + "\"");
    writeBytes("big.vrn", bytes);

    TestGame t;
    EXPECT_TRUE(LoadGame(t.game, t.files, "big.vrn"));
    EXPECT_LE(t.files.title.size(), 64u * 1024u);
    EXPECT_GE(t.files.title.size(), 64u * 1024u - 1u);
    // Cut between letters, never inside one: the title is still UTF-8 and was not converted.
    EXPECT_TRUE(isValidUtf8(t.files.title));
    EXPECT_EQ(t.files.title.substr(0, 5), "aéé");
    EXPECT_LE(t.game.history.records()[2].Half[0].MoveText.size(), 256u);
    EXPECT_EQ(t.game.MailOptions, clubMail());
    EXPECT_TRUE(t.board.errors.empty());
}

}  // namespace
}  // namespace varnel::testing
