/*
 * Runs the PGN export, copy and import commands against a scripted view instead of dialogs, then
 * checks the written text, the messages and the open game. A test queues its answers, calls the
 * command, and afterwards reads what the view, files and errors objects recorded. An import may
 * ask about saving, for a file and for a game in it; cancelling any of these, or choosing a game
 * that is refused, must leave the open game as it was. A refused game is told as a warning, while
 * a file or clipboard that fails ends up as an error report.
 */
#include "app/pgncommands.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "record/gamefile.h"
#include "recordfixture.h"
#include "sangame.h"
#include "scratchfolder.h"

namespace varnel::testing {
namespace {

namespace fs = std::filesystem;

const fs::path DataDir = VARNEL_TEST_DATA_DIR;

// The dialogs of the PGN commands, scripted; every question kept.
class ScriptedPgnView : public PgnCommandsView {
  public:
    // Each entry answers one call, first in, first out. An entry of std::nullopt stands for a
    // cancelled dialog.
    std::deque<std::optional<std::string>> importChoices;
    std::deque<std::optional<std::string>> exportChoices;
    std::deque<std::optional<PgnGameChoice>> gameChoices;
    bool clipboardWorks = true;

    std::vector<std::string> exportOffers;
    std::vector<PgnFileListing> listings;
    std::vector<bool> flippedOffers;
    std::vector<std::string> clipboard;

    std::optional<std::string> choosePgnFileToImport() override { return next(importChoices); }
    std::optional<std::string> choosePgnFileToExport(const std::string& initialName) override {
        // The offered name is kept before the answer is taken, so a cancelled dialog leaves its
        // trace too. The game chooser below does the same with its listing.
        exportOffers.push_back(initialName);
        return next(exportChoices);
    }
    std::optional<PgnGameChoice> choosePgnGame(const PgnFileListing& listing,
                                               bool flipped) override {
        listings.push_back(listing);
        flippedOffers.push_back(flipped);
        return next(gameChoices);
    }
    bool setClipboardText(const std::string& text) override {
        // A clipboard switched off by the test keeps nothing and returns false, which the copy
        // command has to turn into a report.
        if (clipboardWorks) {
            clipboard.push_back(text);
        }
        return clipboardWorks;
    }

  private:
    // Takes the next answer off a script. An empty script counts as a cancelled dialog, so a queue
    // with one path gives that path on the first call and std::nullopt on each later one, and a
    // test can leave out the answers it wants cancelled.
    template <typename T>
    static std::optional<T> next(std::deque<std::optional<T>>& script) {
        if (script.empty()) {
            return std::nullopt;
        }
        // Copied out before pop_front, which destroys the element.
        std::optional<T> answer = script.front();
        script.pop_front();
        return answer;
    }
};

// The open game with its commands; the account names the player.
struct PgnTestGame : TestGame {
    // Members are initialised in the order they are declared, so account and pgnView have to stay
    // above pgn, whose constructor is given both. The other three arguments come from the base
    // class, which is built earlier.
    ScratchFolder folder;
    MailAccount account;
    ScriptedPgnView pgnView;
    PgnCommands pgn{game, commands, files, pgnView, account};

    // Copies a data file into the scratch folder and returns the path of the copy, so that a test
    // works on its own file. copy_file throws if the target exists, hence one call per name and
    // game.
    std::string fixture(const std::string& name) {
        fs::copy_file(DataDir / name, folder.path() / name);
        return (folder.path() / name).string();
    }
};

// What the open game is: compared before and after a refused import.
struct Snapshot {
    std::string file;
    std::string title;
    std::string caption;
    std::string path;
    bool dirty;
    std::string letters;

    // The defaulted comparison covers each member, so a member added to the struct is compared
    // without further work; snapshotOf must fill it, in the order of declaration.
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshotOf(PgnTestGame& g) {
    // The first value is the text of the game as a game file would hold it, which catches changed
    // moves that the title, path or board letters would not show.
    return {gameFileText(gameFileContent(g.game)),
            g.game.title,
            g.files.caption,
            g.game.GamePath,
            g.game.board.dirty(),
            g.letters()};
}

TEST(PgnCommands, exportWritesTheGameWhereTheDialogSays) {
    PgnTestGame g;
    g.game.title = "Club game";
    playSan(g, ScholarsMate);
    g.pgnView.exportChoices.push_back(g.folder.file("club.pgn"));
    g.pgn.ExportPgn();
    EXPECT_EQ(g.pgnView.exportOffers, std::vector<std::string>{"Club game"});
    const std::string text = readBytes(g.folder.path() / "club.pgn");
    // The file must hold the same text that pgn() returns, byte for byte; the searches below then
    // look at single parts of it.
    EXPECT_EQ(text, g.pgn.pgn());
    EXPECT_NE(text.find("[Event \"Club game\"]"), std::string::npos);
    EXPECT_NE(text.find("4. Qxf7# 1-0"), std::string::npos);
    EXPECT_TRUE(g.errors.reports.empty());
    // Exporting is no change of the game.
    EXPECT_TRUE(g.game.board.dirty());
}

TEST(PgnCommands, exportWithoutTitleOffersGameAndAFailedWriteIsReported) {
    PgnTestGame g;
    // The folder in this path is never created, so the write has to fail.
    g.pgnView.exportChoices.push_back(g.folder.file("no-such-folder/game.pgn"));
    g.pgn.ExportPgn();
    EXPECT_EQ(g.pgnView.exportOffers, std::vector<std::string>{"game"});
    ASSERT_EQ(g.errors.reports.size(), 1u);
    // The name of the command that failed stands at the end of the report, after a slash.
    EXPECT_TRUE(g.errors.reports[0].ends_with("/ExportPgn")) << g.errors.reports[0];
    // The failure path has to clear the busy state as well, not just the path where the write
    // succeeds.
    EXPECT_FALSE(g.files.busy);
    // A cancelled dialog writes nothing and says nothing.
    g.pgn.ExportPgn();
    EXPECT_EQ(g.errors.reports.size(), 1u);
}

TEST(PgnCommands, copyPutsTheGameOnTheClipboard) {
    PgnTestGame g;
    playSan(g, {"e4", "e5"});
    g.pgn.CopyPgn();
    ASSERT_EQ(g.pgnView.clipboard.size(), 1u);
    // The game is unfinished, so the move text ends in the result "*".
    EXPECT_NE(g.pgnView.clipboard[0].find("1. e4 e5 *"), std::string::npos);
    g.pgnView.clipboardWorks = false;
    g.pgn.CopyPgn();
    EXPECT_EQ(g.errors.reports,
              std::vector<std::string>{"The clipboard cannot take the text/CopyPgn"});
}

TEST(PgnCommands, whiteAndBlackAreThePlayerAndTheRecipient) {
    for (const bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "flipped" : "normal");
        PgnTestGame g;
        if (flipped) {
            // Turning the board puts the account's owner on the black side: Ann Lee is White on
            // the normal board and Black on the flipped one, and the mail recipient gets the other
            // colour.
            g.turn();
        }
        g.account.UserName = "Ann Lee";
        g.game.MailOptions.Recipient = "bob@example.org";
        const PgnTags tags = pgnTagsOf(g.game, "", g.account);
        EXPECT_EQ(tags.white, flipped ? "bob@example.org" : "Ann Lee");
        EXPECT_EQ(tags.black, flipped ? "Ann Lee" : "bob@example.org");
        // An empty title becomes "?", the PGN sign for an unknown value; the date has its own form
        // with question marks, as no move has been played.
        EXPECT_EQ(tags.event, "?");
        EXPECT_EQ(tags.date, "????.??.??");
    }
    PgnTestGame unknown;
    const PgnTags tags = pgnTagsOf(unknown.game, "Title", unknown.account);
    EXPECT_EQ(tags.white, "?");
    EXPECT_EQ(tags.black, "?");
    EXPECT_EQ(tags.event, "Title");
}

TEST(PgnCommands, theDateIsTheDayTheFirstMoveWasPlayed) {
    PgnTestGame g;
    playSan(g, {"e4"});
    const std::string date = pgnTagsOf(g.game, "", g.account).date;
    // The day depends on when the test runs, so its form is checked instead of its value: ten
    // characters with a dot after the four digits of the year.
    ASSERT_EQ(date.size(), 10u);
    EXPECT_EQ(date[4], '.');
    EXPECT_NE(date, "????.??.??");
    // A game file keeps no date: opened again, the day is not known.
    ASSERT_TRUE(SaveGame(g.game, g.files, g.folder.file("dated.vrn")));
    ASSERT_TRUE(LoadGame(g.game, g.files, g.folder.file("dated.vrn")));
    EXPECT_EQ(pgnTagsOf(g.game, "", g.account).date, "????.??.??");
}

TEST(PgnCommands, importMakesTheChosenGameTheOpenOne) {
    PgnTestGame g;
    // A move makes the open game worth saving, which brings up the save question answered with No
    // below.
    playSan(g, {"d4"});
    g.files.saveAnswers.push_back(SaveAnswer::No);
    g.pgnView.importChoices.push_back(g.fixture("pgn-three-games-windows-1252-crlf.pgn"));
    // Chooses the second game and asks for a flipped board, although the open game lies the normal
    // way; both parts of the choice must show in the result.
    g.pgnView.gameChoices.push_back(PgnGameChoice{2, true});
    g.pgn.ImportPgn();

    EXPECT_EQ(g.files.callsStartingWith("askSave"),
              std::vector<std::string>{"askSave Do you wish to save first?"});
    ASSERT_EQ(g.pgnView.listings.size(), 1u);
    const PgnFileListing& listing = g.pgnView.listings[0];
    ASSERT_EQ(listing.games.size(), 3u);
    EXPECT_FALSE(listing.more);
    EXPECT_EQ(listing.games[1].number, 2u);
    // The names are expected in UTF-8, where each umlaut takes two bytes, whatever encoding the
    // file itself uses.
    EXPECT_EQ(listing.games[1].white, "M\xC3\xBCller, J\xC3\xB6rg");
    EXPECT_EQ(listing.games[1].event, "Caf\xC3\xA9 blitz");
    EXPECT_EQ(listing.games[1].date, "2021.10.10");
    EXPECT_EQ(listing.games[1].result, "*");
    // Twelve half moves are six full ones, which is why the history ends at index 6 and the last
    // line of the move list starts with 6 further down.
    EXPECT_EQ(listing.games[1].halfMoves, 12u);
    EXPECT_EQ(listing.games[0].result, "0-1");
    EXPECT_EQ(g.pgnView.flippedOffers, std::vector<bool>{false});

    EXPECT_EQ(g.files.title, "Caf\xC3\xA9 blitz");
    EXPECT_EQ(g.files.caption, "Varnel");
    EXPECT_FALSE(g.files.saveEnabled);
    // An imported game belongs to no game file yet: its path is empty, and it counts as changed so
    // that closing it does not lose it unasked.
    EXPECT_EQ(g.game.GamePath, "");
    EXPECT_TRUE(g.game.board.dirty());
    EXPECT_TRUE(g.position().orientation.isFlipped());
    EXPECT_EQ(g.game.history.lastIndex(), 6);
    EXPECT_EQ(g.list.lines.back(), " 6. g1-f3, \tb8-d7");
    EXPECT_FALSE(g.game.board.switchOffered());
    // The day comes from the file's own tag here, not from the day of the import.
    EXPECT_EQ(pgnTagsOf(g.game, g.files.title, g.account).date, "2021.10.10");
    EXPECT_TRUE(g.errors.reports.empty());
}

// One refused import: the data file to offer and the exact warning it must lead to.
struct ImportRefusal {
    const char* name;
    const char* fixture;
    const char* warning;
};

TEST(PgnCommands, aRefusedImportLeavesTheOpenGameUntouched) {
    const ImportRefusal rows[] = {
        {"an illegal move", "pgn-illegal-move.pgn",
         "Game 1 cannot be imported: 8. Ke2 is not a legal move here. The open game is as it "
         "was."},
        {"a start of its own", "pgn-fen-start.pgn",
         "Game 1 cannot be imported: the game starts from a position of its own (a FEN tag); a "
         "Varnel game always starts from the starting position. The open game is as it was."},
        {"a truncated file", "pgn-truncated.pgn",
         "Game 1 cannot be imported: the file ends before the game's result (after 7. O-). The "
         "open game is as it was."},
        {"a move the move rules refuse", "pgn-move-rules-refuse.pgn",
         "Game 1 cannot be imported: 4. exd6 is refused by Varnel's move rules. The open game is "
         "as it was."},
        {"a file without games", "cli-empty-file.vrn", "The file holds no PGN game."},
    };
    for (const ImportRefusal& row : rows) {
        SCOPED_TRACE(row.name);
        PgnTestGame g;
        g.game.title = "Mine";
        playSan(g, {"e4", "c5", "Nf3"});
        ASSERT_TRUE(SaveGame(g.game, g.files, g.folder.file("mine.vrn")));
        // Saved first and then marked as changed, the game has both a file and unsaved changes, so
        // the snapshot would show the loss of either.
        g.game.board.setDirty(true);
        const Snapshot before = snapshotOf(g);
        g.files.saveAnswers.push_back(SaveAnswer::No);
        g.pgnView.importChoices.push_back(g.fixture(row.fixture));
        g.pgnView.gameChoices.push_back(PgnGameChoice{1, false});
        g.pgn.ImportPgn();
        EXPECT_EQ(g.files.warnings, std::vector<std::string>{row.warning});
        EXPECT_TRUE(snapshotOf(g) == before);
        // Three half moves fill two lines of the list. The snapshot does not contain the list, so
        // it is checked apart.
        EXPECT_EQ(g.list.lines.size(), 2u);
        EXPECT_TRUE(g.errors.reports.empty());
        EXPECT_FALSE(g.files.busy);
    }
}

TEST(PgnCommands, cancellingAnyQuestionImportsNothing) {
    // The counter picks the question to cancel: 0 the save question, 1 the file dialog, 2 the game
    // chooser.
    for (int cancelled = 0; cancelled < 3; ++cancelled) {
        SCOPED_TRACE(cancelled);
        PgnTestGame g;
        playSan(g, {"e4"});
        const Snapshot before = snapshotOf(g);
        g.files.saveAnswers.push_back(cancelled == 0 ? SaveAnswer::Cancel : SaveAnswer::No);
        // Only the branch that is chosen gets evaluated, so the data file is not copied when the
        // file dialog is cancelled.
        g.pgnView.importChoices.push_back(
            cancelled == 1 ? std::nullopt : std::optional(g.fixture("pgn-short-mate.pgn")));
        g.pgn.ImportPgn();  // the game chooser has no answer: cancelled
        // The chooser is reached only if the two questions before it were answered, so a listing
        // is recorded in the last round alone.
        EXPECT_EQ(g.pgnView.listings.size(), cancelled == 2 ? 1u : 0u);
        EXPECT_TRUE(snapshotOf(g) == before);
        EXPECT_TRUE(g.files.warnings.empty());
    }
}

TEST(PgnCommands, aFileThatCannotBeReadIsReported) {
    PgnTestGame g;
    g.pgnView.importChoices.push_back(g.folder.file("missing.pgn"));
    g.pgn.ImportPgn();
    ASSERT_EQ(g.errors.reports.size(), 1u);
    EXPECT_TRUE(g.errors.reports[0].ends_with("/ImportPgn"));
    // Reading fails before there is anything to list, so the chooser must not open.
    EXPECT_TRUE(g.pgnView.listings.empty());
}

}  // namespace
}  // namespace varnel::testing
