/*
 * Writes and reads game files, first as plain text through gameFileText and readGameFile, then
 * through SaveGame and LoadGame with a whole game, its board, its move list and a scripted view.
 * Tables of cases hold bytes or drags together with the result expected, and several tests share
 * them, so a new row reaches more than one test. The reading tests hand the same bytes out in
 * blocks of different sizes, since the result must not depend on where a block ends. The later
 * tests compare an opened game with one that was played live, through saving, opening, replaying
 * and taking back.
 */
#include "record/gamefile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/boardview.h"
#include "core/textencoding.h"
#include "core/types.h"
#include "filesizelimit.h"
#include "gamestate.h"
#include "record/gamefileformat.h"
#include "record/replay.h"
#include "recordfixture.h"
#include "scratchfolder.h"
#include "scriptedfileview.h"
#include "stringsource.h"

namespace varnel::testing {
namespace {

namespace fs = std::filesystem;

// The lines are the start marker, the title, the orientation (0 is normal), the number of records,
// two half-moves for each record, the mail options and the end marker. A half-move holds its from
// and to squares, counted from a8 = 0 so that e2 is 52, the moved piece, the taken piece, the
// promotion and the text. A from square of -1 is a half-move not played: here it is Black's turn
// in record 2.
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

// The same three half-moves as drags, so that a game played live can be compared with the one in
// the file.
const std::vector<Drag> ClubMoves = {{"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}};

// White's pawn on e5 and Black's d7-d5 right beside it: White may take en passant.
const std::vector<Drag> BesideWhitesPawn = {{"e2", "e4"}, {"a7", "a6"}, {"e4", "e5"}, {"d7", "d5"}};

std::string dataFile(const std::string& name) {
    // The folder has to be an absolute path: one test expects the opened game's path to equal this
    // text exactly.
    return std::string(VARNEL_TEST_DATA_DIR) + "/" + name;
}

// The options in the last line but one of ClubGame: 2 for the method File, no recipient,
// "move.txt", no application to launch and no path for it, then 1, 1, 0 for move list, board and
// data.
MailOptions clubMail() {
    MailOptions m;
    m.SendMethod = MailMethod::File;
    m.OutputFile = "move.txt";
    m.IncludeMoveList = true;
    m.IncludeBoard = true;
    return m;
}

// Differs from clubMail in the method, the recipient, the application and the data flag, so an
// option that a reading failed to replace, or replaced without need, shows up in a comparison.
MailOptions oldMail() {
    MailOptions m;
    m.SendMethod = MailMethod::Clipboard;
    m.Recipient = "old@example.org";
    m.LaunchApp = true;
    m.AppPath = "/usr/bin/true";
    m.IncludeBoard = true;
    m.IncludeData = true;
    return m;
}

// The game of the worked example, as a player makes it.
void playClubGame(TestGame& t) {
    t.playAll(ClubMoves);
    t.game.title = "Club game";
    t.game.MailOptions = clubMail();
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    // Goes on behind the text just put in and not at its start; replacing a line end by two line
    // ends would otherwise find its own result again and never finish. The text to look for must
    // not be empty.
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
        // The mark in the names of a save's temporary files. After a save, good or failed, the
        // tests expect none of them in the folder.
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
        // A report reads as its message, a slash and the procedure, such as "Input past end of
        // file/LoadGame". With the slash included, a procedure whose name merely ends in the same
        // letters does not match.
        if (e.ends_with("/" + name)) {
            out.push_back(e);
        }
    }
    return out;
}

// The last argument sets how many bytes the source gives out at a time; by default everything
// comes in one block. The mail options passed in are those the game held before, which the reading
// keeps where the file has none.
GameFileReading readText(const std::string& bytes, const MailOptions& mailBefore = {},
                         std::size_t chunk = std::numeric_limits<std::size_t>::max()) {
    StringSource source(bytes, chunk);
    return readGameFile(source, mailBefore);
}

// The sizes the reading tests hand the bytes out in: one at a time, a few, all at once.
const std::size_t Chunks[] = {1, 5, std::numeric_limits<std::size_t>::max()};

// What a reading holds, as the writer would put it back.
GameFileContent contentOf(const GameFileReading& reading) {
    GameFileContent content;
    // A file may end before its title or orientation was read. They are then written as an empty
    // title and 0, the normal board.
    content.title = reading.title.value_or("");
    content.boardFlipped = reading.boardFlipped.value_or(0);
    content.records = reading.records;
    content.mail = reading.mail;
    return content;
}

// The file dialogs' view that also keeps every change of the busy pointer, in order.
class BusyRecordingFiles : public ScriptedFileView {
  public:
    std::vector<bool> busyChanges;
    // Calls the base class first, so the plain busy flag stays right as well, and then notes the
    // change. The list tells what the flag alone can't: whether the pointer was ever switched on.
    void setBusy(bool on) override {
        ScriptedFileView::setBusy(on);
        busyChanges.push_back(on);
    }
};

// One switch on and one off, in that order, expected of good and failed saves and loads alike.
const std::vector<bool> OnThenOff = {true, false};

// ---- writing

TEST(GameFileFormat, AGameWithoutMovesHasSixLines) {
    TestGame t;
    t.game.title = "Fresh";
    // With no moves the count is 0 and the mail options follow at once. Record 0, which stands at
    // the front of a game's records, is neither counted nor written.
    const std::string text = gameFileText(gameFileContent(t.game));
    EXPECT_EQ(text,
              "\"varnel file starts here:\"\r\n\"Fresh\"\r\n0\r\n0\r\n"
              "0,\"\",\"\",0,\"\",0,0,0\r\n\"varnel file ends here:\"\r\n");
}

TEST(GameFileFormat, ABlackHalfTakenBackKeepsItsFieldsButNotItsText) {
    TestGame t;
    t.playAll({{"e2", "e4"}, {"d7", "d5"}, {"e4", "d5"}, {"d8", "d5"}});
    // Takes back the queen's capture on d5. Its from square becomes -1 and its text is emptied,
    // while the to square 27 and both pieces stay; a reader has to judge by the -1 whether a
    // half-move was played.
    TakeBack(t.game);
    const std::string text = gameFileText(gameFileContent(t.game));
    EXPECT_NE(text.find("\r\n36,27,\"P\",\"p\",\"False\",\"e4-d5\"\r\n"
                        "-1,27,\"q\",\"P\",\"False\",\"\"\r\n"),
              std::string::npos)
        << text;
}

TEST(GameFileFormat, NeverWritesADoubleQuoteInsideAText) {
    GameFileContent content;
    // A text ends at its next double quote, so one inside it would end it early on reading. The
    // writer drops such quotes from the title, the mail fields and the half-move's texts alike:
    // "Fa\"lse" is written as False.
    content.title = "He said \"go\"";
    content.mail.Recipient = "\"Bob\" <bob@example.org>";
    content.mail.AppPath = "\"/usr/bin/mail\"";
    MoveRecord r;
    r.Half[0] = half(52, 36, "P\"", "", "Fa\"lse", "e2\"-e4");
    r.Half[1] = blackToMove();
    // The first entry is record 0; the file therefore counts one record, not two.
    content.records = {MoveRecord{}, r};
    const std::string text = gameFileText(content);
    EXPECT_EQ(text,
              "\"varnel file starts here:\"\r\n\"He said go\"\r\n0\r\n1\r\n"
              "52,36,\"P\",\"\",\"False\",\"e2-e4\"\r\n-1,0,\"\",\"\",\"False\",\"\"\r\n"
              "0,\"Bob <bob@example.org>\",\"\",0,\"/usr/bin/mail\",0,0,0\r\n"
              "\"varnel file ends here:\"\r\n");
}

TEST(SaveGame, WritesTheWorkedExampleByteForByte) {
    ScratchFolder folder;
    TestGame t;
    playClubGame(t);
    BusyRecordingFiles files;
    t.game.title = "Club game";

    EXPECT_TRUE(SaveGame(t.game, files, "club.vrn"));

    EXPECT_EQ(readBytes("club.vrn"), ClubGame);
    // The constant and the file in the data folder are the same example; this keeps the two from
    // drifting apart.
    EXPECT_EQ(readBytes(dataFile("record-club-game.vrn")), ClubGame);
    EXPECT_FALSE(t.game.board.dirty());
    // The game keeps the absolute path although a relative one was given, while the caption shows
    // the bare file name.
    EXPECT_EQ(t.game.GamePath, absolutePath("club.vrn"));
    EXPECT_EQ(files.caption, "Varnel (club.vrn)");
    EXPECT_TRUE(files.saveEnabled);
    EXPECT_EQ(files.busyChanges, OnThenOff);
    EXPECT_TRUE(t.errors.reports.empty());
    EXPECT_TRUE(leftoverTemporaries(folder.path()).empty());
}

TEST(SaveGame, ReplacesAnOldFileAndKeepsItsPermissions) {
    ScratchFolder folder;
    writeBytes("club.vrn", "old content\r\n");
    // Set by chmod and not left to the creation of the file, where the process's own mask would
    // have a say in the result.
    ASSERT_EQ(::chmod("club.vrn", 0640), 0);
    TestGame t;
    playClubGame(t);
    EXPECT_TRUE(SaveGame(t.game, t.files, "club.vrn"));
    EXPECT_EQ(readBytes("club.vrn"), ClubGame);
    struct stat st {};
    ASSERT_EQ(::stat("club.vrn", &st), 0);
    // The mask keeps the permission bits together with the set-id and sticky bits and drops the
    // file type that st_mode also holds.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_FALSE(t.files.busy);
    EXPECT_TRUE(leftoverTemporaries(folder.path()).empty());
}

TEST(SaveGame, WritesThroughASymbolicLink) {
    ScratchFolder folder;
    writeBytes("real.vrn", "old");
    fs::create_symlink("real.vrn", "link.vrn");
    TestGame t;
    playClubGame(t);
    EXPECT_TRUE(SaveGame(t.game, t.files, "link.vrn"));
    // Putting a new file in the link's place would pass the check of the bytes read through it, so
    // the test asks both whether the link is still a link and whether its target has the new
    // bytes. The caption keeps the name the user chose.
    EXPECT_TRUE(fs::is_symlink("link.vrn"));
    EXPECT_EQ(readBytes("real.vrn"), ClubGame);
    EXPECT_EQ(t.files.caption, "Varnel (link.vrn)");
}

// n records of e2-e4 and e7-e5 after record 0.
std::vector<MoveRecord> manyRecords(std::size_t n) {
    // One entry more than n, because entry 0 is the empty record 0. The moves repeat and could not
    // be played one after the other; the test that reads them back uses readText, which sets up no
    // board.
    std::vector<MoveRecord> many(n + 1);
    for (std::size_t k = 1; k <= n; ++k) {
        many[k].Half[0] = half(52, 36, "P", "", "False", "e2-e4");
        many[k].Half[1] = half(12, 28, "p", "", "False", "e7-e5");
    }
    return many;
}

TEST(SaveGame, WritesTheMostRecordsAFileCanHold) {
    ScratchFolder folder;
    TestGame t;
    // The highest number of records still written; one more is a row among the failed saves.
    t.game.history.replace(manyRecords(MaxRecordNumber));

    EXPECT_TRUE(SaveGame(t.game, t.files, "long.vrn"));

    EXPECT_TRUE(t.errors.reports.empty());
    const GameFileReading reading = readText(readBytes("long.vrn"));
    ASSERT_TRUE(reading.valid);
    // One more than the number written, since a reading has its own record 0 in front. The last
    // half-move is compared as well, to show that the end of a long file arrives intact.
    EXPECT_EQ(reading.records.size(), static_cast<std::size_t>(MaxRecordNumber) + 1);
    EXPECT_EQ(reading.missingLines, 0);
    expectHalf(reading.records.back().Half[1], half(12, 28, "p", "", "False", "e7-e5"));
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

const std::vector<FailedSaveCase>& failedSaveCases() {
    static const std::vector<FailedSaveCase> cases = {
        {"the target's folder has vanished",
         [](const ScratchFolder& f) {
             // The folder is made and removed again, which leaves a path whose parent does not
             // exist.
             fs::create_directory(f.path() / "gone");
             fs::remove(f.path() / "gone");
             return f.file("gone/club.vrn");
         },
         false, false},
        {"the target is a folder that holds a file",
         [](const ScratchFolder& f) {
             fs::create_directory(f.path() / "club.vrn");
             // A file in the folder gives the snapshot something to compare: the folder must
             // survive together with what it holds.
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
    // Gives "folder:keep.txt=kept;" for a folder with one file, "file:" and the bytes for a file,
    // or "nothing". The prefixes keep an empty file apart from a missing one. Folder entries come
    // in no fixed order, so a row should put no more than one file into a folder.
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
        // Replaces the history after the moves were played, so the board itself stays that of the
        // club game.
        if (row.tooManyRecords) {
            t.game.history.replace(manyRecords(MaxRecordNumber + 1));
        }
        // Must hold before the save: if the flag were clear already, finding it unchanged
        // afterwards would prove nothing.
        ASSERT_TRUE(t.game.board.dirty());
        BusyRecordingFiles files;

        // Begins as true, so the check below can't pass unless a save has really answered false.
        bool saved = true;
        if (row.limitFileSize) {
            FileSizeLimit limit(40);
            saved = static_cast<bool>(SaveGame(t.game, files, path));
        } else {
            saved = static_cast<bool>(SaveGame(t.game, files, path));
        }

        EXPECT_FALSE(saved);
        EXPECT_EQ(snapshot(path), before);
        EXPECT_TRUE(t.game.board.dirty());
        // One failure gives one report, under the name of SaveGame, whatever step of the save went
        // wrong.
        ASSERT_EQ(t.errors.reports.size(), 1u);
        EXPECT_TRUE(t.errors.reports[0].ends_with("/SaveGame")) << t.errors.reports[0];
        // The caption, the file name and the Save command are set as by a good save.
        EXPECT_EQ(t.game.GamePath, path);
        EXPECT_EQ(files.caption, "Varnel (club.vrn)");
        EXPECT_TRUE(files.saveEnabled);
        EXPECT_EQ(files.busyChanges, OnThenOff);
        EXPECT_TRUE(leftoverTemporaries(folder.path()).empty());
    }
}

// ---- reading

TEST(LoadGame, OpensTheWorkedExample) {
    TestGame expected;
    playClubGame(expected);

    TestGame t;
    // Playing or setting up a game also tells the board of changes; clearing them here leaves
    // those made by LoadGame to be counted.
    t.board.changes.clear();
    BusyRecordingFiles files;
    const std::string path = dataFile("record-club-game.vrn");
    EXPECT_TRUE(LoadGame(t.game, files, path));

    EXPECT_EQ(files.title, "Club game");
    EXPECT_TRUE(t.position().orientation.isNormal());
    // The last index equals the number in the file's fourth line, as record 0 is not counted
    // there.
    ASSERT_EQ(t.game.history.lastIndex(), 2);
    const auto& r = t.game.history.records();
    expectHalf(r[1].Half[0], half(52, 36, "P", "", "False", "e2-e4"));
    expectHalf(r[1].Half[1], half(12, 28, "p", "", "False", "e7-e5"));
    expectHalf(r[2].Half[0], half(62, 45, "N", "", "False", "g1-f3"));
    expectHalf(r[2].Half[1], blackToMove());
    EXPECT_EQ(t.game.MailOptions, clubMail());
    expectSameBoard(t.game.board, expected.game.board);
    EXPECT_EQ(t.position().sideToMove, Side::Black);
    // Black's missing half still leaves the comma and the tab, with nothing behind them.
    EXPECT_EQ(t.list.lines, (std::vector<std::string>{" 1. e2-e4, \te7-e5", " 2. g1-f3, \t"}));
    EXPECT_FALSE(t.game.board.dirty());
    EXPECT_TRUE(t.game.MailOptionsSet);
    EXPECT_EQ(t.game.GamePath, path);
    EXPECT_EQ(files.caption, "Varnel (record-club-game.vrn)");
    EXPECT_TRUE(files.saveEnabled);
    // A fresh game offers to switch sides; a game opened from a file does not.
    EXPECT_FALSE(t.game.board.switchOffered());
    EXPECT_EQ(files.busyChanges, OnThenOff);
    // The board is told once for the whole file, not once for each half-move replayed.
    EXPECT_EQ(t.board.changes.size(), 1u);
    EXPECT_TRUE(t.errors.reports.empty());
    EXPECT_TRUE(files.warnings.empty());
}

// The bytes of a file, read into a game that holds a game of its own (a position, a title, a
// flipped board and mail options) beforehand.
struct ReadCase {
    const char* name;
    std::string bytes;
    std::string title;
    std::optional<std::int16_t> flipped;  // none: the file ends before it
    // Two for each record the count announces, even when the file ends before them: a half-move
    // that was not reached is an empty HalfMove, and one cut off in the middle keeps the fields
    // that were read.
    std::vector<HalfMove> halves;         // Half(0) and Half(1) of records 1 to N in turn
    MailOptions mail;                     // oldMail() is what the game held before
    // One for each line that is missing. A file that ends after the first of four half-moves lacks
    // three half-moves and the mail options, which makes four.
    std::vector<std::string> errors;      // the reports of lines missing at the end
};

std::vector<HalfMove> clubHalves() {
    return {half(52, 36, "P", "", "False", "e2-e4"), half(12, 28, "p", "", "False", "e7-e5"),
            half(62, 45, "N", "", "False", "g1-f3"), blackToMove()};
}

const std::string Marker = "\"varnel file starts here:\"\r\n";

// Files that differ from what the writer makes and must still open. Fields may be spread over
// lines, follow blanks or lack their quotes. A square that is no number, or is beyond 16 bits such
// as 70000, reads as 0 as a whole and not up to its first bad letter: 6x2 gives 0, not 6. All rows
// are read through readGameFile in three block sizes and opened through LoadGame.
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
             // The line end belongs to the quoted text, so the two characters stay in the file
             // name. In a title they would have become two blanks.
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
         std::nullopt,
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
             // The line breaks off after its third field. The three fields that were read replace
             // the old ones, the last five stay as the game had them, and the whole line is still
             // counted as missing once.
             MailOptions m = oldMail();
             m.SendMethod = MailMethod::File;
             m.Recipient = "";
             m.OutputFile = "move.txt";
             return m;
         }(),
         {pastEnd}},
        {"a text whose closing quote never comes: its line ends are a title's blanks",
         Marker + "\"Club game\r\n0\r\n0\r\n",
         "Club game  0  0  ",
         std::nullopt,
         {},
         oldMail(),
         {pastEnd, pastEnd, pastEnd}},
    };
    return cases;
}

// A hand-edited file may hold any number where a check box or the send method stands: a check
// box reads as checked for any number but 0 and is written back as 1, and a method none of the
// three stands for is kept as it was.
TEST(GameFileFormat, MailOptionNumbersOfAHandEditedFile) {
    // Exchanges the mail options line alone, with numbers that the writer would not choose for a
    // check box: 2, -1 and 5.
    const std::string edited =
        ClubGame.substr(0, ClubGame.find("2,\"\",\"move.txt\"")) +
        "7,\"\",\"move.txt\",2,\"\",-1,0,5\r\n\"varnel file ends here:\"\r\n";
    for (const std::size_t chunk : Chunks) {
        SCOPED_TRACE(chunk);
        const GameFileReading reading = readText(edited, {}, chunk);
        ASSERT_TRUE(reading.valid);
        // The number is kept in the enumeration although it names none of its members, so that it
        // can be written back unchanged.
        EXPECT_EQ(reading.mail.SendMethod, static_cast<MailMethod>(7));
        EXPECT_TRUE(reading.mail.LaunchApp);
        EXPECT_TRUE(reading.mail.IncludeMoveList);
        EXPECT_FALSE(reading.mail.IncludeBoard);
        EXPECT_TRUE(reading.mail.IncludeData);
        const std::string written = gameFileText(contentOf(reading));
        // The method is still 7, while 2, -1 and 5 have each become 1: a check box remembers no
        // more than whether it is checked.
        EXPECT_NE(written.find("7,\"\",\"move.txt\",1,\"\",1,0,1\r\n"), std::string::npos);
    }
}

TEST(GameFileFormat, ReadsTolerantly) {
    for (const auto& row : readCases()) {
        for (const std::size_t chunk : Chunks) {
            SCOPED_TRACE(std::string(row.name) + ", read " + std::to_string(chunk) +
                         " bytes at a time");
            // The old mail options are passed in, so rows whose file ends too early can show which
            // of them remain.
            const GameFileReading reading = readText(row.bytes, oldMail(), chunk);

            ASSERT_TRUE(reading.valid);
            EXPECT_EQ(reading.title, std::optional<std::string>(row.title));
            EXPECT_EQ(reading.boardFlipped, row.flipped);
            // Stops the row if the counts differ, because the loop below reads records by the
            // row's number of halves.
            ASSERT_EQ((reading.records.size() - 1) * 2, row.halves.size());
            for (std::size_t k = 0; k < row.halves.size(); ++k) {
                SCOPED_TRACE("half " + std::to_string(k));
                // The halves stand one after the other: number 3, for instance, is Black's half of
                // record 2.
                expectHalf(reading.records[k / 2 + 1].Half[k % 2], row.halves[k]);
            }
            EXPECT_EQ(reading.mail, row.mail);
            EXPECT_EQ(reading.missingLines, static_cast<long long>(row.errors.size()));
        }
    }
}

TEST(LoadGame, ReadsTolerantly) {
    for (const auto& row : readCases()) {
        SCOPED_TRACE(row.name);
        ScratchFolder folder;
        writeBytes("game.vrn", row.bytes);
        TestGame t;
        // Turning the board and setting a title and mail options gives the game a state that
        // differs from what most files hold; whatever a file does replace can then be seen.
        t.turn();
        t.game.title = "Before";
        t.game.MailOptions = oldMail();

        EXPECT_TRUE(LoadGame(t.game, t.files, "game.vrn"));

        EXPECT_EQ(t.files.title, row.title);
        // A file that ends before the orientation keeps the game's own: flipped.
        EXPECT_EQ(t.position().orientation.fileValue(), row.flipped.value_or(1));
        ASSERT_EQ(static_cast<std::size_t>(t.game.history.lastIndex()) * 2, row.halves.size());
        for (std::size_t k = 0; k < row.halves.size(); ++k) {
            SCOPED_TRACE("half " + std::to_string(k));
            expectHalf(t.game.history.records()[k / 2 + 1].Half[k % 2], row.halves[k]);
        }
        EXPECT_EQ(t.game.MailOptions, row.mail);
        // The replay may report halves it cannot play; these are the load's own reports.
        EXPECT_EQ(reportsOf(t.errors.reports, "LoadGame"), row.errors);
        // Missing lines at the end go to the error reports and bring no warning to the user; the
        // file opens all the same.
        EXPECT_TRUE(t.files.warnings.empty());
        EXPECT_EQ(t.files.caption, "Varnel (game.vrn)");
        EXPECT_EQ(t.game.GamePath, absolutePath("game.vrn"));
        EXPECT_FALSE(t.game.board.dirty());
        EXPECT_TRUE(t.game.MailOptionsSet);
        EXPECT_FALSE(t.files.busy);
        EXPECT_TRUE(isValidUtf8(t.files.title));
    }
}

TEST(LoadGame, ReportsAtMostEightMissingLinesAndCountsTheRest) {
    const std::string bytes = Marker + "\"Long game\"\r\n0\r\n32767\r\n";
    // 2 x 32767 half-move lines and the mail options line are missing.
    EXPECT_EQ(readText(bytes).missingLines, 65535);

    ScratchFolder folder;
    writeBytes("short.vrn", bytes);
    TestGame t;
    EXPECT_TRUE(LoadGame(t.game, t.files, "short.vrn"));
    // Eight lines are reported one by one, and a ninth report counts the rest: 65535 - 8 = 65527.
    // The number of reports is thus bounded, however large a count the file claims.
    std::vector<std::string> expected(8, "Input past end of file/LoadGame");
    expected.push_back("Input past end of file: 65527 more lines are missing/LoadGame");
    EXPECT_EQ(reportsOf(t.errors.reports, "LoadGame"), expected);
    // The records that were announced are all there, empty, and each has its line in the list.
    EXPECT_EQ(t.game.history.lastIndex(), 32767);
    EXPECT_EQ(t.list.lines.size(), 32767u);
    // The board must not stay on hold after the load, or later changes would not be told.
    EXPECT_FALSE(t.game.board.hold());
    EXPECT_FALSE(t.files.busy);
}

struct InvalidCase {
    const char* name;
    std::string bytes;
};

// What no reading accepts: the start marker is missing or not exact, nothing but blanks follows
// it, or the count lies outside 0 to 32767. The count is stricter here than other numbers, where a
// value out of range reads as 0; a count in letters is still taken as 0 and opens. The row of
// plain bytes gives its length, 8, because the text contains zero bytes.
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

TEST(GameFileFormat, RefusesWhatIsNoGameFile) {
    for (const auto& row : invalidCases()) {
        for (const std::size_t chunk : Chunks) {
            SCOPED_TRACE(std::string(row.name) + ", read " + std::to_string(chunk) +
                         " bytes at a time");
            const GameFileReading reading = readText(row.bytes, oldMail(), chunk);
            EXPECT_FALSE(reading.valid);
            EXPECT_FALSE(reading.title);
            EXPECT_FALSE(reading.boardFlipped);
            // Just record 0: nothing read from a refused file may be left in the result.
            EXPECT_EQ(reading.records.size(), 1u);
        }
    }
}

// A game in progress: e2-e4 played, a title, a file and mail options.
void makeGameInProgress(TestGame& t) {
    t.playAll({{"e2", "e4"}});
    t.game.title = "Mine";
    t.game.MailOptions = oldMail();
    // Sets the path directly, without saving; the tests ask whether this text is still the same
    // after a failed opening.
    t.game.GamePath = "mine.vrn";
}

TEST(LoadGame, AFileThatIsNotValidLeavesTheGame) {
    for (const auto& row : invalidCases()) {
        SCOPED_TRACE(row.name);
        ScratchFolder folder;
        writeBytes("bad.vrn", row.bytes);
        TestGame t;
        makeGameInProgress(t);
        // Built in the same way as the game under test and left alone from then on, as the picture
        // of how that game must look afterwards.
        TestGame before;
        makeGameInProgress(before);
        t.board.changes.clear();
        // The view shows the open game's file, as it does once the game has one.
        t.files.caption = gameFileCaption(t.game.GamePath);
        t.files.saveEnabled = true;

        EXPECT_FALSE(LoadGame(t.game, t.files, "bad.vrn"));

        // A file that is not a game file is told to the user as a warning and is no error report.
        // A file that can't be read at all goes the other way round.
        EXPECT_EQ(t.files.warnings, std::vector<std::string>{"Data file is not valid."});
        EXPECT_TRUE(t.errors.reports.empty());
        // The open game keeps its file, its caption and its Save: the bad file is not it.
        EXPECT_EQ(t.files.caption, "Varnel (mine.vrn)");
        EXPECT_EQ(t.game.GamePath, "mine.vrn");
        EXPECT_TRUE(t.files.saveEnabled);
        EXPECT_FALSE(t.files.busy);
        // The title, orientation, record, list, mail options and board are as they were.
        expectSameGame(t, before);
        EXPECT_TRUE(t.game.board.dirty());
        EXPECT_TRUE(t.position().orientation.isNormal());
        // The board hears nothing at all: a refused file may not even cause a redraw of an
        // unchanged position.
        EXPECT_TRUE(t.board.changes.empty());
    }
}

struct UnreadableCase {
    const char* name;
    std::function<std::string(const ScratchFolder&)> prepare;
};

// Rows that could hang a careless reader: opening a pipe that has no writer can block for good,
// and /dev/zero gives bytes without end. LoadGame has to come back from both with a report.
const std::vector<UnreadableCase>& unreadableCases() {
    static const std::vector<UnreadableCase> cases = {
        {"no such file", [](const ScratchFolder&) { return std::string("missing.vrn"); }},
        {"a folder",
         [](const ScratchFolder& f) {
             // Made under the scratch folder but named relatively, so the row meets this folder
             // only while the scratch folder is the working directory.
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
        makeGameInProgress(t);
        TestGame before;
        makeGameInProgress(before);
        BusyRecordingFiles files;
        files.caption = gameFileCaption(t.game.GamePath);
        files.saveEnabled = true;

        EXPECT_FALSE(LoadGame(t.game, files, path));

        // One report and no warning, even for the rows where a path exists but is no ordinary
        // file.
        ASSERT_EQ(t.errors.reports.size(), 1u);
        EXPECT_TRUE(t.errors.reports[0].ends_with("/LoadGame")) << t.errors.reports[0];
        EXPECT_TRUE(files.warnings.empty());
        EXPECT_EQ(files.caption, "Varnel (mine.vrn)");
        EXPECT_EQ(t.game.GamePath, "mine.vrn");
        EXPECT_TRUE(files.saveEnabled);
        EXPECT_EQ(files.busyChanges, OnThenOff);
        EXPECT_EQ(t.game.title, "Mine");
        expectSameBoard(t.game.board, before.game.board);
        expectSameRecords(t.game.history, before.game.history);
        EXPECT_EQ(t.game.MailOptions, oldMail());
    }
}

TEST(LoadGame, KeepsMemoryBoundedWhateverTheFileHolds) {
    ScratchFolder folder;
    // Eight megabytes of junk on one line before the game, a title of 100,000 two-byte letters
    // and an endless move text.
    std::string longTitle = "a";
    // The single "a" in front puts every two-byte letter at an odd offset, so the limit of 65536
    // falls inside one. 32767 letters end at byte 65535 and the next would end at 65537; the cut
    // therefore has to come at 65535.
    for (int k = 0; k < 100000; ++k) {
        longTitle += "é";
    }
    // All the junk is one line, so a reader that gathers a whole line before looking for the
    // marker would have to hold 8 MiB.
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
    // Five bytes for three letters. Had the cut left half a letter, the title could have passed
    // for Windows text, and each "é" would have turned into two other characters.
    EXPECT_EQ(t.files.title.substr(0, 5), "aéé");
    EXPECT_LE(t.game.history.records()[2].Half[0].MoveText.size(), 256u);
    EXPECT_EQ(t.game.MailOptions, clubMail());
    EXPECT_TRUE(t.errors.reports.empty());
}

// A Windows letter can take three bytes in UTF-8: a converted text is cut to its field's limit
// again, so that what is saved reads back as it was saved.
TEST(GameFileFormat, AConvertedTextKeepsItsFieldsLimit) {
    // 200 bytes lie under the limit of 256 when they are read, but become 600 in UTF-8. 85 signs
    // take 255 bytes and fit, an 86th does not; that is why up to two bytes below the limit are
    // allowed.
    const std::string euros(200, '\x80');  // the euro sign in Windows-1252
    std::string bytes = replaceAll(ClubGame, "\"g1-f3\"", "\"" + euros + "\"");
    bytes = replaceAll(bytes, "\"Club game\"", "\"" + std::string(40000, '\xe9') + "\"");
    const GameFileReading reading = readText(bytes);
    ASSERT_TRUE(reading.valid);
    const std::string text = reading.records[2].Half[0].MoveText.str();
    EXPECT_LE(text.size(), 256u);
    EXPECT_GE(text.size(), 256u - 2u);
    EXPECT_TRUE(isValidUtf8(text));
    EXPECT_EQ(text.substr(0, 3), "€");
    EXPECT_LE(reading.title->size(), 64u * 1024u);
    EXPECT_GE(reading.title->size(), 64u * 1024u - 1u);
    EXPECT_TRUE(isValidUtf8(*reading.title));

    // Saving what was read, reading that and saving again gives the same text: a text that was cut
    // once must not be cut or converted a second time.
    const std::string saved = gameFileText(contentOf(reading));
    EXPECT_EQ(gameFileText(contentOf(readText(saved))), saved);
}

// Every game file the tests keep, read as it lies in the data folder. A file in the folder that
// is missing here fails the test, so that a new one gets a row.
struct FixtureCase {
    bool valid;
    long long missingLines;
    // Written back from what was read, the file is the same byte for byte.
    bool writtenAsRead;
    // A text was longer than a game keeps: opening tells it once.
    bool textsCut = false;
};

// Files the program could have written itself come back byte for byte. Junk in front, a missing
// end marker, a byte order mark, Windows text or a text past its limit do not survive a reading,
// so those rows expect other bytes.
const std::map<std::string, FixtureCase>& fixtureCases() {
    static const std::map<std::string, FixtureCase> cases = {
        {"cli-club-game.vrn", {true, 0, true}},
        {"cli-empty-file.vrn", {false, 0, false}},
        {"cli-flipped-game.vrn", {true, 0, true}},
        {"cli-not-a-game.vrn", {false, 0, false}},
        {"cli-promotion-ready.vrn", {true, 0, true}},
        {"cli-spare-knight.vrn", {true, 0, true}},
        {"fuzz-gamefile-windows-text-longer-in-utf8.vrn", {true, 2, false, true}},
        {"mailsend-cli-by-smtp.vrn", {true, 0, true}},
        {"mailsend-cli-method-seven.vrn", {true, 0, true}},
        {"mailsend-cli-to-clipboard.vrn", {true, 0, true}},
        {"mailsend-cli-to-file.vrn", {true, 0, true}},
        {"mailwin-received-game.vrn", {true, 0, true}},
        {"record-byte-order-mark.vrn", {true, 0, false}},
        {"record-club-game.vrn", {true, 0, true}},
        {"record-junk-before-marker.vrn", {true, 0, false}},
        {"record-no-end-marker.vrn", {true, 0, false}},
        {"record-not-a-game.vrn", {false, 0, false}},
        {"record-short-file.vrn", {true, 4, false}},
        {"record-title-with-control-characters.vrn", {true, 0, false}},
        {"record-utf-8-move-text-past-its-limit.vrn", {true, 0, false, true}},
        {"record-windows-1252-move-text-past-its-limit.vrn", {true, 0, false, true}},
        {"record-windows-1252.vrn", {true, 0, false}},
        {"shell-e2e-after-takeback.vrn", {true, 0, true}},
        {"shell-e2e-clicks-and-typed.vrn", {true, 0, true}},
    };
    return cases;
}

// What a reader told of the records while it read.
struct ToldRecords : RecordStream {
    void recordsBegin(std::optional<std::int16_t> flipped) override {
        ++begun;
        boardFlipped = flipped;
    }
    void recordRead(const MoveRecord& record) override {
        EXPECT_EQ(begun, 1) << "a record told before the records began";
        EXPECT_EQ(ended, 0) << "a record told after the records ended";
        records.push_back(record);
    }
    // Says whether the records in the finished reading hold the very texts told before. They may
    // differ, since the reader can still convert or cut a text after it has told it.
    void recordsEnded(bool asTold) override {
        ++ended;
        textsAsTold = asTold;
    }
    int begun = 0;
    int ended = 0;
    std::optional<std::int16_t> boardFlipped;
    // The first entry is record 1; unlike a reading, the stream is told no record 0.
    std::vector<MoveRecord> records;
    bool textsAsTold = false;
};

// The records a reading keeps are those told, square for square and, exactly where the reader
// says so, text for text.
void expectToldAsRead(const ToldRecords& told, const GameFileReading& reading) {
    // For a refused file the records may have begun before the fault was found, so nothing is
    // asked about the beginning, but their end must not have been told.
    if (!reading.valid) {
        EXPECT_EQ(told.ended, 0) << "the end of the records told for no game file";
        return;
    }
    EXPECT_EQ(told.begun, 1);
    EXPECT_EQ(told.ended, 1);
    EXPECT_EQ(told.boardFlipped, reading.boardFlipped);
    ASSERT_EQ(told.records.size() + 1, reading.records.size());
    bool textsSame = true;
    for (std::size_t n = 0; n < told.records.size(); ++n) {
        for (std::size_t k = 0; k < 2; ++k) {
            const HalfMove& t = told.records[n].Half[k];
            const HalfMove& r = reading.records[n + 1].Half[k];
            EXPECT_EQ(t.FromSquare, r.FromSquare);
            EXPECT_EQ(t.ToSquare, r.ToSquare);
            // Gathered and not expected one by one, because a difference is allowed here as long
            // as the reader owns up to it.
            textsSame = textsSame && t.MovedPiece == r.MovedPiece && t.TakenPiece == r.TakenPiece &&
                        t.Promotion == r.Promotion && t.MoveText == r.MoveText;
        }
    }
    // Works in both directions: the reader may neither claim equal texts that differ nor call
    // equal texts changed.
    EXPECT_EQ(told.textsAsTold, textsSame);
}

TEST(GameFileFormat, TellsWhetherTheRecordsKeepTheTextsTold) {
    struct Row {
        const char* name;
        std::string title;
        std::string moveText;
        bool asTold;
    };
    // The title literals are split before "checs" because a hex escape takes in every hex digit
    // that follows it, and "c" is one. The second row shows that Windows text in the title alone
    // leaves the flag true, since the flag speaks of the records' texts.
    const Row rows[] = {
        {"UTF-8 throughout",
         "Partie d'\xC3\xA9"
         "checs",
         "e2-e4 \xC3\xA9", true},
        {"Windows text in the title alone",
         "Partie d'\xE9"
         "checs",
         "e2-e4", true},
        {"Windows text in a move's text", "Partie", "e2-e4 \xE9", false},
        {"a move's text cut to its limit", "Partie", std::string(300, 'x'), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameFileContent content;
        content.title = row.title;
        content.records.push_back(MoveRecord{{HalfMove{52, 36, "P", "", "False", row.moveText},
                                              HalfMove{12, 28, "p", "", "False", "e7-e5"}}});
        ToldRecords told;
        // Blocks of 7 bytes make most fields cross the end of a block.
        StringSource source(gameFileText(content), 7);
        const GameFileReading reading = readGameFile(source, {}, &told);
        ASSERT_TRUE(reading.valid);
        EXPECT_EQ(told.textsAsTold, row.asTold);
        expectToldAsRead(told, reading);
    }
}

TEST(GameFileFormat, ReadsEveryGameFileOfTheTests) {
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(VARNEL_TEST_DATA_DIR)) {
        if (entry.path().extension() != ".vrn") {
            continue;
        }
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const auto found = fixtureCases().find(name);
        // An unknown file counts as a failure, but the loop goes on, so that one run names all the
        // files without a row.
        if (found == fixtureCases().end()) {
            ADD_FAILURE() << "no row for this file";
            continue;
        }
        ++seen;
        const FixtureCase& row = found->second;
        const std::string bytes = readBytes(entry.path());
        const GameFileReading reading = readText(bytes, {}, 3);

        EXPECT_EQ(reading.valid, row.valid);
        EXPECT_EQ(reading.missingLines, row.missingLines);
        EXPECT_TRUE(isValidUtf8(reading.title.value_or("")));
        if (row.writtenAsRead) {
            EXPECT_EQ(gameFileText(contentOf(reading)), bytes);
        }

        EXPECT_EQ(reading.textsCut, row.textsCut);

        // Told record by record while read, as the reading then keeps them.
        ToldRecords told;
        StringSource source(bytes, 3);
        expectToldAsRead(told, readGameFile(source, {}, &told));

        // Opened as a game: only a file that is no game file is refused, only missing lines
        // are reported, and a cut text is told once.
        TestGame t;
        const GameFileOutcome loaded = LoadGame(t.game, t.files, entry.path().string());
        EXPECT_EQ(loaded.ok, row.valid);
        // A valid file warns once if a text was cut and otherwise not at all; a refused file gives
        // its one warning.
        EXPECT_EQ(t.files.warnings.size(), row.valid ? (row.textsCut ? 1u : 0u) : 1u);
        EXPECT_EQ(loaded.warnings, t.files.warnings);
        // The reports stop at eight single ones. The rows here have four missing lines at most, so
        // each missing line has a report of its own.
        EXPECT_EQ(reportsOf(t.errors.reports, "LoadGame").size(),
                  static_cast<std::size_t>(std::min<long long>(row.missingLines, 8)));

        // Saved, opened and saved again: the same bytes, whatever the file held.
        if (row.valid) {
            const ScratchFolder folder;
            // The first save may differ from the file that was opened. From then on the text must
            // be settled: opening it cuts nothing and saving it again gives equal bytes.
            ASSERT_TRUE(SaveGame(t.game, t.files, "first.vrn"));
            TestGame again;
            ASSERT_TRUE(LoadGame(again.game, again.files, "first.vrn"));
            EXPECT_TRUE(again.files.warnings.empty()) << "a saved text was cut again";
            ASSERT_TRUE(SaveGame(again.game, again.files, "second.vrn"));
            EXPECT_EQ(readBytes("second.vrn"), readBytes("first.vrn"));
        }
    }
    // Together with the failure for a file without a row, this finds a row whose file is gone from
    // the folder.
    EXPECT_EQ(seen, static_cast<int>(fixtureCases().size()));
}

// A field that lies whole in the block read is taken from it in one step; read a byte at a time
// every field crosses a block's end and is taken byte by byte. Both read the same.
TEST(GameFileFormat, AFieldInOneBlockReadsAsOneReadByteByByte) {
    struct Row {
        std::string name;
        std::string bytes;
    };
    // A count of one and White's half-move alone. The rows built on it end early on purpose, so
    // running out of bytes is compared too.
    const std::string game = "1\r\n52,36,\"P\",\"\",\"False\",\"e2-e4\"\r\n";
    std::vector<Row> rows = {
        {"blanks and tabs before and after the fields",
         Marker + "  \"Title\" \r\n\t0 \r\n 1\r\n 52 , 36\t,\"P\" ,\"\",\"False\",\"e2-e4\"\r\n"},
        {"line feeds alone", replaceAll(Marker + "\"T\"\r\n0\r\n" + game, "\r\n", "\n")},
        {"carriage returns alone", replaceAll(Marker + "\"T\"\r\n0\r\n" + game, "\r\n", "\r")},
        {"a carriage return as the last byte", Marker + "\"T\"\r\n0\r\n1\r"},
        {"what follows a closing quote, dropped", Marker + "\"T\"x y\r\n0\r\n" + game},
        {"a quote inside a number",
         Marker + "\"T\"\r\n0\r\n1\r\n5\"2,36,\"P\",\"\",\"False\",\"x\"\r\n"},
        {"empty fields", Marker + ",,,,,,,,,,"},
        {"a last field without its line end", Marker + "\"T\"\r\n0\r\n" + game + "1,\"a\",\"b\""},
        {"a text running past its limit", Marker + "\"" + std::string(70000, 'x') +
                                              "\"\r\n0\r\n1\r\n1,2,\"" + std::string(300, 'y') +
                                              "\",\"\",\"False\",\"z\"\r\n"},
    };
    // Lines next to the plain form a writer makes, each in every half-move line of a game.
    const std::vector<std::pair<std::string, std::string>> nearlyPlain = {
        {"texts at their limit", "52,36,\"" + std::string(256, 'P') + "\",\"\",\"False\",\"e\""},
        {"a text a byte past it", "52,36,\"P\",\"\",\"False\",\"" + std::string(257, 'e') + "\""},
        {"a number past it", std::string(257, '5') + ",36,\"P\",\"\",\"False\",\"e\""},
        {"a line end inside a text", "52,36,\"P\",\"\",\"Fal\r\nse\",\"e2-e4\""},
        {"a seventh field", "52,36,\"P\",\"\",\"False\",\"e2-e4\",\"x\""},
        {"signed numbers", "-1,+36,\"P\",\"\",\"False\",\"e2-e4\""},
        {"a number that is no number", "5x,36,\"P\",\"\",\"False\",\"e2-e4\""},
        {"an unquoted text", "52,36,P,\"\",\"False\",\"e2-e4\""},
        {"a quoted number", "\"52\",36,\"P\",\"\",\"False\",\"e2-e4\""},
        {"a blank after a comma", "52, 36,\"P\",\"\",\"False\",\"e2-e4\""},
        {"Windows text in a move's text", "52,36,\"P\",\"\",\"False\",\"e2-e4 \xE9\""},
        {"UTF-8 in a move's text", "52,36,\"P\",\"\",\"False\",\"e2-e4 \xC3\xA9\""},
    };
    for (const auto& [what, line] : nearlyPlain) {
        std::string bytes = Marker + "\"T\"\r\n0\r\n3\r\n";
        for (int k = 0; k < 6; ++k) {
            // Three records have six half-move lines. The even ones, White's, carry the variation
            // and the odd ones are plain, so the reader has to change between the two forms and
            // find its place again.
            bytes += (k % 2 == 0 ? line : "12,28,\"p\",\"\",\"False\",\"e7-e5\"") + "\r\n";
        }
        rows.push_back({what, bytes});
    }
    for (const auto& row : readCases()) {
        rows.push_back({row.name, row.bytes});
    }
    for (const auto& entry : fs::directory_iterator(VARNEL_TEST_DATA_DIR)) {
        if (entry.path().extension() == ".vrn") {
            rows.push_back({entry.path().filename().string(), readBytes(entry.path())});
        }
    }
    // The two readings are compared with each other and not with fixed results, so that files
    // which are refused or end early can take part.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const GameFileReading whole = readText(row.bytes, oldMail());
        const GameFileReading byByte = readText(row.bytes, oldMail(), 1);
        EXPECT_EQ(whole.valid, byByte.valid);
        EXPECT_EQ(whole.title, byByte.title);
        EXPECT_EQ(whole.boardFlipped, byByte.boardFlipped);
        EXPECT_EQ(whole.missingLines, byByte.missingLines);
        EXPECT_EQ(whole.textsCut, byByte.textsCut);
        EXPECT_EQ(whole.mail, byByte.mail);
        // Compares all records at once by writing both readings out, which spares a walk over the
        // half-moves.
        EXPECT_EQ(gameFileText(contentOf(whole)), gameFileText(contentOf(byByte)));
    }
}

// What the file cases above read as: the title and the first move text, each kept as a game
// keeps it.
TEST(GameFileFormat, KeepsEachTextAsTheGameKeepsIt) {
    struct Row {
        const char* fixture;
        std::string title;
        std::string firstMoveText;
    };
    const std::string eAcute = "\xC3\xA9";
    std::string cutWindows = "e2-e4 ";
    // Builds the expected text by the rule itself: add letters while a whole one still fits. Here
    // 6 bytes and 125 letters of 2 bytes make exactly 256.
    while (cutWindows.size() + eAcute.size() <= 256) {
        cutWindows += eAcute;
    }
    std::string cutUtf8 = "e2-e4";
    // Without the blank the text starts at 5 bytes, so 125 letters end at 255 and the last byte of
    // the limit stays unused. The two fixtures thus cover a cut at the limit and one just before
    // it.
    while (cutUtf8.size() + eAcute.size() <= 256) {
        cutUtf8 += eAcute;
    }
    const std::vector<Row> rows = {
        {"record-byte-order-mark.vrn", "Club game", "e2-e4"},
        {"record-title-with-control-characters.vrn", "Club game   round 2", "e2-e4"},
        // 200 Windows bytes are 400 once UTF-8: cut to 256 at a character's end.
        {"record-windows-1252-move-text-past-its-limit.vrn", "Club game", cutWindows},
        {"record-utf-8-move-text-past-its-limit.vrn", "Club game", cutUtf8},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fixture);
        const GameFileReading reading = readText(readBytes(dataFile(row.fixture)), {}, 7);
        ASSERT_TRUE(reading.valid);
        // The byte order mark is no part of what is read, and each control character in a title
        // becomes a blank.
        EXPECT_EQ(reading.title, row.title);
        ASSERT_EQ(reading.records.size(), 2u);
        EXPECT_EQ(reading.records[1].Half[0].MoveText, row.firstMoveText);
        EXPECT_LE(reading.records[1].Half[0].MoveText.size(), 256u);
        EXPECT_TRUE(isValidUtf8(reading.records[1].Half[0].MoveText));
    }
}

// A title of Windows text that grows past 64 KiB once it is UTF-8 is cut as it is kept, so that
// the file saved from it reads back the same.
TEST(GameFileFormat, ALongWindowsTitleIsCutInItsSavedForm) {
    const std::string bytes = "\"varnel file starts here:\"\r\n\"" + std::string(40000, '\xE9') +
                              "\"\r\n0\r\n0\r\n0,\"\",\"\",0,\"\",0,0,0\r\n"
                              "\"varnel file ends here:\"\r\n";
    const GameFileReading reading = readText(bytes);
    ASSERT_TRUE(reading.valid);
    EXPECT_TRUE(reading.textsCut);
    ASSERT_TRUE(reading.title);
    // 40000 bytes are under the limit as they are read but double in UTF-8. The cut keeps 32768
    // letters of two bytes, exactly 65536, so nothing is lost at the edge.
    EXPECT_EQ(reading.title->size(), 64u * 1024);
    EXPECT_TRUE(isValidUtf8(*reading.title));
    const std::string saved = gameFileText(contentOf(reading));
    const GameFileReading again = readText(saved);
    // The saved title lies at the limit and not past it, so the second reading has nothing to cut.
    EXPECT_FALSE(again.textsCut);
    EXPECT_EQ(again.title, reading.title);
    EXPECT_EQ(gameFileText(contentOf(again)), saved);
}

// ---- en passant and the board's notifications after opening

struct EnPassantAfterOpeningCase {
    const char* name;
    bool flipped;
    std::vector<Drag> inFile;  // the game of the file
    std::vector<Drag> before;  // played beforehand in the game that opens the file
    // Tried on the opened game and on the game that made the file; both must give the same answer.
    Drag capture;              // a pawn's diagonal step onto an empty square
    bool accepted;
    std::string takenSquare;  // emptied by the capture when accepted
};

const std::vector<EnPassantAfterOpeningCase>& enPassantAfterOpeningCases() {
    // The counterpart for Black: the pawn reaches e4 while White spends two moves on the a-pawn,
    // then d2-d4 lands right beside it and Black may take on d3.
    const std::vector<Drag> besideBlacksPawn = {
        {"a2", "a3"}, {"e7", "e5"}, {"a3", "a4"}, {"e5", "e4"}, {"d2", "d4"}};
    static const std::vector<EnPassantAfterOpeningCase> cases = {
        {"white takes", false, BesideWhitesPawn, {}, {"e5", "d6"}, true, "d5"},
        {"white takes on a flipped board", true, BesideWhitesPawn, {}, {"e5", "d6"}, true, "d5"},
        {"black takes", false, besideBlacksPawn, {}, {"e4", "d3"}, true, "d4"},
        {"the game open before had just advanced a pawn two squares",
         false,
         BesideWhitesPawn,
         {{"e2", "e4"}},
         {"e5", "d6"},
         true,
         "d5"},
        {"the game open before could have taken en passant itself",
         false,
         besideBlacksPawn,
         BesideWhitesPawn,
         {"e4", "d3"},
         true,
         "d4"},
        // The record names cells by index alone, so h5 (31) lies beside a4 (32). Of two
        // advances in a row the second ends the right, so a4xb5 is no capture here; a record
        // left over from the game open before would make it one.
        {"no right comes over from the game open before",
         false,
         {{"a2", "a4"}, {"h7", "h5"}},
         {{"e2", "e4"}},
         {"a4", "b5"},
         false,
         "h5"},
    };
    return cases;
}

TEST(LoadGame, EnPassantIsJudgedOnTheOpenedGameAlone) {
    for (const auto& row : enPassantAfterOpeningCases()) {
        SCOPED_TRACE(row.name);
        ScratchFolder folder;
        TestGame maker;
        // Turned before the first move, so the file holds the squares of the flipped board
        // throughout.
        if (row.flipped) {
            maker.turn();
        }
        maker.playAll(row.inFile);
        ASSERT_TRUE(SaveGame(maker.game, maker.files, "game.vrn"));

        TestGame t;
        // Leaves traces in the game that will open the file, such as a fresh two-square advance.
        // The opened game must be judged as if they had never been there.
        t.playAll(row.before);
        ASSERT_TRUE(LoadGame(t.game, t.files, "game.vrn"));
        EXPECT_EQ(t.position(), maker.position());

        const Side mover = t.position().sideToMove;
        const Piece pawn(mover, PieceKind::Pawn);
        const bool accepted = t.play(row.capture);
        EXPECT_EQ(accepted, row.accepted);
        // The game that was played and never reopened takes the same step; its answer and, below,
        // its board, records and list are the measure for the opened one.
        EXPECT_EQ(maker.play(row.capture), row.accepted);
        if (accepted != row.accepted) {
            continue;  // what follows would only tell the same fault again
        }

        // The name of a square leads to a different cell on a flipped board, so each lookup needs
        // the orientation.
        const Orientation o = t.position().orientation;
        if (row.accepted) {
            EXPECT_EQ(t.position()[cellNamed(row.capture.to, o)], pawn);
            EXPECT_TRUE(t.position()[cellNamed(row.takenSquare, o)].isEmpty());
            EXPECT_TRUE(t.position()[cellNamed(row.capture.from, o)].isEmpty());
            // Recorded as a move onto an empty square.
            const HalfMove& h =
                t.game.history.records().back().Half[static_cast<std::size_t>(sideIndex(mover))];
            EXPECT_EQ(h.MoveText, row.capture.from + "-" + row.capture.to);
            EXPECT_EQ(h.TakenPiece, "");
            EXPECT_TRUE(t.game.board.dirty());
        } else {
            EXPECT_EQ(t.position()[cellNamed(row.capture.from, o)], pawn);
            EXPECT_TRUE(t.position()[cellNamed(row.capture.to, o)].isEmpty());
            // On a refused step the piece that would have been taken must still stand, and the
            // side to move must not change.
            EXPECT_FALSE(t.position()[cellNamed(row.takenSquare, o)].isEmpty());
            EXPECT_EQ(t.position().sideToMove, mover);
        }
        expectSameBoard(t.game.board, maker.game.board);
        expectSameRecords(t.game.history, maker.game.history);
        EXPECT_EQ(t.list.lines, maker.list.lines);
        EXPECT_TRUE(t.errors.reports.empty());
    }
}

// The half-move of a drag as the live board records it.
HalfMove recordedHalf(const Drag& d, const std::string& moved, Orientation o) {
    // Built without playing, but with the same cell lookup and the same text form that a played
    // move has, such as "e2-e4" from cell 52 to 36 on a normal board.
    return half(static_cast<std::int16_t>(cellNamed(d.from, o).index()),
                static_cast<std::int16_t>(cellNamed(d.to, o).index()), moved, "", "False",
                d.from + "-" + d.to);
}

// 1,000 records: e2-e4 e7-e5, then the knights of g1 and g8 out and home again; they end on f3
// and f6.
GameFileContent thousandRecords(Orientation o) {
    GameFileContent content;
    content.title = "Knights";
    content.boardFlipped = o.fileValue();
    // Entry 0 stays the empty record 0, and the thousand moves fill 1 to 1000.
    content.records.resize(1001);
    content.records[1].Half = {recordedHalf({"e2", "e4"}, "P", o),
                               recordedHalf({"e7", "e5"}, "p", o)};
    for (std::size_t n = 2; n <= 1000; ++n) {
        // Even records take both knights out and odd ones bring them home. Record 1000 is even, so
        // both end outside, which the position checks and the take back after it rely on.
        const bool out = n % 2 == 0;
        content.records[n].Half = {recordedHalf(out ? Drag{"g1", "f3"} : Drag{"f3", "g1"}, "N", o),
                                   recordedHalf(out ? Drag{"g8", "f6"} : Drag{"f6", "g8"}, "n", o)};
    }
    return content;
}

// The change covers every cell whose piece differs between before and after, and the labels when
// the board was turned.
void expectCovers(const BoardChange& change, const Position& before, const Position& after) {
    for (int i = 0; i < CellIndexCount; ++i) {
        // Some indices may name no cell and are passed over. The change may cover more cells than
        // necessary; only a cell that differs and is not covered fails.
        const auto cell = Cell::fromIndex(i);
        if (cell && !(before[*cell] == after[*cell])) {
            EXPECT_TRUE(change.cells.test(static_cast<std::size_t>(i))) << "cell " << i;
        }
    }
    // Turning the board also moves its labels, which no single cell stands for.
    if (before.turned != after.turned) {
        EXPECT_TRUE(change.layout);
    }
}

TEST(LoadGame, AThousandRecordsAreOneChangeOfTheBoard) {
    for (const bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "flipped" : "normal");
        const Orientation o = flipped ? Orientation::flipped() : Orientation::normal();
        ScratchFolder folder;
        writeBytes("knights.vrn", gameFileText(thousandRecords(o)));
        TestGame t;
        // The position before opening is the one the board last showed, so the single change has
        // to lead from here to the end of the game.
        const Position fresh = t.position();
        ASSERT_TRUE(t.game.board.switchOffered());
        t.board.changes.clear();

        ASSERT_TRUE(LoadGame(t.game, t.files, "knights.vrn"));

        ASSERT_EQ(t.board.changes.size(), 1u);
        expectCovers(t.board.changes[0], fresh, t.position());
        // In the change this tells that the offer to switch sides is different now; the board
        // itself answers that it is no longer made.
        EXPECT_TRUE(t.board.changes[0].switchOffered);
        EXPECT_FALSE(t.game.board.switchOffered());
        EXPECT_EQ(t.game.history.lastIndex(), 1000);
        EXPECT_EQ(t.list.lines.size(), 1000u);
        EXPECT_EQ(t.position()[cellNamed("f3", o)], Piece::fromText("N"));
        EXPECT_EQ(t.position()[cellNamed("f6", o)], Piece::fromText("n"));
        EXPECT_EQ(t.position()[cellNamed("e4", o)], Piece::fromText("P"));
        EXPECT_EQ(t.position().sideToMove, Side::White);
        EXPECT_TRUE(t.errors.reports.empty());

        const Position loaded = t.position();
        // Cleared again, so the take back is counted by itself: it too must arrive as one change.
        t.board.changes.clear();
        TakeBack(t.game);

        ASSERT_EQ(t.board.changes.size(), 1u);
        expectCovers(t.board.changes[0], loaded, t.position());
        EXPECT_EQ(t.position()[cellNamed("g8", o)], Piece::fromText("n"));
        EXPECT_TRUE(t.position()[cellNamed("f6", o)].isEmpty());
        EXPECT_EQ(t.position().sideToMove, Side::Black);
        // Black's half was taken back but White's half of record 1000 stays, and with it the line
        // in the list.
        EXPECT_EQ(t.list.lines.size(), 1000u);
        EXPECT_FALSE(t.game.board.switchOffered());
        EXPECT_TRUE(t.errors.reports.empty());
    }
}

// ---- save, open, replay and take back

struct RoundTripCase {
    const char* name;
    bool flipped;
    std::vector<Drag> drags;
    std::vector<std::optional<PieceKind>> promotionAnswers;
    int takeBacks;                         // after the drags, before the save
    std::function<void(TestGame&)> texts;  // the title and mail options; may be empty
    // False where a piece the game left on the SpareCell refuses the recorded drop onto it when
    // the opened game is replayed again (the replay tests show that case).
    bool replaysAgain = true;
};

// The game of a row with only the first `count` drags played and `takeBacks` take backs.
void makeGame(TestGame& t, const RoundTripCase& row, std::size_t count, int takeBacks) {
    if (row.flipped) {
        t.turn();
    }
    // The answers are set before the drags, since a pawn that reaches the last rank asks for its
    // piece while it is being played. They are given in the order of the promotions.
    t.board.promotionAnswers = row.promotionAnswers;
    t.playAll(std::vector<Drag>(row.drags.begin(), row.drags.begin() + static_cast<long>(count)));
    for (int k = 0; k < takeBacks; ++k) {
        TakeBack(t.game);
    }
    // Set last, and only for rows that bring a function: calling an empty std::function would
    // throw.
    if (row.texts) {
        row.texts(t);
    }
}

// The rows cover what a saved game can carry: no moves at all, either side to move, a turned
// board, promotions, a half blanked by a take back, a piece on the SpareCell and texts beyond
// ASCII.
const std::vector<RoundTripCase>& roundTripCases() {
    static const std::vector<RoundTripCase> cases = {
        {"no moves", false, {}, {}, 0, [](TestGame& t) { t.game.title = "Empty"; }},
        {"the worked example",
         false,
         ClubMoves,
         {},
         0,
         [](TestGame& t) {
             t.game.title = "Club game";
             t.game.MailOptions = clubMail();
         }},
        {"white to move",
         false,
         {{"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}, {"b8", "c6"}},
         {},
         0,
         {}},
        {"flipped board with moves", true, {{"d2", "d4"}, {"d7", "d5"}, {"c1", "f4"}}, {}, 0, {}},
        {"flipped board, one move", true, {{"e2", "e4"}}, {}, 0, {}},
        {"flipped board without moves", true, {}, {}, 0, {}},
        {"promotions of both colours",
         false,
         {{"a2", "a4"},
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
          {"g2", "f1"}},
         {PieceKind::Rook, PieceKind::Knight},
         0,
         {}},
        {"a black half blanked by take back",
         false,
         {{"e2", "e4"}, {"d7", "d5"}, {"e4", "d5"}, {"d8", "d5"}},
         {},
         1,
         {}},
        {"a knight parked on the SpareCell",
         false,
         {{"e2", "e4"}, {"b8", "spare"}, {"d2", "d4"}},
         {},
         0,
         {},
         false},
        {"a pawn just advanced beside an enemy pawn", false, BesideWhitesPawn, {}, 0, {}},
        {"texts in UTF-8",
         false,
         {},
         {},
         0,
         [](TestGame& t) {
             t.game.title = "Partie d’échecs — Zürich";
             t.game.MailOptions.Recipient = "Jürgen <j@example.org>";
             t.game.MailOptions.AppPath = "/opt/Post €/bin/send";
         }},
        {"every mail option set, one move",
         false,
         {{"e2", "e4"}},
         {},
         0,
         [](TestGame& t) {
             t.game.MailOptions = oldMail();
             t.game.MailOptions.OutputFile = "out, with comma.txt";
         }},
    };
    return cases;
}

TEST(GameFile, SaveOpenReplayAndTakeBackKeepTheGame) {
    for (const auto& row : roundTripCases()) {
        SCOPED_TRACE(row.name);
        ScratchFolder folder;
        TestGame first;
        makeGame(first, row, row.drags.size(), row.takeBacks);
        ASSERT_TRUE(SaveGame(first.game, first.files, "first.vrn"));

        TestGame second;
        second.board.changes.clear();
        ASSERT_TRUE(LoadGame(second.game, second.files, "first.vrn"));
        {
            SCOPED_TRACE("opened");
            // Opening must give the same game as playing it did, including the halves that were
            // taken back before the save.
            expectSameGame(second, first);
            // Opening counts the game unchanged, flipped and with moves or not.
            EXPECT_FALSE(second.game.board.dirty());
            EXPECT_EQ(second.board.changes.size(), 1u);
            EXPECT_TRUE(second.errors.reports.empty());
        }

        ASSERT_TRUE(SaveGame(second.game, second.files, "second.vrn"));
        // Nothing may be lost or added by opening: the second save gives the same bytes as the
        // first.
        EXPECT_EQ(readBytes("second.vrn"), readBytes("first.vrn"));
        if (!row.replaysAgain) {
            continue;
        }

        // Asked before the replay, for the check of the changed flag: replaying moves marks the
        // game as changed, and so does a turned board, while a normal game without moves stays
        // unchanged.
        const bool hasMoves = second.game.history.lastIndex() >= 1;
        ReplayGame(second.game);
        {
            SCOPED_TRACE("replayed");
            expectSameGame(second, first);
            EXPECT_EQ(second.game.board.dirty(), hasMoves || row.flipped);
            EXPECT_TRUE(second.errors.reports.empty());
        }

        // One more half-move taken back: as if it had never been played.
        TakeBack(second.game);
        // The number of drags left after the earlier take backs and this one, and never below 0.
        // The row with 4 drags and one take back before the save leaves 4 - 1 - 1 = 2, and a row
        // without drags leaves 0.
        const std::size_t remaining =
            row.drags.size() > static_cast<std::size_t>(row.takeBacks)
                ? row.drags.size() - static_cast<std::size_t>(row.takeBacks) - 1
                : 0;
        TestGame shorter;
        // Plays the shorter game afresh, without any take back, as the measure for the board and
        // the list.
        makeGame(shorter, row, remaining, 0);
        {
            SCOPED_TRACE("taken back");
            expectSameBoard(second.game.board, shorter.game.board);
            EXPECT_EQ(second.list.lines, shorter.list.lines);
            EXPECT_EQ(second.game.board.dirty(), remaining > 0 || row.flipped);
            // The records are compared with the first game and not with the shorter one: a half
            // taken back can leave its pieces and its to square behind, which a game that never
            // played it does not have. Taking the same half back in the first game gives equal
            // traces.
            TakeBack(first.game);
            expectSameRecords(second.game.history, first.game.history);
            EXPECT_TRUE(second.errors.reports.empty());
        }
    }
}

}  // namespace
}  // namespace varnel::testing
