// varnel-cli and the desk: every game file the tool writes joins it, desk lists the games by
// urgency (days counted under Debian's faketime, so nothing reads the time but the clock), desk
// add and remove; a desk that is damaged, newer or in a read-only folder is told once, and the
// games play on.
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "needs.h"
#include "toolrun.h"

namespace {

namespace fs = std::filesystem;

using varnel::clitesting::fileBytes;
using varnel::clitesting::putBytes;
using varnel::clitesting::runProgram;
using varnel::clitesting::RunResult;
using varnel::clitesting::ToolRun;
using varnel::clitesting::ToolRunExtras;

const fs::path DataDir = VARNEL_TEST_DATA_DIR;

// The fields of desk --json, one game a line: file name, title, opponent, colour, toMove,
// moveNumber, lastMove, daysSince, state, result, each as JSON writes it.
const char* const JsonFields = R"py(
import json, os, sys
games = json.load(open(sys.argv[1]))
for g in games:
    fields = [os.path.basename(g["file"]), g["title"], g["opponent"], g["colour"], g["toMove"],
              g["moveNumber"], g["lastMove"], g["daysSince"], g["state"], g["result"]]
    print("|".join(json.dumps(f) for f in fields))
)py";

int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

class DeskCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "varnel-desk-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        m_root = pattern;
        fs::permissions(m_root, fs::perms::all, fs::perm_options::add);
        for (const char* folder : {"work", "config", "home"}) {
            fs::create_directories(m_root / folder);
        }
        m_how = {m_root / "work", m_root / "config", m_root / "home", {}, 0};
    }

    void TearDown() override {
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(m_root, ec)) {
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::remove_all(m_root, ec);
    }

    fs::path work() const { return m_root / "work"; }
    fs::path deskFile() const { return m_root / "home/.local/share/varnel/desk.sqlite"; }

    RunResult run(const std::vector<std::string>& args) {
        return runProgram(m_how, m_extras, VARNEL_CLI_PATH, args);
    }

    // The tool run at a moment of the faked clock ("2027-01-01 12:00:00"), which goes on from
    // there. The lists are asked for an hour past the moments the games were played at, so
    // that a slow start of the tool never moves a day.
    RunResult runAt(const std::string& when, const std::vector<std::string>& args) {
        std::vector<std::string> words = {when, VARNEL_CLI_PATH};
        words.insert(words.end(), args.begin(), args.end());
        ToolRunExtras extras = m_extras;
        // Under AddressSanitizer the faked clock's library is loaded before the sanitizer's
        // runtime, which the sanitizer would otherwise refuse.
        const char* asan = std::getenv("ASAN_OPTIONS");
        extras.environment.push_back("ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") +
                                     ":verify_asan_link_order=0");
        // The files' times stay the real ones, as the kernel wrote them.
        extras.environment.push_back("NO_FAKE_STAT=1");
        return runProgram(m_how, extras, "/usr/bin/faketime", words);
    }

    // desk --json (with the words given), read back by Python's own JSON reader.
    std::vector<std::string> listed(const std::string& when, std::vector<std::string> words) {
        words.insert(words.begin(), {"desk", "--json"});
        const RunResult r = runAt(when, words);
        EXPECT_EQ(r.status, 0) << r.err;
        putBytes(m_root / "desk.json", r.out);
        const RunResult read = runProgram(m_how, "/usr/bin/python3",
                                          {"-c", JsonFields, (m_root / "desk.json").string()});
        EXPECT_EQ(read.status, 0) << read.err << "\n" << r.out;
        std::vector<std::string> lines;
        std::istringstream in(read.out);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // Runs SQL on the desk file as another program would.
    void deskSql(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(deskFile().c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    // A new game, one move played and shown: what a player does whatever the desk.
    void expectGamesPlay(const std::string& deskTrouble) {
        const RunResult made = run({"new", "g.vrn", "--title", "Still playing"});
        EXPECT_EQ(made.status, 0) << made.err;
        EXPECT_EQ(count(made.err, "warning:"), 1) << made.err;
        EXPECT_NE(made.err.find(deskTrouble), std::string::npos) << made.err;
        EXPECT_NE(made.err.find("The game file is saved"), std::string::npos) << made.err;
        const RunResult moved = run({"move", "g.vrn", "e2", "e4"});
        EXPECT_EQ(moved.status, 0) << moved.err;
        EXPECT_EQ(moved.out, "accepted: e2-e4\n");
        EXPECT_EQ(count(moved.err, "warning:"), 1) << moved.err;
        const RunResult shown = run({"show", "g.vrn"});
        EXPECT_EQ(shown.status, 0);
        EXPECT_NE(shown.out.find("e2-e4"), std::string::npos);
        // The desk itself cannot be listed, and says why.
        const RunResult desk = run({"desk"});
        EXPECT_EQ(desk.status, 1);
        EXPECT_NE(desk.err.find(deskTrouble), std::string::npos) << desk.err;
    }

    fs::path m_root;
    ToolRun m_how;
    ToolRunExtras m_extras;
};

TEST_F(DeskCommandTest, ListsTheGamesTheToolWroteByUrgency) {
    VARNEL_REQUIRE_NEEDS("/usr/bin/faketime", "/usr/bin/python3");
    const struct {
        const char* when;
        std::vector<std::string> args;
    } steps[] = {
        {"2027-01-01 12:00:00", {"new", "a.vrn", "--title", "Waits for Anna"}},
        {"2027-01-01 12:00:00", {"options", "a.vrn", "--to", "anna@example.org"}},
        {"2027-01-01 12:00:00", {"move", "a.vrn", "e2", "e4"}},
        {"2027-01-05 12:00:00", {"new", "b.vrn", "--title", "Waits for Bob"}},
        {"2027-01-05 12:00:00", {"move", "b.vrn", "d2", "d4"}},
        {"2027-01-03 12:00:00", {"new", "e.vrn", "--title", "Mine, older", "--flipped"}},
        {"2027-01-03 12:00:00", {"move", "e.vrn", "d2", "d4"}},
        {"2027-01-08 12:00:00", {"new", "c.vrn", "--title", "Mine, newer", "--flipped"}},
        {"2027-01-08 12:00:00", {"move", "c.vrn", "e2", "e4"}},
        {"2027-01-09 12:00:00", {"new", "d.vrn", "--title", "Lost"}},
        {"2027-01-09 12:00:00", {"move", "d.vrn", "f2", "f3"}},
        {"2027-01-09 12:00:00", {"move", "d.vrn", "e7", "e5"}},
        {"2027-01-09 12:00:00", {"move", "d.vrn", "g2", "g4"}},
        {"2027-01-09 12:00:00", {"move", "d.vrn", "d8", "h4"}},
    };
    for (const auto& step : steps) {
        const RunResult r = runAt(step.when, step.args);
        ASSERT_EQ(r.status, 0) << step.args[0] << " " << step.args[1] << ": " << r.err;
        EXPECT_EQ(r.err, "");
    }
    const std::vector<std::string> playing = {
        R"("e.vrn"|"Mine, older"|""|"black"|"me"|1|"d4"|8|"playing"|null)",
        R"("c.vrn"|"Mine, newer"|""|"black"|"me"|1|"e4"|3|"playing"|null)",
        R"("a.vrn"|"Waits for Anna"|"anna@example.org"|"white"|"opponent"|1|"e4"|10|"playing"|null)",
        R"("b.vrn"|"Waits for Bob"|""|"white"|"opponent"|1|"d4"|6|"playing"|null)",
    };
    EXPECT_EQ(listed("2027-01-11 13:00:00", {}), playing);
    std::vector<std::string> all = playing;
    all.push_back(R"("d.vrn"|"Lost"|""|"white"|null|2|"Qh4#"|2|"lost"|"0-1")");
    EXPECT_EQ(listed("2027-01-11 13:00:00", {"--all"}), all);

    // The lines say the same, the most urgent first.
    const RunResult lines = runAt("2027-01-11 13:00:00", {"desk"});
    EXPECT_EQ(lines.status, 0);
    EXPECT_EQ(lines.out.find("me  8 days  black  move 1  d4  playing  \"Mine, older\""), 0u)
        << lines.out;
    EXPECT_EQ(count(lines.out, "\n"), 4);
}

TEST_F(DeskCommandTest, AGameMadeFromAReceivedMailJoinsTheDesk) {
    VARNEL_REQUIRE_NEEDS("/usr/bin/python3");
    putBytes(m_root / "config/varnel/varnel.ini",
             "[mail]\ntxtUserName=Ann\ntxtUserAddress=ann@example.org\n");
    ASSERT_EQ(run({"new", "mine.vrn", "--title", "By mail"}).status, 0);
    ASSERT_EQ(run({"options", "mine.vrn", "--method", "file", "--output", "mail.txt", "--to",
                   "bob@example.org", "--data", "on"})
                  .status,
              0);
    ASSERT_EQ(run({"move", "mine.vrn", "e2", "e4"}).status, 0);
    ASSERT_EQ(run({"send", "mine.vrn"}).status, 0);
    // Bob's account on the same desk: the game made from the mail is a second game.
    fs::create_directories(m_root / "bob");
    putBytes(m_root / "bob/varnel/varnel.ini",
             "[mail]\ntxtUserName=Bob\ntxtUserAddress=bob@example.org\n");
    ToolRun bob = m_how;
    bob.configDir = m_root / "bob";
    const RunResult received =
        runProgram(bob, m_extras, VARNEL_CLI_PATH, {"receive", "theirs.vrn", "mail.txt"});
    ASSERT_EQ(received.status, 0) << received.err << received.out;
    const std::vector<std::string> lines = listed("2027-01-11 13:00:00", {});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(R"("theirs.vrn"|"By mail"|"ann@example.org"|"black"|"me"|1|"e4")"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find(R"("mine.vrn"|"By mail"|"bob@example.org"|"white"|"opponent")"),
              std::string::npos)
        << lines[1];
}

TEST_F(DeskCommandTest, AddsAndRemovesAFileThatStays) {
    VARNEL_REQUIRE_NEEDS("/usr/bin/python3");
    fs::copy_file(DataDir / "cli-club-game.vrn", work() / "club.vrn");
    const std::string bytes = fileBytes(work() / "club.vrn");
    const RunResult added = run({"desk", "add", "club.vrn"});
    EXPECT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(added.out, "added: " + (work() / "club.vrn").string() + "\n");
    EXPECT_EQ(run({"desk", "add", "./club.vrn"}).out,
              "already on the desk: " + (work() / "club.vrn").string() + "\n");
    EXPECT_EQ(listed("2027-01-11 13:00:00", {"--all"}).size(), 1u);

    const RunResult removed = run({"desk", "remove", "club.vrn"});
    EXPECT_EQ(removed.status, 0) << removed.err;
    EXPECT_EQ(removed.out,
              "removed from the desk: " + (work() / "club.vrn").string() + " (the file stays)\n");
    EXPECT_EQ(fileBytes(work() / "club.vrn"), bytes);
    EXPECT_TRUE(listed("2027-01-11 13:00:00", {"--all"}).empty());
    EXPECT_EQ(run({"desk", "remove", "club.vrn"}).status, 1);

    fs::copy_file(DataDir / "cli-not-a-game.vrn", work() / "notes.vrn");
    const struct {
        const char* name;
        std::vector<std::string> args;
    } bad[] = {
        {"not a game file", {"desk", "add", "notes.vrn"}},
        {"no such file", {"desk", "add", "gone.vrn"}},
        {"no file named", {"desk", "add"}},
        {"an unknown option", {"desk", "--long"}},
        {"a word too many", {"desk", "remove", "a.vrn", "b.vrn"}},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        const RunResult r = run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(count(r.err, "\n"), 1) << r.err;
    }
}

TEST_F(DeskCommandTest, TwoToolsWritingAtOnceLoseNoGame) {
    VARNEL_REQUIRE_NEEDS("/usr/bin/python3");
    constexpr int PerTool = 20;
    // Two scripts, each making games one after the other, at the same time on one desk.
    const auto maker = [this](const std::string& prefix) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            int failed = 0;
            for (int k = 0; k < PerTool; ++k) {
                const RunResult r = run({"new", prefix + std::to_string(k) + ".vrn"});
                failed += r.status != 0 || !r.err.empty() ? 1 : 0;
            }
            ::_exit(failed);
        }
        return pid;
    };
    const pid_t first = maker("a");
    const pid_t second = maker("b");
    for (const pid_t pid : {first, second}) {
        int status = -1;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_EQ(listed("2027-01-11 13:00:00", {}).size(), 2u * PerTool);
}

TEST_F(DeskCommandTest, ListsAnyFileNameAsValidJson) {
    VARNEL_REQUIRE_NEEDS("/usr/bin/faketime", "/usr/bin/python3");
    // A quote, a backslash, a tab and a byte that is not UTF-8 in the name.
    const std::string name = "odd \"name\"\\\t\xff.vrn";
    ASSERT_EQ(run({"new", name, "--title", "Caf\xc3\xa9 \\ cup"}).status, 0);
    const std::vector<std::string> lines = listed("2027-01-11 13:00:00", {});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].find(R"("odd \"name\"\\\t\ufffd.vrn"|"Caf\u00e9 \\ cup")"), 0u) << lines[0];
}

TEST_F(DeskCommandTest, AFileChangedElsewhereIsReadAgainWhenListed) {
    VARNEL_REQUIRE_NEEDS("/usr/bin/python3");
    ASSERT_EQ(run({"new", "g.vrn", "--title", "Elsewhere"}).status, 0);
    // Another program (the desktop one, a copy from a backup) writes the file.
    fs::copy_file(DataDir / "cli-club-game.vrn", work() / "g.vrn",
                  fs::copy_options::overwrite_existing);
    const std::vector<std::string> lines = listed("2027-01-11 13:00:00", {"--all"});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].find(R"("g.vrn"|"Club game"|""|"white"|"opponent"|2|"Nf3")"), 0u)
        << lines[0];
    const RunResult show = run({"desk", "--all"});
    EXPECT_EQ(show.err, "");
    fs::remove(work() / "g.vrn");
    const RunResult gone = run({"desk", "--all"});
    EXPECT_NE(gone.out.find("(missing: the file is missing)"), std::string::npos) << gone.out;
}

TEST_F(DeskCommandTest, ADeskOfRandomBytesIsToldAndGamesPlay) {
    std::mt19937 random(25);
    std::string bytes(4096, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random());
    }
    putBytes(deskFile(), bytes);
    expectGamesPlay("is damaged");
    EXPECT_EQ(fileBytes(deskFile()), bytes);
}

TEST_F(DeskCommandTest, ADeskOfANewerSchemaIsToldAndGamesPlay) {
    ASSERT_EQ(run({"new", "first.vrn"}).status, 0);
    deskSql("PRAGMA user_version = 9");
    expectGamesPlay("newer Varnel");
}

TEST_F(DeskCommandTest, ADeskInAReadOnlyFolderIsToldAndGamesPlay) {
    const fs::path data = m_root / "data";
    fs::create_directories(data / "varnel");
    fs::permissions(data / "varnel", fs::perms::owner_read | fs::perms::owner_exec |
                                         fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
    m_extras.dataDir = data;
    if (::geteuid() == 0) {
        // Root writes into any folder: the tool runs as nobody, who owns all but the desk's.
        m_extras.user = 65534;
        for (const char* folder : {"work", "config", "home"}) {
            ASSERT_EQ(::chown((m_root / folder).c_str(), 65534, 65534), 0) << std::strerror(errno);
        }
    }
    expectGamesPlay("cannot be written");
    EXPECT_TRUE(fs::is_empty(data / "varnel"));
}

}  // namespace
