/*
 * Runs the file commands of a game (New, Open, Save, Save as, closing, and opening by path)
 * against a scripted view, then checks the game, the files on disk and what the view recorded. A
 * test queues its answers in t.files first, calls a command through t.commands, and compares the
 * recorded calls, the caption and the paths afterwards. Where set-up already talks to the view,
 * the record is cleared before the command under test, so that only the command's own calls count.
 * Tests that touch the disk create a ScratchFolder before using relative file names, since those
 * names resolve against the working folder. The larger tests walk tables of cases, building a new
 * TestGame for each row so that nothing carries over.
 */
#include "app/filecommands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/moveinput.h"
#include "core/types.h"
#include "record/gamefile.h"
#include "recordfixture.h"
#include "scratchfolder.h"

namespace varnel::testing {
namespace {

namespace fs = std::filesystem;

// A complete game file with one White move, so a game opened from it has Black to move. The text
// must stay byte for byte what a save of this game produces, because one test opens it, saves it
// again and compares the file with this constant.
const std::string OtherGame =
    "\"varnel file starts here:\"\r\n\"Other game\"\r\n0\r\n1\r\n"
    "52,36,\"P\",\"\",\"False\",\"e2-e4\"\r\n-1,0,\"\",\"\",\"False\",\"\"\r\n"
    "0,\"\",\"\",0,\"\",0,0,0\r\n\"varnel file ends here:\"\r\n";

// Both constants are whole entries of the view's call record: the word askSave, a space, then the
// question put to the user. In the table below New and Open ask the first, closing asks the
// second.
const std::string SaveFirst = "askSave Do you wish to save first?";
const std::string SaveBeforeExit = "askSave Do you wish to save before exiting?";

enum class Command { New, Open, Close };

// One row of the save question table. Rows are filled by position, so a new field or a changed
// order here has to be followed in each row. The three queues are the user's scripted replies, and
// std::nullopt in a choice stands for a cancelled dialog. An empty savedTo means that the command
// must not save the game anywhere.
struct FlowCase {
    const char* name;
    Command command;
    bool changed;  // the game has changes not saved
    bool hasFile;  // the game was saved as "mine.vrn" before
    std::deque<SaveAnswer> answers;
    std::deque<std::optional<std::string>> saveChoices;
    std::deque<std::optional<std::string>> openChoices;
    std::vector<std::string> dialogs;  // questions and dialogs, in the order they came
    std::string savedTo;               // the file that must hold the game afterwards, if any
    bool goesOn;                       // the command went on (for the close: the program ends)
};

// The rows cross the command with the state of the game and the user's reply. Two rules stand out:
// Cancel on the save question stops the command, while cancelling the name dialog after Yes does
// not, so the command goes on with nothing saved. For Open, a cancelled open dialog also leaves
// the game as it is, even after No.
const std::vector<FlowCase>& flowCases() {
    using A = SaveAnswer;
    static const std::vector<FlowCase> cases = {
        {"New on an unchanged game asks nothing",
         Command::New,
         false,
         false,
         {},
         {},
         {},
         {},
         "",
         true},
        {"New, Yes with a file saves it without a dialog",
         Command::New,
         true,
         true,
         {A::Yes},
         {},
         {},
         {SaveFirst},
         "mine.vrn",
         true},
        {"New, Yes without a file asks for a name",
         Command::New,
         true,
         false,
         {A::Yes},
         {"club.vrn"},
         {},
         {SaveFirst, "chooseSaveFile Club game"},
         "club.vrn",
         true},
        {"New, Yes without a file, the name dialog cancelled, still goes on",
         Command::New,
         true,
         false,
         {A::Yes},
         {std::nullopt},
         {},
         {SaveFirst, "chooseSaveFile Club game"},
         "",
         true},
        {"New, No goes on without saving",
         Command::New,
         true,
         true,
         {A::No},
         {},
         {},
         {SaveFirst},
         "",
         true},
        {"New, Cancel changes nothing",
         Command::New,
         true,
         true,
         {A::Cancel},
         {},
         {},
         {SaveFirst},
         "",
         false},
        {"Open on an unchanged game goes to the dialog",
         Command::Open,
         false,
         true,
         {},
         {},
         {"other.vrn"},
         {"chooseOpenFile"},
         "",
         true},
        {"Open, Yes with a file saves it, then opens",
         Command::Open,
         true,
         true,
         {A::Yes},
         {},
         {"other.vrn"},
         {SaveFirst, "chooseOpenFile"},
         "mine.vrn",
         true},
        {"Open, Yes without a file, the name dialog cancelled, still opens",
         Command::Open,
         true,
         false,
         {A::Yes},
         {std::nullopt},
         {"other.vrn"},
         {SaveFirst, "chooseSaveFile Club game", "chooseOpenFile"},
         "",
         true},
        {"Open, No, the open dialog cancelled, changes nothing",
         Command::Open,
         true,
         true,
         {A::No},
         {},
         {std::nullopt},
         {SaveFirst, "chooseOpenFile"},
         "",
         false},
        {"Open, Cancel changes nothing",
         Command::Open,
         true,
         false,
         {A::Cancel},
         {},
         {},
         {SaveFirst},
         "",
         false},
        {"closing an unchanged game asks nothing",
         Command::Close,
         false,
         false,
         {},
         {},
         {},
         {},
         "",
         true},
        {"closing, Cancel keeps the window open",
         Command::Close,
         true,
         true,
         {A::Cancel},
         {},
         {},
         {SaveBeforeExit},
         "",
         false},
        {"closing, No ends without saving",
         Command::Close,
         true,
         true,
         {A::No},
         {},
         {},
         {SaveBeforeExit},
         "",
         true},
        {"closing, Yes with a file saves it",
         Command::Close,
         true,
         true,
         {A::Yes},
         {},
         {},
         {SaveBeforeExit},
         "mine.vrn",
         true},
        {"closing, Yes without a file, the name dialog cancelled, still ends",
         Command::Close,
         true,
         false,
         {A::Yes},
         {std::nullopt},
         {},
         {SaveBeforeExit, "chooseSaveFile Club game"},
         "",
         true},
    };
    return cases;
}

// Picks the questions and file dialogs out of the view's record by their prefix and keeps their
// order. Entries with other prefixes are dropped, so a test can compare the exact sequence of
// dialogs without listing every other call the view logs. A new dialog is seen here only if its
// entry starts with askSave or choose.
std::vector<std::string> dialogCalls(const ScriptedFileView& v) {
    std::vector<std::string> out;
    for (const auto& c : v.calls) {
        if (c.starts_with("askSave") || c.starts_with("choose")) {
            out.push_back(c);
        }
    }
    return out;
}

// Each row goes through the same steps: bring the game into the wanted state, note what it holds,
// queue the replies, run one command, then compare. The expected text and position are taken
// before the command, because New and Open replace the game.
TEST(FileCommands, EveryFlowOfTheSaveQuestion) {
    for (const auto& row : flowCases()) {
        SCOPED_TRACE(row.name);
        ScratchFolder folder;
        writeBytes("other.vrn", OtherGame);
        TestGame t;
        t.game.title = "Club game";
        // Saving after the move gives the game a path and clears the changed flag, so a row can
        // have a file and still count as unchanged.
        if (row.hasFile) {
            t.playAll({{"e2", "e4"}});
            ASSERT_TRUE(SaveGame(t.game, t.files, "mine.vrn"));
        }
        // The extra move has to be legal for whoever is to move. With a file, e2-e4 was already
        // played, so Black answers d7-d5 and mine.vrn lacks that move; without a file, White opens
        // with d2-d4.
        if (row.changed) {
            t.play(t.position().sideToMove == Side::White ? Drag{"d2", "d4"} : Drag{"d7", "d5"});
        }
        // Confirms that the set-up reached the state the row names; otherwise the command would be
        // tested from the wrong start.
        ASSERT_EQ(t.game.board.dirty(), row.changed);
        // For a row with a file and changes this text holds both moves, while mineBefore holds
        // only the first. That difference is what later tells a save from no save.
        const std::string gameText = gameFileText(gameFileContent(t.game));
        const std::string mineBefore = readBytes("mine.vrn");
        const Position position = t.position();
        const std::string pathBefore = t.game.GamePath;
        t.files.saveAnswers = row.answers;
        t.files.saveChoices = row.saveChoices;
        t.files.openChoices = row.openChoices;
        // The set-up has used the same view, so its calls are removed before the dialogs are
        // compared.
        t.files.calls.clear();

        // Only close() reports its outcome by a return value; for New and Open this variable is
        // not read.
        bool ends = true;
        switch (row.command) {
            case Command::New:
                t.commands.New();
                break;
            case Command::Open:
                t.commands.Open();
                break;
            case Command::Close:
                ends = t.commands.close();
                break;
        }

        EXPECT_EQ(dialogCalls(t.files), row.dialogs);
        EXPECT_TRUE(t.files.unscripted().empty());
        // Whatever was read or written, the busy pointer is gone again.
        EXPECT_FALSE(t.files.busy);
        // A reply left in a queue means that a dialog the row expects never came, so the queues
        // must be used up exactly.
        EXPECT_TRUE(t.files.saveAnswers.empty() && t.files.saveChoices.empty() &&
                    t.files.openChoices.empty());
        // With savedTo set, the file must hold the old game, not the one that replaced it: after
        // Open with Yes, mine.vrn contains e2-e4 and d7-d5 although other.vrn is now open. Without
        // it, an existing mine.vrn must be unchanged to the byte.
        if (!row.savedTo.empty()) {
            EXPECT_EQ(readBytes(row.savedTo), gameText);
        } else if (row.hasFile) {
            EXPECT_EQ(readBytes("mine.vrn"), mineBefore);
        }
        // The two conditions together say that club.vrn may exist only in the row that names it as
        // the saved file.
        EXPECT_FALSE(fs::exists("club.vrn") && row.savedTo != "club.vrn");

        // Each command shows in its own way that it went on: closing by its return value, New by a
        // history back at index 0, Open by the path of the opened file. In the row where New is
        // cancelled, two moves have been played, so the index is not 0 and wentOn is false.
        const bool wentOn = row.command == Command::Close ? ends
                            : row.command == Command::New
                                ? t.game.history.lastIndex() == 0
                                : t.game.GamePath == absolutePath("other.vrn");
        EXPECT_EQ(wentOn, row.goesOn);
        // A stopped command must leave position, path and changed flag alone. Cancel and a
        // dismissed open dialog thus leave unsaved changes still marked as unsaved.
        if (!row.goesOn) {
            EXPECT_EQ(t.position(), position);
            EXPECT_EQ(t.game.GamePath, pathBefore);
            EXPECT_EQ(t.game.board.dirty(), row.changed);
        }
        if (row.command == Command::Close && row.goesOn && row.savedTo.empty()) {
            // The changes are dropped with the program, not saved.
            EXPECT_EQ(t.game.board.dirty(), row.changed);
        }
    }
}

// New asks nothing here because a game just built has no changes. Without a path the caption is
// the bare program name and Save is disabled.
TEST(FileCommands, AtStartUpNewLeavesTheStateWithoutAFile) {
    TestGame t;  // runs New, as the main window's opening does
    EXPECT_TRUE(dialogCalls(t.files).empty());
    EXPECT_EQ(t.files.caption, "Varnel");
    EXPECT_EQ(t.files.title, "");
    EXPECT_FALSE(t.files.saveEnabled);
    EXPECT_EQ(t.game.GamePath, "");
    EXPECT_FALSE(t.game.board.dirty());
    EXPECT_TRUE(t.game.board.switchOffered());
}

// Nothing of the game before stays behind unseen, its mail options neither.
TEST(FileCommands, NewStartsAFreshGameWithoutTheOldMailOptions) {
    ScratchFolder folder;
    TestGame t;
    // The board is turned, moves are played and mail options are set so that New has something to
    // reset in each place checked below.
    t.turn();
    t.playAll({{"e2", "e4"}, {"e7", "e5"}});
    t.game.title = "Old";
    t.game.MailOptions.Recipient = "anna@example.org";
    t.game.MailOptionsSet = true;
    // Saving clears the changed flag, so New raises no save question and the test needs no
    // scripted answer.
    ASSERT_TRUE(SaveGame(t.game, t.files, "old.vrn"));
    ASSERT_TRUE(t.position().orientation.isFlipped());
    ASSERT_FALSE(t.list.lines.empty());
    // A copy from before New. The later check that it differs from default options proves that the
    // reset had something to remove.
    const MailOptions mail = t.game.MailOptions;
    // Drops the changes reported so far, so a layout change found after New can only come from
    // New.
    t.board.changes.clear();

    t.commands.New();

    // The expected start position comes from a second new game instead of being spelled out, so
    // the test follows the starting layout if that changes.
    TestGame fresh;
    EXPECT_EQ(t.position(), fresh.position());
    EXPECT_EQ(t.position().orientation, Orientation::normal());
    // The squares lie as in the starting layout, and the window was told to lay the board out
    // anew, so the labels read the normal way again.
    EXPECT_FALSE(t.position().turned);
    EXPECT_TRUE(std::any_of(t.board.changes.begin(), t.board.changes.end(),
                            [](const BoardChange& c) { return c.layout; }));
    EXPECT_TRUE(t.game.board.switchOffered());
    EXPECT_EQ(t.position().sideToMove, Side::White);
    EXPECT_FALSE(t.game.board.dirty());
    EXPECT_EQ(t.game.history.lastIndex(), 0);
    EXPECT_TRUE(t.list.lines.empty());
    EXPECT_TRUE(t.game.history.lines().empty());
    EXPECT_EQ(t.files.title, "");
    EXPECT_EQ(t.files.caption, "Varnel");
    EXPECT_EQ(t.game.GamePath, "");
    EXPECT_FALSE(t.files.saveEnabled);
    EXPECT_FALSE(t.game.MailOptionsSet);
    EXPECT_NE(mail, MailOptions{});
    EXPECT_EQ(t.game.MailOptions, MailOptions{});
}

// A pressed mouse button starts a hold that a time-out can act on later. Here New comes between
// the two, and DragTimeout is then called directly, like a timer that fires late. It must find no
// hold and leave the new board in its starting position.
TEST(FileCommands, NewEndsAHoldSoTheTimeOutCannotDisturbTheNewBoard) {
    TestGame t;
    glbMouseDown(t.game.board, cellNamed("e2", Orientation::normal()).index());
    // Without a hold at this point the later checks would pass without testing anything.
    ASSERT_TRUE(t.game.board.hold());
    t.commands.New();
    EXPECT_FALSE(t.game.board.hold());
    DragTimeout(t.game.board);
    TestGame fresh;
    EXPECT_EQ(t.position(), fresh.position());
    EXPECT_FALSE(t.game.board.hold());
}

// One row for Save as. The field offered is the whole recorded call, so it includes the suggested
// name. The field written serves twice: Save must be enabled exactly when the file was written,
// and the game must still count as changed exactly when it was not.
struct SaveAsCase {
    const char* name;
    std::string title;
    std::optional<std::string> choice;
    std::string offered;
    std::string caption;
    bool written;
};

// The suggestion follows the title, the caption follows the chosen file. In the first row the
// title is empty, so the record ends in the space after chooseSaveFile, yet the caption reads
// Varnel (a.vrn) from the choice.
const SaveAsCase SaveAsCases[] = {
    {"an empty title offers an empty name", "", "a.vrn", "chooseSaveFile ", "Varnel (a.vrn)", true},
    {"the title is offered as the name", "Club game", "Club game.vrn", "chooseSaveFile Club game",
     "Varnel (Club game.vrn)", true},
    {"a cancelled dialog changes nothing", "Club game", std::nullopt, "chooseSaveFile Club game",
     "Varnel", false},
};

TEST(FileCommands, SaveAsOffersTheTitleAndNamesTheCaption) {
    for (const auto& row : SaveAsCases) {
        SCOPED_TRACE(row.name);
        ScratchFolder folder;
        TestGame t;
        t.playAll({{"e2", "e4"}});
        t.game.title = row.title;
        t.files.saveChoices = {row.choice};
        t.commands.SaveAs();
        EXPECT_EQ(dialogCalls(t.files), std::vector<std::string>{row.offered});
        EXPECT_EQ(t.files.caption, row.caption);
        EXPECT_EQ(t.files.saveEnabled, row.written);
        // The move e2-e4 made the game changed; a written file clears that, a cancelled dialog
        // keeps it.
        EXPECT_EQ(t.game.board.dirty(), !row.written);
        // The choice is a relative name, but the game must remember the absolute path, so that a
        // later change of working folder does not redirect its saves.
        if (row.choice) {
            EXPECT_EQ(readBytes(*row.choice), gameFileText(gameFileContent(t.game)));
            EXPECT_EQ(t.game.GamePath, absolutePath(*row.choice));
        }
    }
}

TEST(FileCommands, SaveWritesUnderTheFileNameWithoutADialog) {
    ScratchFolder folder;
    TestGame t;
    t.files.saveChoices = {"club.vrn"};
    // Save as gives the game its path. The one scripted choice is used up here, and the record is
    // cleared after it, so a dialog raised by Save would show up below.
    t.commands.SaveAs();
    t.playAll({{"e2", "e4"}});
    t.files.calls.clear();
    t.commands.Save();
    EXPECT_TRUE(dialogCalls(t.files).empty());
    EXPECT_EQ(readBytes("club.vrn"), gameFileText(gameFileContent(t.game)));
    EXPECT_FALSE(t.game.board.dirty());
}

// Save falls back to the name dialog when the game has no path, offering the title as Save as
// does. No move was played, so this also shows that Save writes an unchanged game.
TEST(FileCommands, SaveWithoutAFileAsksForAName) {
    ScratchFolder folder;
    TestGame t;
    t.game.title = "Club";
    t.files.saveChoices = {"club.vrn"};
    t.commands.Save();
    EXPECT_EQ(dialogCalls(t.files), std::vector<std::string>{"chooseSaveFile Club"});
    EXPECT_TRUE(fs::exists("club.vrn"));
}

// Caption and title have different sources: the caption shows the file's name, the title is read
// from inside the file. Black is to move because the file holds one White move.
TEST(FileCommands, OpenNamesTheFileInTheCaption) {
    ScratchFolder folder;
    writeBytes("other.vrn", OtherGame);
    TestGame t;
    t.files.openChoices = {"other.vrn"};
    t.commands.Open();
    EXPECT_EQ(t.files.caption, "Varnel (other.vrn)");
    EXPECT_EQ(t.files.title, "Other game");
    EXPECT_TRUE(t.files.saveEnabled);
    EXPECT_EQ(t.position().sideToMove, Side::Black);
}

TEST(FileCommands, OpenPathKnowsTheFileWhereverTheProgramStands) {
    ScratchFolder folder;
    fs::create_directory("games");
    fs::create_directory("elsewhere");
    writeBytes("games/other.vrn", OtherGame);
    // The full name is built while the scratch folder is still the working folder, and it is used
    // after the test has moved elsewhere.
    const std::string full = folder.file("games/other.vrn");
    TestGame t;
    t.commands.openPath("games/other.vrn");
    // Opening a file in a subfolder must not change the working folder. The scratch path goes
    // through canonical because current_path reports a path with links resolved, and a temporary
    // folder may be reached through a link.
    EXPECT_EQ(fs::current_path(), fs::canonical(folder.path()));
    EXPECT_EQ(t.game.GamePath, absolutePath("games/other.vrn"));
    EXPECT_EQ(t.files.caption, "Varnel (other.vrn)");
    EXPECT_EQ(t.files.title, "Other game");
    EXPECT_EQ(t.game.title, "Other game");
    // A later save lands in the same file, wherever the working folder has gone meanwhile.
    fs::current_path("elsewhere");
    // The working folder is now elsewhere. Had the game kept the relative name, the save would
    // miss the opened file; the two checks below look for the unchanged text there and for no
    // stray copy here.
    t.commands.Save();
    EXPECT_EQ(readBytes(full), OtherGame);
    EXPECT_FALSE(fs::exists("other.vrn"));
}

// Each row opens a path that cannot give a game and expects exactly one warning that contains the
// path and ends in the reason. These are ordinary user mistakes, so they must not raise an error
// report.
TEST(FileCommands, OpenPathOfWhatIsNoReadableFileSaysWhy) {
    struct Row {
        const char* name;
        const char* path;  // in the scratch folder
        const char* warning;
        bool needsNonRoot;  // the superuser reads every file
    };
    const std::vector<Row> rows = {
        {"a missing file", "nowhere/missing.vrn", " does not exist.", false},
        {"a folder", "games", " is a folder, not a game file.", false},
        {"a pipe", "pipe.vrn", " is not a file that holds a game.", false},
        {"a file nobody may read", "locked.vrn", " cannot be read: permission denied.", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Skips just this row. GTEST_SKIP would return from the whole test and drop any rows after
        // it.
        if (row.needsNonRoot && ::geteuid() == 0) {
            continue;
        }
        ScratchFolder folder;
        fs::create_directory("games");
        // Opening a pipe for reading normally blocks until a writer appears, so openPath has to
        // look at the kind of file before opening it, or this row would hang.
        ASSERT_EQ(::mkfifo("pipe.vrn", 0600), 0);
        writeBytes("locked.vrn", OtherGame);
        fs::permissions("locked.vrn", fs::perms::none);
        fs::create_directory("elsewhere");
        fs::current_path("elsewhere");
        TestGame t;
        const std::string path = folder.file(row.path);
        t.commands.openPath(path);
        // A fatal check, because the lines below read the first warning and would index an empty
        // list without it.
        ASSERT_EQ(t.files.warnings.size(), 1u);
        EXPECT_TRUE(t.files.warnings[0].ends_with(row.warning)) << t.files.warnings[0];
        EXPECT_NE(t.files.warnings[0].find(path), std::string::npos) << t.files.warnings[0];
        // No tech-support report, the new game as it was, the working folder left alone.
        EXPECT_TRUE(t.errors.reports.empty());
        EXPECT_EQ(t.files.caption, "Varnel");
        EXPECT_EQ(t.game.GamePath, "");
        EXPECT_FALSE(t.files.saveEnabled);
        EXPECT_EQ(fs::current_path(), fs::canonical(folder.path() / "elsewhere"));
        fs::permissions(folder.file("locked.vrn"), fs::perms::owner_all);
    }
}

// The view is told of a file only after it was really read or written. Cancelled dialogs, a
// missing file, a file that is no game and a failed save all leave the list empty. Repeats are
// kept: Save as followed by Save names club.vrn twice.
TEST(FileCommands, TellTheFilesTheyReadAndWrite) {
    struct Row {
        const char* name;
        std::function<void(TestGame&)> command;
        std::vector<std::string> used;
    };
    const std::vector<Row> rows = {
        {"Open",
         [](TestGame& t) {
             t.files.openChoices = {"other.vrn"};
             t.commands.Open();
         },
         {"other.vrn"}},
        {"Open cancelled", [](TestGame& t) { t.commands.Open(); }, {}},
        {"Open of a file that is not a game",
         [](TestGame& t) {
             t.files.openChoices = {"bad.vrn"};
             t.commands.Open();
         },
         {}},
        {"openPath", [](TestGame& t) { t.commands.openPath("other.vrn"); }, {"other.vrn"}},
        {"openPath of a missing file", [](TestGame& t) { t.commands.openPath("gone.vrn"); }, {}},
        {"Save as",
         [](TestGame& t) {
             t.files.saveChoices = {"club.vrn"};
             t.commands.SaveAs();
         },
         {"club.vrn"}},
        {"Save as cancelled", [](TestGame& t) { t.commands.SaveAs(); }, {}},
        {"Save as into a folder that is not there",
         [](TestGame& t) {
             t.files.saveChoices = {"nowhere/club.vrn"};
             t.commands.SaveAs();
         },
         {}},
        {"Save after Save as",
         [](TestGame& t) {
             t.files.saveChoices = {"club.vrn"};
             t.commands.SaveAs();
             t.playAll({{"e2", "e4"}});
             t.commands.Save();
         },
         {"club.vrn", "club.vrn"}},
        {"Yes to the save question before New",
         [](TestGame& t) {
             // The move makes the game changed, so New asks to save. As there is no file yet, Yes
             // leads to the name dialog, and the file written there counts as used even though New
             // then drops the game.
             t.playAll({{"e2", "e4"}});
             t.files.saveAnswers = {SaveAnswer::Yes};
             t.files.saveChoices = {"before.vrn"};
             t.commands.New();
         },
         {"before.vrn"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScratchFolder folder;
        writeBytes("other.vrn", OtherGame);
        writeBytes("bad.vrn", "not a game\r\n");
        TestGame t;
        t.errors.reports.clear();
        row.command(t);
        // The rows hold relative names because each row gets its own scratch folder, so the
        // absolute paths can be formed only once that folder exists.
        std::vector<std::string> used;
        for (const std::string& name : row.used) {
            used.push_back(absolutePath(name));
        }
        EXPECT_EQ(t.files.usedFiles, used);
    }
}

// One key typed into the title field. The character is a char32_t so that a letter beyond ASCII is
// a single value, and kept is the return value expected from titleKeyPressed.
struct TitleKeyCase {
    const char* name;
    char32_t ch;
    bool kept;
};

// Only the plain double quote is refused; the typographic one passes. In the game file the title
// stands between plain double quotes, as OtherGame shows.
const TitleKeyCase TitleKeyCases[] = {
    {"a letter", U'a', true},
    {"a double quote is refused", U'"', false},
    {"a single quote", U'\'', true},
    {"Backspace", U'\b', true},
    {"Enter", U'\r', true},
    {"a letter beyond ASCII", U'é', true},
    {"a typographic quote", U'“', true},
};

// The return value and the changed flag are independent: a refused quote returns false and still
// marks the game as changed. Each key gets a new game, since the flag would otherwise stay set
// from the row before.
TEST(FileCommands, EveryTitleKeyChangesTheGame) {
    for (const auto& row : TitleKeyCases) {
        SCOPED_TRACE(row.name);
        TestGame t;
        ASSERT_FALSE(t.game.board.dirty());
        EXPECT_EQ(t.commands.titleKeyPressed(row.ch), row.kept);
        EXPECT_TRUE(t.game.board.dirty());
    }
}

struct QuoteCase {
    const char* name;
    std::string text;
    std::string kept;
};

// Quotes are removed and nothing takes their place, so a text of three quotes becomes empty. The
// letters and typographic quotes beyond ASCII survive because no byte of a multi-byte UTF-8
// character equals the plain double quote.
const QuoteCase QuoteCases[] = {
    {"no quotes", "Club game", "Club game"},
    {"quotes around a word", "the \"big\" game", "the big game"},
    {"only quotes", "\"\"\"", ""},
    {"single quotes stay", "Anna's game", "Anna's game"},
    {"letters beyond ASCII stay", "Zürich “open”", "Zürich “open”"},
    {"empty", "", ""},
};

// Pasted text arrives whole and not key by key, so it has its own filter, which cleans the text
// instead of refusing it. It is called on the class, without a game.
TEST(FileCommands, PastedTitlesLoseTheirDoubleQuotes) {
    for (const auto& row : QuoteCases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FileCommands::withoutDoubleQuotes(row.text), row.kept);
    }
}

}  // namespace
}  // namespace varnel::testing
