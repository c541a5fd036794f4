// A saved game put on the desk from the game in memory, as the tool does after every save.
#include "app/gamedesk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "desk/desklisting.h"
#include "record/gamefile.h"
#include "sangame.h"
#include "scratchfolder.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;

TEST(GameDesk, KeepsTheFileByItsAbsolutePathAndTheGameAsSaved) {
    testing::ScratchFolder folder;
    fs::create_directories(folder.path() / "games");
    Desk desk(folder.file("desk.sqlite"));
    testing::TestGame game;
    game.game.title = "Club game";
    game.game.MailOptions.Recipient = "bob@example.org";
    testing::playSan(game, {"e4", "c5", "Nf3"});
    // Named as a user may type it: relative, with a step back.
    const std::string typed = "games/../games/club.vrn";
    ASSERT_TRUE(SaveGame(game.game, game.files, typed));

    const DeskGame row = putOnDesk(desk, game.game, game.game.title, typed, 1798761600);
    const std::string absolute = (folder.path() / "games" / "club.vrn").string();
    EXPECT_EQ(row.path, absolute);
    EXPECT_EQ(row.title, "Club game");
    EXPECT_EQ(row.opponentAddress, "bob@example.org");
    EXPECT_EQ(row.lastMove, "Nf3");
    EXPECT_EQ(row.toMove, Side::Black);
    EXPECT_EQ(row.moveNumber, 2);
    EXPECT_EQ(row.file, *fileStampOf(absolute));
    // The same file named otherwise is the same game.
    EXPECT_EQ(putOnDesk(desk, game.game, game.game.title, absolute, 1798761600).id, row.id);
    EXPECT_EQ(desk.games().size(), 1u);
    // Its stamp is the file's as saved, so a list reads it no more.
    const DeskRefresh refresh = refreshedRows(desk, desk.games());
    ASSERT_EQ(refresh.rows.size(), 1u);
    EXPECT_FALSE(refresh.rows[0].missing);
}

TEST(GameDesk, PathsAreMadeAbsoluteAndPlain) {
    const std::string here = fs::current_path().string();
    const struct {
        const char* name;
        std::string path;
        std::string kept;
    } cases[] = {
        {"relative", "g.vrn", here + "/g.vrn"},
        {"with dot steps", "./a/../g.vrn", here + "/g.vrn"},
        {"absolute", "/games//x/./g.vrn", "/games/x/g.vrn"},
        {"none", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(deskPathOf(c.path), c.kept);
    }
}

}  // namespace
}  // namespace varnel
