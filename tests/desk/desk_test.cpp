// The desk's store: a real SQLite file in a scratch folder, made, migrated, shared by two
// processes, and refused (told, left as it is) when it is damaged, locked, newer or unwritable.
#include "desk/desk.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "scratchfolder.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;

// Moments on the desk are whole seconds since 1970, so days are added to them as multiples of
// this.
constexpr std::int64_t Day = 86400;
constexpr std::int64_t Jan1 = 1798761600;  // 2027-01-01 00:00 UTC

// Runs statements on the file with SQLite alone, as another program would.
void runSql(const std::string& path, const std::string& sql) {
    // ASSERT_EQ leaves only this helper, which must return void for that; the calling test goes on
    // and has to notice by its own checks.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    const int code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    // SQLite sets the message only on an error, and streaming a null char pointer must be avoided,
    // hence the test. Freeing a null message does nothing.
    EXPECT_EQ(code, SQLITE_OK) << (message != nullptr ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

std::int64_t sqlNumber(const std::string& path, const std::string& query) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* s = nullptr;
    // Stays -1 when the query does not compile or gives no row. A count of 0 therefore proves that
    // the table exists, since a missing table would give -1.
    std::int64_t value = -1;
    if (sqlite3_prepare_v2(db, query.c_str(), -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW) {
        value = sqlite3_column_int64(s, 0);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return value;
}

GameSummary summary(const std::string& title, int halfMoves, const std::string& lastMove,
                    Side toMove, ChessOutcome outcome = ChessOutcome::Ongoing) {
    GameSummary s;
    s.title = title;
    s.opponentAddress = "bob@example.org";
    s.halfMoves = halfMoves;
    // The number of the move to be played next: 3 half moves give 3 / 2 + 1 = 2, as Black still
    // has to answer in move 2.
    s.moveNumber = halfMoves / 2 + 1;
    s.lastMove = lastMove;
    s.toMove = toMove;
    s.outcome = outcome;
    return s;
}

// Runs work in a child process (as the user nobody when asked and this process is root) and
// gives its exit status.
int inChildProcess(const std::function<int()>& work, bool asNobody = false) {
    // The statuses tell the endings apart: 99 when the rights could not be dropped, 98 when work
    // threw, -1 when the child did not exit by itself (a signal, say), otherwise what work
    // returned.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The group is changed before the user: once the process is no longer root it may not
        // change its group. A failure ends the child, so that work never runs as root by mistake.
        if (asNobody && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(99);
        }
        int status = 98;
        // No exception may leave the child's branch, or the child would go on running the tests as
        // a second copy of the parent. It ends with _exit, which skips the exit handlers and
        // buffered output inherited from the parent.
        try {
            status = work();
        } catch (...) {
        }
        ::_exit(status);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The trouble that opening the desk at path in a child process meets; 0 for none.
int troubleOpening(const std::string& path, bool asNobody) {
    return inChildProcess(
        [&] {
            try {
                Desk desk(path, 200);
                // Opening alone might succeed on a desk that takes no change, so a row is written
                // as well.
                desk.join("/games/a.vrn", summary("A", 0, "", Side::White), {}, Jan1);
                return 0;
            } catch (const DeskError& e) {
                // The offset of 10 keeps a trouble whose enum value is 0 apart from success, which
                // is also 0.
                return 10 + static_cast<int>(e.trouble());
            }
        },
        asNobody);
}

TEST(Desk, IsMadeWithItsFolderInWalModeAtThisSchema) {
    testing::ScratchFolder folder;
    // Neither share nor varnel exists yet in the scratch folder, so opening the desk has to make
    // both.
    const std::string path = folder.file("share/varnel/desk.sqlite");
    { Desk desk(path); }
    EXPECT_TRUE(fs::is_regular_file(path));
    EXPECT_EQ(sqlNumber(path, "PRAGMA user_version"), Desk::SchemaVersion);
    EXPECT_EQ(sqlNumber(path, "SELECT count(*) FROM games"), 0);
    EXPECT_EQ(sqlNumber(path, "SELECT count(*) FROM mails"), 0);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* s = nullptr;
    // SQLite records WAL mode in the database file itself, so a new connection that has set
    // nothing still reports it. Other journal modes would not show here.
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "wal");
    sqlite3_finalize(s);
    sqlite3_close(db);
}

TEST(Desk, KeepsAGameWithItsIdentityAndItsMails) {
    testing::ScratchFolder folder;
    const std::string path = folder.file("desk.sqlite");
    std::uint64_t id = 0;
    {
        // The desk is closed at the end of this block, so what is read below comes from the file
        // and not from the object that wrote it.
        Desk desk(path);
        const DeskGame joined = desk.join("/games/club.vrn", summary("Club", 3, "Nf3", Side::Black),
                                          {120, 7'000'000'123, 99}, Jan1);
        id = joined.id;
        EXPECT_NE(id, 0u);
        desk.addMail(id, {Jan1 + Day, MailDirection::Sent, "<a@example.org>", "Your move."});
        desk.addMail(id, {Jan1 + 3 * Day, MailDirection::Received, "<b@example.org>", ""});
        // An older mail found later does not move the last mail back.
        desk.addMail(id, {Jan1 - Day, MailDirection::Received, "", "found in the mailbox"});
    }
    Desk desk(path);
    const std::optional<DeskGame> game = desk.gameAt("/games/club.vrn");
    ASSERT_TRUE(game.has_value());
    EXPECT_EQ(game->id, id);
    EXPECT_EQ(game->title, "Club");
    EXPECT_EQ(game->opponentAddress, "bob@example.org");
    EXPECT_EQ(game->lastMove, "Nf3");
    EXPECT_EQ(game->toMove, Side::Black);
    // Adding mails leaves changedAt alone; they move lastMailAt, which keeps the latest of the
    // three moments.
    EXPECT_EQ(game->changedAt, Jan1);
    EXPECT_EQ(game->lastMailAt, Jan1 + 3 * Day);
    // The middle number is above 4,294,967,295, so a stamp squeezed into 32 bits on its way
    // through the desk would come back different.
    EXPECT_EQ(game->file, (DeskFileStamp{120, 7'000'000'123, 99}));
    const std::vector<DeskMail> mails = desk.mails(id);
    ASSERT_EQ(mails.size(), 3u);
    // Mails come sorted by their moment, not in the order they were added: the one of Jan1 - Day
    // was added last and is listed first.
    EXPECT_EQ(mails[0].note, "found in the mailbox");
    EXPECT_EQ(mails[1].direction, MailDirection::Sent);
    EXPECT_EQ(mails[1].messageId, "<a@example.org>");
    EXPECT_EQ(mails[2].direction, MailDirection::Received);
}

TEST(Desk, RefreshesARowInPlaceAndCountsOnlyNewMovesAsAChange) {
    testing::ScratchFolder folder;
    Desk desk(folder.file("desk.sqlite"));
    const DeskGame first = desk.join("/g.vrn", summary("G", 1, "e4", Side::Black), {}, Jan1);
    // The path finds the row again, so the id stays while the title is renewed. The half moves are
    // still 1, so changedAt keeps Jan1 though this join comes a day later.
    const DeskGame same = desk.join("/g.vrn", summary("G2", 1, "e4", Side::Black), {}, Jan1 + Day);
    EXPECT_EQ(same.id, first.id);
    EXPECT_EQ(same.title, "G2");
    EXPECT_EQ(same.changedAt, Jan1);
    const DeskGame moved =
        desk.join("/g.vrn", summary("G2", 2, "e5", Side::White), {}, Jan1 + 2 * Day);
    EXPECT_EQ(moved.changedAt, Jan1 + 2 * Day);
    EXPECT_EQ(desk.games().size(), 1u);
}

TEST(Desk, TwoGamesOfTheSameOpponentAndTitleAreTwoGames) {
    testing::ScratchFolder folder;
    Desk desk(folder.file("desk.sqlite"));
    // Title, opponent and moves are alike and only the path differs, so the path is what tells two
    // games apart.
    const DeskGame a = desk.join("/a/club.vrn", summary("Club", 0, "", Side::White), {}, Jan1);
    const DeskGame b = desk.join("/b/club.vrn", summary("Club", 0, "", Side::White), {}, Jan1);
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(desk.games().size(), 2u);
}

TEST(Desk, ResultsComeFromTheMovesOrStayWhileTheMovesDo) {
    testing::ScratchFolder folder;
    Desk desk(folder.file("desk.sqlite"));
    DeskGame mate = desk.join(
        "/m.vrn", summary("M", 7, "Qxf7#", Side::Black, ChessOutcome::Checkmate), {}, Jan1);
    // The side to move is the one that is mated: with Black to move the result is 1-0. A finished
    // game has nobody to move, so toMove is emptied.
    EXPECT_EQ(mate.result, "1-0");
    EXPECT_EQ(mate.end, GameEnd::Mate);
    EXPECT_FALSE(mate.toMove.has_value());
    // The mate taken back: the game runs again.
    mate = desk.join("/m.vrn", summary("M", 6, "Nf6", Side::White), {}, Jan1);
    EXPECT_EQ(mate.result, "");
    EXPECT_EQ(mate.toMove, Side::White);

    // A resignation cannot be read from the moves, so it is put in the row by hand through update.
    // Joining again with the same 10 half moves must not wipe it, unlike the mate above, whose
    // moves did change.
    DeskGame resigned = desk.join("/r.vrn", summary("R", 10, "Nc3", Side::Black), {}, Jan1);
    resigned.result = "1-0";
    resigned.end = GameEnd::Resignation;
    resigned.toMove.reset();
    ASSERT_EQ(desk.update({&resigned, 1}), 1);
    resigned = desk.join("/r.vrn", summary("R", 10, "Nc3", Side::Black), {}, Jan1 + Day);
    EXPECT_EQ(resigned.result, "1-0");
    EXPECT_EQ(resigned.end, GameEnd::Resignation);
    EXPECT_FALSE(resigned.toMove.has_value());
}

TEST(Desk, RemovesAGameWithItsMails) {
    testing::ScratchFolder folder;
    const std::string path = folder.file("desk.sqlite");
    Desk desk(path);
    const DeskGame a = desk.join("/a.vrn", summary("A", 0, "", Side::White), {}, Jan1);
    const DeskGame b = desk.join("/b.vrn", summary("B", 0, "", Side::White), {}, Jan1);
    desk.addMail(a.id, {Jan1, MailDirection::Sent, "", ""});
    desk.addMail(b.id, {Jan1, MailDirection::Sent, "", ""});
    EXPECT_TRUE(desk.remove(a.id));
    // The second call finds no row and says so by returning false instead of throwing.
    EXPECT_FALSE(desk.remove(a.id));
    EXPECT_FALSE(desk.game(a.id).has_value());
    EXPECT_TRUE(desk.game(b.id).has_value());
    // Counted over a second connection while the desk is open: of the two mails the one of game b
    // is left, so the removal took a's mail and no other.
    EXPECT_EQ(sqlNumber(path, "SELECT count(*) FROM mails"), 1);
}

TEST(Desk, BringsADeskOfTheFirstSchemaUpToThisOneKeepingEverything) {
    testing::ScratchFolder folder;
    const std::string path = folder.file("desk.sqlite");
    runSql(path, testing::readBytes(fs::path(VARNEL_TEST_DATA_DIR) / "desk-version-1.sql"));
    // Makes sure that the script really left a desk of version 1; otherwise opening it below would
    // not exercise the migration.
    ASSERT_EQ(sqlNumber(path, "PRAGMA user_version"), 1);

    Desk desk(path);
    EXPECT_EQ(sqlNumber(path, "PRAGMA user_version"), Desk::SchemaVersion);
    const std::optional<DeskGame> club = desk.gameAt("/home/anna/games/club.vrn");
    ASSERT_TRUE(club.has_value());
    // SQLite integers are signed 64-bit while ids are unsigned, so an id in the upper half is
    // stored as a negative number. The cast keeps the bits: -6066930261531658080 is the id
    // 12379813812177893536.
    EXPECT_EQ(club->id, static_cast<std::uint64_t>(std::int64_t{-6066930261531658080}));
    EXPECT_EQ(club->opponentName, "Bob Brown");
    EXPECT_EQ(club->moveNumber, 12);
    EXPECT_EQ(club->lastMove, "Nf6");
    EXPECT_EQ(club->toMove, Side::White);
    EXPECT_EQ(club->lastMailAt, 1798000000);
    // Not known before: the file is read again the next time the list is made.
    EXPECT_EQ(club->file.size, -1);
    const std::optional<DeskGame> old = desk.gameAt("/home/anna/games/old.vrn");
    ASSERT_TRUE(old.has_value());
    EXPECT_EQ(old->colour, Side::Black);
    EXPECT_EQ(old->result, "1-0");
    EXPECT_EQ(old->end, GameEnd::Mate);
    EXPECT_TRUE(old->archived);
    EXPECT_FALSE(old->toMove.has_value());
    ASSERT_EQ(desk.mails(club->id).size(), 1u);
    EXPECT_EQ(desk.mails(club->id)[0].messageId, "<move12@example.org>");
}

TEST(Desk, TwoProcessesWritingAtOnceLoseNothing) {
    testing::ScratchFolder folder;
    const std::string path = folder.file("varnel/desk.sqlite");
    constexpr int PerProcess = 150;
    // Both start on a desk that does not exist yet, so both also make it at once.
    const auto writer = [&path](const char* name) {
        // The name is captured by value because the outer lambda's parameter is gone when the
        // inner one runs; path outlives both. The desk is opened inside the child, since a SQLite
        // connection must not be carried across a fork.
        return [&path, name] {
            Desk desk(path);
            for (int k = 0; k < PerProcess; ++k) {
                const std::string file = "/games/" + std::string(name) + std::to_string(k);
                const DeskGame game =
                    desk.join(file, summary(file, k, "e4", Side::Black), {}, Jan1 + k);
                desk.addMail(game.id, {Jan1 + k, MailDirection::Sent, "", name});
            }
            return 0;
        };
    };
    // Forked by hand because inChildProcess waits for its child to end: two calls of it would run
    // the writers one after the other, and they would never meet.
    const pid_t first = ::fork();
    if (first == 0) {
        int status = 97;
        try {
            status = writer("a")();
        } catch (...) {
        }
        ::_exit(status);
    }
    const int second = inChildProcess(writer("b"));
    int firstStatus = 0;
    ::waitpid(first, &firstStatus, 0);
    ASSERT_TRUE(WIFEXITED(firstStatus));
    EXPECT_EQ(WEXITSTATUS(firstStatus), 0);
    EXPECT_EQ(second, 0);

    Desk desk(path);
    // Each writer adds 150 games under paths of its own (a0 to a149, b0 to b149), so 300 rows are
    // expected.
    EXPECT_EQ(desk.games().size(), 2u * PerProcess);
    EXPECT_EQ(sqlNumber(path, "SELECT count(*) FROM mails"), 2 * PerProcess);
    // As many different game ids as mails: no two games were given the same id, and no mail went
    // to another's game.
    EXPECT_EQ(sqlNumber(path, "SELECT count(DISTINCT game_id) FROM mails"), 2 * PerProcess);
}

TEST(Desk, ADamagedDeskIsToldAndLeftAsItIs) {
    testing::ScratchFolder folder;
    const std::string path = folder.file("desk.sqlite");
    // The fixed seed gives the same 8192 bytes on every run, so a failure can be repeated.
    std::mt19937 random(25);
    std::string bytes(8192, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random());
    }
    testing::writeBytes(path, bytes);
    try {
        Desk desk(path);
        // Reached only if the constructor does not throw; FAIL then ends the test.
        FAIL() << "a desk of random bytes was opened";
    } catch (const DeskError& e) {
        EXPECT_EQ(e.trouble(), DeskTrouble::Damaged);
        // The message has to name the file and say what to do with it, as the desk itself does
        // nothing to repair it.
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Move that file aside"), std::string::npos);
    }
    // Compared byte by byte, so even a partly rewritten header would be noticed.
    EXPECT_EQ(testing::readBytes(path), bytes);
}

TEST(Desk, ADeskOfANewerSchemaIsToldAndLeftAsItIs) {
    testing::ScratchFolder folder;
    const std::string path = folder.file("desk.sqlite");
    { Desk desk(path); }
    // The 7 must stay above Desk::SchemaVersion; once the schema reaches it, this desk is no
    // longer newer and the test needs a higher number.
    runSql(path, "CREATE TABLE later (x); PRAGMA user_version = 7;");
    try {
        Desk desk(path);
        FAIL() << "a newer desk was opened";
    } catch (const DeskError& e) {
        EXPECT_EQ(e.trouble(), DeskTrouble::Newer);
        EXPECT_NE(std::string(e.what()).find("desk version 7"), std::string::npos) << e.what();
    }
    EXPECT_EQ(sqlNumber(path, "PRAGMA user_version"), 7);
    // The table added by hand is still there: sqlNumber would give -1 if it had been dropped.
    EXPECT_EQ(sqlNumber(path, "SELECT count(*) FROM later"), 0);
}

TEST(Desk, ADeskLockedPastTheBusyTimeoutIsToldAsLocked) {
    testing::ScratchFolder folder;
    const std::string path = folder.file("desk.sqlite");
    { Desk desk(path); }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, before anything is written, and holds it until
    // the ROLLBACK below.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    try {
        // A short timeout keeps the test quick. Opening and joining share the try block, so the
        // lock may be met at either step as long as it is told as Locked.
        Desk desk(path, 100);
        desk.join("/a.vrn", summary("A", 0, "", Side::White), {}, Jan1);
        FAIL() << "a locked desk took a change";
    } catch (const DeskError& e) {
        EXPECT_EQ(e.trouble(), DeskTrouble::Locked);
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Once the lock is gone the desk works again.
    Desk desk(path, 100);
    desk.join("/a.vrn", summary("A", 0, "", Side::White), {}, Jan1);
    EXPECT_EQ(desk.games().size(), 1u);
}

TEST(Desk, ADeskThatCannotBeWrittenIsToldAsUnwritable) {
    testing::ScratchFolder folder;
    // The child may run as nobody, who must be able to get through the scratch folder to reach the
    // desks in it.
    fs::permissions(folder.path(), fs::perms::all, fs::perm_options::add);
    testing::writeBytes(folder.file("plain-file"), "not a folder");
    fs::create_directories(folder.path() / "read-only");
    fs::create_directories(folder.path() / "read-only-with-desk");
    { Desk desk(folder.file("read-only-with-desk/desk.sqlite")); }
    // Write permission is taken away only now, after the desk in the second folder was made. In
    // WAL mode SQLite keeps further files beside the database, so the folder's permission matters
    // even when the desk exists.
    for (const char* name : {"read-only", "read-only-with-desk"}) {
        fs::permissions(folder.path() / name, fs::perms::owner_read | fs::perms::owner_exec |
                                                  fs::perms::group_read | fs::perms::group_exec |
                                                  fs::perms::others_read | fs::perms::others_exec);
    }
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"its folder is a file", folder.file("plain-file/varnel/desk.sqlite")},
        {"a read-only folder", folder.file("read-only/desk.sqlite")},
        {"a desk in a read-only folder", folder.file("read-only-with-desk/desk.sqlite")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Root writes anywhere: the desk is opened as nobody then.
        EXPECT_EQ(troubleOpening(c.path, true), 10 + static_cast<int>(DeskTrouble::Unwritable));
    }
    // The owner may write again, so that SQLite can open the WAL desk normally for the last check.
    // The count of 0 shows that the child's refused join left no row behind.
    fs::permissions(folder.path() / "read-only-with-desk", fs::perms::owner_all);
    EXPECT_EQ(
        sqlNumber(folder.file("read-only-with-desk/desk.sqlite"), "SELECT count(*) FROM games"), 0);
}

}  // namespace
}  // namespace varnel
