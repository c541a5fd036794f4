// varnel-cli fetch as two players see it: two homes of their own, each with its own settings and
// game file, that only move, send (SMTP through Debian's Postfix) and fetch (IMAP from Debian's
// Dovecot), both servers started by the test in a scratch folder. Nobody opens a mail file.
//
// Postfix's master runs only as root: not as root the tests that need it are skipped with that
// reason, except where CI is set, where that is a failure.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "closedport.h"
#include "postfixtestserver.h"
#include "scratchfolder.h"
#include "toolrun.h"

namespace {

namespace fs = std::filesystem;

using varnel::clitesting::fileBytes;
using varnel::clitesting::putBytes;
using varnel::clitesting::RunResult;
using varnel::clitesting::runTool;
using varnel::testing::MailUser;
using varnel::testing::PostfixOptions;
using varnel::testing::PostfixTestServer;
using varnel::testing::TestCertificate;

using Clock = std::chrono::steady_clock;

const MailUser Anna{"anna", "s3cret pass", "anna@example.org"};
const MailUser Bob{"bob", "b0b's pass", "bob@example.net"};

// One player's home: a working folder, a settings folder and a home folder of its own.
class Home {
  public:
    Home(const fs::path& root, const MailUser& user) : m_root(root), m_user(user) {
        fs::create_directories(work());
        fs::create_directories(root / "home");
    }

    fs::path work() const { return m_root / "work"; }
    fs::path ini() const { return m_root / "config" / "varnel" / "varnel.ini"; }
    const MailUser& user() const { return m_user; }

    void writeAccount(const PostfixTestServer& server, const TestCertificate& certificate) const {
        putBytes(ini(), "[mail]\ntxtUserName=" + m_user.login + "\ntxtUserAddress=" +
                            m_user.address + "\ntxtServer=localhost\ntxtDomain=example.org\n" +
                            "txtPort=" + std::to_string(server.submissionPort()) +
                            "\noptSecurity= 0\ntxtLogin=" + m_user.login +
                            "\ntxtCAFile=" + certificate.certFile +
                            "\ntxtConnectTimeout=10\ntxtSendTimeout=30\ntxtImapPort=" +
                            std::to_string(server.imapPort()) + "\noptImapSecurity= 0\n" +
                            // A game made from a mail answers with the move list and the game
                            // data.
                            "[default]\nchkMoveList= 1\nchkData= 1\n");
    }

    // Runs varnel-cli here, `input` on its standard input.
    RunResult run(const std::vector<std::string>& args, const std::string& input = {}) const {
        const fs::path inputFile = m_root / "stdin.txt";
        putBytes(inputFile, input);
        return runTool({work(), m_root / "config", m_root / "home", inputFile, 0}, args);
    }
    // With more entries of the environment.
    RunResult runWith(const std::vector<std::string>& environment,
                      const std::vector<std::string>& args, const std::string& input) const {
        const fs::path inputFile = m_root / "stdin.txt";
        putBytes(inputFile, input);
        varnel::clitesting::ToolRunExtras extras;
        extras.environment = environment;
        return varnel::clitesting::runProgram(
            {work(), m_root / "config", m_root / "home", inputFile, 0}, extras, VARNEL_CLI_PATH,
            args);
    }
    RunResult withPassword(const std::vector<std::string>& args) const {
        std::vector<std::string> words = args;
        words.push_back("--password-stdin");
        return run(words, m_user.password + "\n");
    }

  private:
    fs::path m_root;
    MailUser m_user;
};

class FetchCommandTest : public ::testing::Test {
  protected:
    void start() {
        m_certificate.emplace(m_folder.path());
        PostfixOptions options;
        options.mailboxes = {Anna.address};
        options.users = {Bob};
        m_server.emplace(options, *m_certificate, m_folder.path());
        m_anna.emplace(m_folder.path() / "anna", Anna);
        m_bob.emplace(m_folder.path() / "bob", Bob);
        m_anna->writeAccount(*m_server, *m_certificate);
        m_bob->writeAccount(*m_server, *m_certificate);
    }

    // Waits until the user's Maildir holds `count` mails.
    void waitForMails(const std::string& user, std::size_t count) const {
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (m_server->mailCount(user) < count && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_EQ(m_server->mailCount(user), count) << user;
    }

    // How many of the user's mails carry the seen flag.
    std::size_t seenCount(const std::string& user) const {
        std::size_t seen = 0;
        std::error_code ec;
        for (const char* part : {"new", "cur"}) {
            for (const auto& entry : fs::directory_iterator(m_server->maildir(user) / part, ec)) {
                const std::string name = entry.path().filename().string();
                const std::size_t info = name.find(":2,");
                seen += info != std::string::npos && name.find('S', info) != std::string::npos;
            }
        }
        return seen;
    }

    varnel::testing::ScratchFolder m_folder;
    std::optional<TestCertificate> m_certificate;
    std::optional<PostfixTestServer> m_server;
    std::optional<Home> m_anna;
    std::optional<Home> m_bob;
};

// The moves of a game's PGN, without its tags (the players' names differ by home).
std::string pgnMoves(const std::string& pgn) {
    const std::size_t blank = pgn.find("\n\n");
    return blank == std::string::npos ? pgn : pgn.substr(blank + 2);
}

TEST_F(FetchCommandTest, TwoHomesPlayAGameWithSendAndFetchAlone) {
    REQUIRE_IMAP();
    start();
    struct Move {
        const char* from;
        const char* to;
        const char* text;
    };
    // 1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. c3 Nf6 5. d3 d6 6. Nbd2 a6 7. a4 h6 8. h3 Be6
    // 9. Bxe6 fxe6 10. Qb3 Qc8 11. Nh4 Na5 12. Qa2 b6
    const Move moves[] = {
        {"e2", "e4", "e2-e4"}, {"e7", "e5", "e7-e5"}, {"g1", "f3", "g1-f3"}, {"b8", "c6", "b8-c6"},
        {"f1", "c4", "f1-c4"}, {"f8", "c5", "f8-c5"}, {"c2", "c3", "c2-c3"}, {"g8", "f6", "g8-f6"},
        {"d2", "d3", "d2-d3"}, {"d7", "d6", "d7-d6"}, {"b1", "d2", "b1-d2"}, {"a7", "a6", "a7-a6"},
        {"a2", "a4", "a2-a4"}, {"h7", "h6", "h7-h6"}, {"h2", "h3", "h2-h3"}, {"c8", "e6", "c8-e6"},
        {"c4", "e6", "c4-e6"}, {"f7", "e6", "f7-e6"}, {"d1", "b3", "d1-b3"}, {"d8", "c8", "d8-c8"},
        {"f3", "h4", "f3-h4"}, {"c6", "a5", "c6-a5"}, {"b3", "a2", "b3-a2"}, {"b7", "b6", "b7-b6"},
    };
    static_assert(std::size(moves) >= 20);

    const Home& anna = *m_anna;
    const Home& bob = *m_bob;
    ASSERT_EQ(anna.run({"new", "club.vrn", "--title", "Club game"}).status, 0);
    const RunResult options = anna.run({"options", "club.vrn", "--method", "smtp", "--to",
                                        Bob.address, "--movelist", "on", "--data", "on"});
    ASSERT_EQ(options.status, 0) << options.err;

    // Nobody has sent anything yet.
    const RunResult early =
        bob.withPassword({"fetch", "club.vrn", "--from", Anna.address, "--title", "Club game"});
    EXPECT_EQ(early.status, 1) << early.err;
    EXPECT_EQ(early.out, "No reply yet.\n");
    EXPECT_FALSE(fs::exists(bob.work() / "club.vrn"));

    std::size_t toAnna = 0;
    std::size_t toBob = 0;
    for (std::size_t i = 0; i < std::size(moves); ++i) {
        SCOPED_TRACE(moves[i].text);
        const bool annaMoves = i % 2 == 0;
        const Home& mover = annaMoves ? anna : bob;
        const Home& other = annaMoves ? bob : anna;
        const RunResult moved = mover.run({"move", "club.vrn", moves[i].from, moves[i].to});
        ASSERT_EQ(moved.status, 0) << moved.out << moved.err;
        ASSERT_EQ(moved.out, "accepted: " + std::string(moves[i].text) + "\n");
        const RunResult sent = mover.withPassword({"send", "club.vrn", "--note", "Your move."});
        ASSERT_EQ(sent.status, 0) << sent.err;
        if (annaMoves) {
            waitForMails("bob", ++toBob);
        } else {
            waitForMails("anna", ++toAnna);
        }
        // Bob's first fetch makes his game from Anna's mail.
        const RunResult fetched =
            i == 0 ? other.withPassword({"fetch", "club.vrn", "--from", Anna.address})
                   : other.withPassword({"fetch", "club.vrn"});
        ASSERT_EQ(fetched.status, 0) << fetched.out << fetched.err;
        EXPECT_EQ(fetched.out, "received: " + std::string(moves[i].text) + "\n");
        EXPECT_EQ(fetched.err, "");
        // A second fetch finds nothing new.
        const RunResult again = other.withPassword({"fetch", "club.vrn"});
        EXPECT_EQ(again.status, 1);
        EXPECT_EQ(again.out, "No reply yet.\n");
    }

    const RunResult annaPgn = anna.run({"pgn", "club.vrn"});
    const RunResult bobPgn = bob.run({"pgn", "club.vrn"});
    ASSERT_EQ(annaPgn.status, 0);
    ASSERT_EQ(bobPgn.status, 0);
    EXPECT_EQ(pgnMoves(annaPgn.out), pgnMoves(bobPgn.out));
    EXPECT_NE(annaPgn.out.find("12. Qa2 b6"), std::string::npos) << annaPgn.out;
    // Bob plays the side that moved second, at the bottom of his board.
    EXPECT_NE(bobPgn.out.find("[Black \"bob\"]"), std::string::npos) << bobPgn.out;
    EXPECT_NE(fileBytes(bob.work() / "club.vrn").find("Club game"), std::string::npos);

    // Every mail is still there, each flagged read by the fetch that applied it.
    EXPECT_EQ(m_server->mailCount("anna"), std::size(moves) / 2);
    EXPECT_EQ(m_server->mailCount("bob"), std::size(moves) / 2);
    EXPECT_EQ(seenCount("anna"), std::size(moves) / 2);
    EXPECT_EQ(seenCount("bob"), std::size(moves) / 2);
    // Neither password is anywhere a home keeps.
    for (const Home* home : {&anna, &bob}) {
        EXPECT_EQ(fileBytes(home->ini()).find(home->user().password), std::string::npos);
        EXPECT_NE(fileBytes(home->ini()).find("[fetched]"), std::string::npos);
    }
}

TEST_F(FetchCommandTest, AReplyTakenBackIsNotAppliedTwice) {
    REQUIRE_IMAP();
    start();
    const Home& anna = *m_anna;
    const Home& bob = *m_bob;
    ASSERT_EQ(anna.run({"new", "club.vrn", "--title", "Club game"}).status, 0);
    ASSERT_EQ(
        anna.run({"options", "club.vrn", "--method", "smtp", "--to", Bob.address, "--data", "on"})
            .status,
        0);
    ASSERT_EQ(anna.run({"move", "club.vrn", "e2", "e4"}).status, 0);
    ASSERT_EQ(anna.withPassword({"send", "club.vrn"}).status, 0);
    waitForMails("bob", 1);
    ASSERT_EQ(bob.withPassword({"fetch", "club.vrn", "--from", Anna.address}).status, 0);
    ASSERT_EQ(bob.run({"move", "club.vrn", "e7", "e5"}).status, 0);
    ASSERT_EQ(bob.withPassword({"send", "club.vrn"}).status, 0);
    waitForMails("anna", 1);
    ASSERT_EQ(anna.withPassword({"fetch", "club.vrn"}).status, 0);

    // Anna takes Bob's move back: his old mail would continue the game again, but it was
    // applied once and stays applied once.
    ASSERT_EQ(anna.run({"takeback", "club.vrn"}).status, 0);
    const std::string before = fileBytes(anna.work() / "club.vrn");
    const RunResult r = anna.withPassword({"fetch", "club.vrn"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "No reply yet.\n");
    EXPECT_EQ(fileBytes(anna.work() / "club.vrn"), before);
}

TEST_F(FetchCommandTest, TheSessionKeysAreWrittenToNoFile) {
    REQUIRE_IMAP();
    start();
    const fs::path keys = m_folder.path() / "keys.log";
    std::vector<std::string> args = {"fetch", "club.vrn", "--from", Anna.address,
                                     "--password-stdin"};
    const RunResult r =
        m_bob->runWith({"SSLKEYLOGFILE=" + keys.string()}, args, Bob.password + "\n");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "No reply yet.\n");
    EXPECT_EQ(r.err,
              "varnel-cli: SSLKEYLOGFILE is ignored: the keys of the mail sessions' encryption "
              "are written to no file.\n");
    EXPECT_FALSE(fs::exists(keys));
}

TEST_F(FetchCommandTest, BadInputIsToldBeforeAnythingIsFetched) {
    varnel::testing::ScratchFolder folder;
    const Home home(folder.path() / "home", Anna);
    putBytes(home.ini(),
             "[mail]\ntxtUserAddress=anna@example.org\ntxtServer=127.0.0.1\n"
             "txtLogin=anna\ntxtImapPort=1\n");
    putBytes(home.work() / "game.vrn", fileBytes(VARNEL_TEST_DATA_DIR "/mailsend-cli-by-smtp.vrn"));
    struct Row {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        std::string err;
    };
    const Row rows[] = {
        {"a file that does not exist without --from",
         {"fetch", "new.vrn"},
         "",
         "varnel-cli fetch: new.vrn does not exist; --from ADDRESS names the player whose mail it "
         "is to be made from\n"},
        {"--from that is no address",
         {"fetch", "game.vrn", "--from", "Bob <bob@example.net>"},
         "",
         "varnel-cli fetch: --from takes one mail address, and \"Bob <bob@example.net>\" is none: "
         "it holds a name, angle brackets, quotes or a comment besides the address; give the "
         "address alone, such as name@example.org\n"},
        {"a title with a line break", {"fetch", "game.vrn", "--title", "a\nb"}, "", ""},
        {"a login without --password-stdin", {"fetch", "game.vrn"}, "", ""},
        {"no password on standard input", {"fetch", "game.vrn", "--password-stdin"}, "", ""},
        {"a line longer than any password",
         {"fetch", "game.vrn", "--password-stdin"},
         std::string(100'000, 'x'),
         "varnel-cli: game.vrn: the line on standard input is longer than 4096 bytes, which no "
         "password is; nothing was fetched\n"},
        {"no file", {"fetch"}, "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const RunResult r = home.run(row.args, row.input);
        EXPECT_EQ(r.status, 2) << r.out << r.err;
        EXPECT_EQ(r.out, "");
        if (!row.err.empty()) {
            EXPECT_EQ(r.err, row.err);
        } else {
            EXPECT_FALSE(r.err.empty());
        }
    }
    EXPECT_FALSE(fs::exists(home.work() / "new.vrn"));
}

TEST_F(FetchCommandTest, AServerThatIsNotThereIsAFailureOfTheServer) {
    varnel::testing::ScratchFolder folder;
    const varnel::testing::ClosedPort closed;
    const Home home(folder.path() / "home", Anna);
    putBytes(home.ini(),
             "[mail]\ntxtUserAddress=anna@example.org\ntxtServer=127.0.0.1\n"
             "optImapSecurity= 2\ntxtImapPort=" +
                 closed.portText() + "\n");
    putBytes(home.work() / "game.vrn", fileBytes(VARNEL_TEST_DATA_DIR "/mailsend-cli-by-smtp.vrn"));
    const std::string before = fileBytes(home.work() / "game.vrn");
    const RunResult r = home.run({"fetch", "game.vrn"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // Which server it was, and that it was the inbox (not the sending) that failed.
    EXPECT_EQ(r.err,
              "61 - The requested connection has been refused by the remote host. Server: "
              "127.0.0.1, port " +
                  closed.portText() + " (reading the inbox by IMAP).\n");
    EXPECT_EQ(fileBytes(home.work() / "game.vrn"), before);
}

}  // namespace
