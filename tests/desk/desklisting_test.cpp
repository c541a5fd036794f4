// The desk as the list shows it: sorted by urgency, days counted from an injected moment, and
// rows brought up to date from the files that changed, and only from those.
#include "desk/desklisting.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "record/gamefile.h"
#include "sangame.h"
#include "scratchfolder.h"

namespace varnel {
namespace {

constexpr std::int64_t Day = 86400;
// A fixed moment, 2027-02-10 00:00 UTC, so the day counts below do not depend on when the tests
// run.
constexpr std::int64_t Now = 1798761600 + 40 * Day;

// A game of the player with White, quiet for the given days.
DeskGame game(const char* title, std::optional<Side> toMove, int quietDays,
              const std::string& result = "") {
    DeskGame g;
    g.title = title;
    g.path = std::string("/games/") + title + ".vrn";
    g.colour = Side::White;
    g.toMove = toMove;
    g.result = result;
    // No mail is dated here, so a game's quiet time runs from changedAt unless a test sets
    // lastMailAt as well.
    g.changedAt = Now - quietDays * Day;
    return g;
}

TEST(DeskListing, SortsByUrgency) {
    // Changed 30 days ago but mailed 2 days ago, so it counts as waiting 2 days and comes after a
    // game quiet for 3. Going by the change alone would turn the two around.
    DeskGame mailedLater = game("mailed", Side::White, 30);
    mailedLater.lastMailAt = Now - 2 * Day;
    DeskGame black = game("black", Side::Black, 5);
    black.colour = Side::Black;
    // In each row the first game has to be listed before the second. Games still running put the
    // longest wait first, while finished ones put the latest first.
    const struct {
        const char* name;
        DeskGame first;
        DeskGame second;
    } cases[] = {
        {"my move before the opponent's", game("a", Side::White, 1), game("b", Side::Black, 20)},
        {"my move: the longest wait first", game("a", Side::White, 9), game("b", Side::White, 2)},
        {"the opponent's move: the longest silence first", game("a", Side::Black, 15),
         game("b", Side::Black, 14)},
        {"the opponent's move before a finished game", game("a", Side::Black, 0),
         game("b", std::nullopt, 90, "1-0")},
        {"finished: the latest first", game("a", std::nullopt, 1, "0-1"),
         game("b", std::nullopt, 3, "1/2-1/2")},
        {"the last mail counts, not the last change", game("a", Side::White, 3), mailedLater},
        {"playing Black, Black to move is the player's", black, game("b", Side::Black, 30)},
        {"alike: by title", game("alpha", Side::White, 4), game("beta", Side::White, 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(listedBefore(c.first, c.second));
        // Asked the other way round too: sorting needs a strict order, in which two games can
        // never each come before the other.
        EXPECT_FALSE(listedBefore(c.second, c.first));
    }
}

TEST(DeskListing, HidesFinishedAndArchivedGamesUnlessAllAreAsked) {
    DeskGame archived = game("archived", Side::White, 50);
    archived.archived = true;
    std::vector<DeskRow> rows;
    // The rows go in unsorted, so the expected titles show the sorting as well as the hiding.
    for (const DeskGame& g : {game("theirs", Side::Black, 3), game("done", std::nullopt, 1, "1-0"),
                              archived, game("mine", Side::White, 2)}) {
        rows.push_back({g, false, {}});
    }
    const auto titles = [](const std::vector<DeskRow>& listed) {
        std::vector<std::string> out;
        for (const DeskRow& row : listed) {
            out.push_back(row.game.title);
        }
        return out;
    };
    EXPECT_EQ(titles(listedRows(rows, false)), (std::vector<std::string>{"mine", "theirs"}));
    // The archived game is still open with the player to move and has waited 50 days, so it comes
    // before the one that has waited 2. The finished game goes last.
    EXPECT_EQ(titles(listedRows(rows, true)),
              (std::vector<std::string>{"archived", "mine", "theirs", "done"}));
}

TEST(DeskListing, CountsWholeDaysToTheGivenMoment) {
    // Part days are dropped, so 14 days and an hour count as 14, and a moment in the future gives
    // 0 instead of a negative number. The last row halves the minimum because Now minus the whole
    // of it would overflow in the test itself.
    const struct {
        const char* name;
        std::int64_t quietFor;
        int days;
    } cases[] = {
        {"just now", 0, 0},
        {"a day less a second", Day - 1, 0},
        {"a day", Day, 1},
        {"two weeks and an hour", 14 * Day + 3600, 14},
        {"a mail dated in the future", -3 * Day, 0},
        {"a desk edited to the far future", std::numeric_limits<std::int64_t>::min() / 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeskGame g = game("g", Side::White, 0);
        // changedAt is Now in every row, so the 14 days come from the mail: its moment counts even
        // when the game changed later.
        g.lastMailAt = Now - c.quietFor;
        EXPECT_EQ(daysSince(g, Now), c.days);
    }
}

TEST(DeskListing, CountsDaysFromAMomentFarInThePastWithoutOverflow) {
    DeskGame g = game("g", Side::White, 0);
    // Now minus the smallest 64-bit number lies beyond the signed range, so a plain subtraction
    // would overflow, which C++ leaves undefined. The exact count is left open; it only has to
    // come out large and positive.
    g.changedAt = std::numeric_limits<std::int64_t>::min();
    EXPECT_GT(daysSince(g, Now), 1'000'000);
}

class RowRefresh : public ::testing::Test {
  protected:
    // Plays the moves and saves them at name; gives the file's path.
    std::string saveGame(const std::string& name, const std::vector<std::string>& san) {
        testing::TestGame game;
        game.game.title = name;
        testing::playSan(game, san);
        const std::string path = folder.file(name + ".vrn");
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return a path.
        EXPECT_TRUE(SaveGame(game.game, game.files, path));
        return path;
    }
    // Puts the file on the desk as it now stands.
    DeskGame join(const std::string& path) {
        const GameSummaryReading reading = readGameSummary(path);
        EXPECT_TRUE(reading.summary.has_value());
        // The row takes the file's present stamp, so a refresh regards the file as unchanged until
        // it is written again.
        return desk.join(path, *reading.summary, *fileStampOf(path), Now - 10 * Day);
    }

    // Declared before the desk, whose initializer needs it. Members are destroyed in reverse
    // order, so the desk is closed before its folder goes.
    testing::ScratchFolder folder;
    Desk desk{folder.file("desk.sqlite")};
};

TEST_F(RowRefresh, ReadsAgainOnlyTheFilesThatChanged) {
    const std::string changed = saveGame("changed", {"e4"});
    const std::string kept = saveGame("kept", {"d4"});
    join(changed);
    DeskGame keptRow = join(kept);
    // A row whose file is as it was is not read again: what the row says is what is listed.
    keptRow.lastMove = "as stored";
    desk.update({&keptRow, 1});
    // Saved at the same path with one more half move, so the file no longer fits the stamp its row
    // was given.
    saveGame("changed", {"e4", "c5"});

    const auto refresh = refreshedRows(desk, desk.games());
    EXPECT_FALSE(refresh.failure.has_value());
    for (const DeskRow& row : refresh.rows) {
        SCOPED_TRACE(row.game.title);
        EXPECT_FALSE(row.missing);
        EXPECT_EQ(row.game.lastMove, row.game.path == changed ? "c5" : "as stored");
    }
    // The refreshed row is written back.
    EXPECT_EQ(desk.gameAt(changed)->lastMove, "c5");
    EXPECT_EQ(desk.gameAt(changed)->toMove, Side::White);
}

TEST_F(RowRefresh, TellsAMissingOrSpoiltFileAndKeepsItsRow) {
    const std::string gone = saveGame("gone", {"e4"});
    const std::string spoilt = saveGame("spoilt", {"e4"});
    join(gone);
    join(spoilt);
    // One file is absent and the other is there without holding a game. Both are told in the same
    // way: missing is set, a problem is given, and the row keeps its last known move.
    std::filesystem::remove(gone);
    testing::writeBytes(spoilt, "no longer a game");

    const auto refresh = refreshedRows(desk, desk.games());
    ASSERT_EQ(refresh.rows.size(), 2u);
    for (const DeskRow& row : refresh.rows) {
        SCOPED_TRACE(row.game.title);
        EXPECT_TRUE(row.missing);
        EXPECT_NE(row.problem, "");
        EXPECT_EQ(row.game.lastMove, "e4");
    }
    // The refresh takes no row off the desk, so a file that comes back later finds its game still
    // listed.
    EXPECT_EQ(desk.games().size(), 2u);
}

}  // namespace
}  // namespace varnel
