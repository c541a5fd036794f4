// A game read ahead at start must be exactly the game the File commands would open then: the
// board, the record, the list, what the window and the user are told, the take back after it
// and the status line. Every case here opens the same file both ways and compares.
#include "app/gamereadahead.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/gamestatus.h"
#include "gamestate.h"
#include "record/gamefile.h"
#include "record/replay.h"
#include "recordfixture.h"
#include "sangame.h"
#include "scratchfolder.h"

namespace varnel::testing {
namespace {

namespace fs = std::filesystem;

// Opens path at start both ways into games prepared alike; answered tells whether the
// read-ahead stood for the usual open, took whether it gave the game.
struct BothWays {
    TestGame usual;
    TestGame ahead;
    std::unique_ptr<ChessReader> reading;
    bool answered = false;
    bool took = false;

    BothWays(const std::string& path, const std::function<void(TestGame&)>& prepare = {},
             const std::function<void()>& meanwhile = {}) {
        const fs::path before = fs::current_path();
        GameReadAhead readAhead(path);
        readAhead.wait();
        if (meanwhile) {
            meanwhile();
        }
        if (prepare) {
            prepare(usual);
            prepare(ahead);
        }
        usual.board.changes.clear();
        ahead.board.changes.clear();
        usual.commands.openPath(path);
        fs::current_path(before);
        ahead.commands.openPath(path, &readAhead);
        fs::current_path(before);
        answered = readAhead.answered();
        took = readAhead.gaveTheGame();
        reading = readAhead.takeChessReader();
        if (!took) {
            EXPECT_EQ(reading, nullptr) << "a chess reading without the game";
        }
    }

    // Everything the player and the file see, and what follows from it.
    void expectSame() {
        expectSameGame(ahead, usual);
        EXPECT_EQ(ahead.files.calls, usual.files.calls);
        EXPECT_EQ(ahead.files.usedFiles, usual.files.usedFiles);
        EXPECT_EQ(ahead.errors.reports, usual.errors.reports);
        EXPECT_EQ(ahead.board.changes.size(), usual.board.changes.size());
        EXPECT_EQ(ahead.game.GamePath, usual.game.GamePath);
        EXPECT_EQ(ahead.game.MailOptionsSet, usual.game.MailOptionsSet);
        EXPECT_EQ(ahead.game.board.dirty(), usual.game.board.dirty());
        ChessReader fresh;
        ChessReader& readingAhead = reading ? *reading : fresh;
        EXPECT_EQ(gameStatusText(ahead.game, readingAhead), gameStatusText(usual.game));
        // The trail and the reading go on as the usual ones do, take back after take back.
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE("take back " + std::to_string(k + 1));
            TakeBack(usual.game);
            TakeBack(ahead.game);
            expectSameGame(ahead, usual);
            EXPECT_EQ(gameStatusText(ahead.game, readingAhead), gameStatusText(usual.game));
        }
    }
};

// A game of some length that ends with every special move of both sides.
std::string longGameFile(const std::string& name, bool flipped) {
    TestGame t;
    if (flipped) {
        t.turn();
    }
    std::vector<std::string> moves;
    for (int k = 0; k < 200; ++k) {
        moves.insert(moves.end(), {"Nf3", "Nf6", "Ng1", "Ng8"});
    }
    moves.insert(moves.end(), EverySpecialMove.begin(), EverySpecialMove.end());
    playSan(t, moves);
    t.game.title = "A long game";
    EXPECT_TRUE(SaveGame(t.game, t.files, name));
    return name;
}

TEST(GameReadAhead, GivesTheGameTheFileCommandsWouldOpen) {
    ScratchFolder folder;
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(VARNEL_TEST_DATA_DIR)) {
        if (entry.path().extension() == ".vrn") {
            files.push_back(entry.path().string());
        }
    }
    files.push_back(folder.file(longGameFile("long.vrn", false)));
    files.push_back(folder.file(longGameFile("long-flipped.vrn", true)));
    // A move's text in Windows text: the reading converts it once the file is read, after its
    // records went to the chess reading as they stood in the file.
    const std::string windowsMoves = folder.file("windows-moves.vrn");
    std::string bytes = readBytes(folder.file("long.vrn"));
    bytes.replace(bytes.find("\"g1-f3\""), 7, "\"g1-f3 \xE9\"");
    writeBytes(windowsMoves, bytes);
    files.push_back(windowsMoves);
    files.push_back(folder.file("missing.vrn"));
    fs::create_directory(folder.file("folder.vrn"));
    files.push_back(folder.file("folder.vrn"));
    int taken = 0;
    int refused = 0;
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        BothWays open(path);
        open.expectSame();
        // Taken whenever the usual opening told the user nothing; a file that is no game file
        // is told from what was read ahead, without reading it again.
        const bool quiet = open.usual.files.warnings.empty() && open.usual.errors.reports.empty() &&
                           !open.usual.files.usedFiles.empty();
        const bool noGame =
            open.usual.files.warnings == std::vector<std::string>{"Data file is not valid."};
        EXPECT_EQ(open.took, quiet);
        EXPECT_EQ(open.answered, quiet || noGame);
        // The chess reading comes with every game given whose records were read as they
        // stand; for the others the window reads them itself.
        EXPECT_EQ(open.reading != nullptr, open.took && path != windowsMoves);
        taken += open.took ? 1 : 0;
        refused += noGame && open.answered ? 1 : 0;
    }
    EXPECT_GE(taken, 3);
    EXPECT_GE(refused, 2);
}

TEST(GameReadAhead, IsNotTakenWhenTheFileChangedSinceItWasRead) {
    ScratchFolder folder;
    const std::string path = folder.file(longGameFile("game.vrn", false));
    const std::string first = readBytes(path);
    // The same size, another game: only the file's state tells them apart.
    std::string second = first;
    second.replace(second.find("A long game"), 11, "A wide game");
    BothWays open(path, {}, [&] { writeBytes(path, second); });
    EXPECT_FALSE(open.took);
    open.expectSame();
    EXPECT_EQ(open.ahead.files.title, "A wide game");
}

TEST(GameReadAhead, IsNotTakenIntoAGameOtherThanNewLeftIt) {
    ScratchFolder folder;
    const std::string path = folder.file(longGameFile("game.vrn", false));
    const std::vector<std::pair<std::string, std::function<void(TestGame&)>>> changes{
        {"a move played",
         [](TestGame& t) {
             t.play({"e2", "e4"});
         }},
        {"the board turned", [](TestGame& t) { t.turn(); }},
        {"a piece in the hand", [](TestGame& t) { glbMouseDown(t.game.board, 52); }},
        {"other mail options", [](TestGame& t) { t.game.MailOptions.Recipient = "a@b.example"; }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        BothWays open(path, change);
        EXPECT_FALSE(open.took);
        open.expectSame();
    }
}

TEST(GameReadAhead, IsTakenOnlyForThePathItRead) {
    ScratchFolder folder;
    const std::string path = folder.file(longGameFile("game.vrn", false));
    const std::string other = folder.file(longGameFile("other.vrn", true));
    GameReadAhead readAhead(path);
    TestGame t;
    t.commands.openPath(other, &readAhead);
    EXPECT_FALSE(readAhead.gaveTheGame());
    EXPECT_EQ(readAhead.takeChessReader(), nullptr);
    EXPECT_EQ(t.game.GamePath, other);
    EXPECT_TRUE(t.position().orientation.isFlipped());
}

}  // namespace
}  // namespace varnel::testing
