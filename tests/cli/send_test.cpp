// varnel-cli send as a script sees it: the built tool, run in a folder of its own with its own
// settings, on real game files, with a real SMTP server for the SMTP method.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "closedport.h"
#include "needs.h"
#include "servernamed.h"
#include "smtptestserver.h"
#include "toolrun.h"

namespace {

namespace fs = std::filesystem;

// The fixtures are never used in place: copyFixture copies them into the test's own folder, where
// the tool may change them.
const fs::path DataDir = VARNEL_TEST_DATA_DIR;

using varnel::clitesting::fileBytes;
using varnel::clitesting::putBytes;
using varnel::clitesting::RunResult;
using varnel::clitesting::runTool;

// The body of the fixtures' game (1. e2-e4 e7-e5) with the move list and the picture.
std::string bodyWithMovesAndBoard(const std::string& noteLines) {
    // The note has to bring its own line end: "Your move.\r\n" for one line, or a bare "\r\n" for
    // no note. The blank line before the move list then follows in either case. On the board an
    // empty dark square is "=" and a light one "-", which is why the emptied e7 and e2 look
    // different.
    return noteLines +
           "\r\n 1. e2-e4, \te7-e5\r\n\r\n"
           "     a b c d e f g h\r\n"
           "   +-----------------+\r\n"
           " 8 | r n b q k b n r | 8\r\n"
           " 7 | p p p p = p p p | 7\r\n"
           " 6 | - = - = - = - = | 6\r\n"
           " 5 | = - = - p - = - | 5\r\n"
           " 4 | - = - = P = - = | 4\r\n"
           " 3 | = - = - = - = - | 3\r\n"
           " 2 | P P P P - P P P | 2\r\n"
           " 1 | R N B Q K B N R | 1\r\n"
           "   +-----------------+\r\n"
           "     a b c d e f g h\r\n";
}

// Gives each test a temporary folder with its own work, config and home parts. A test copies a
// fixture in, writes the settings if it needs them, runs the tool, and then looks at its status,
// its two output streams and the files in the work folder.
class SendCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "varnel-send-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        m_root = pattern;
        fs::create_directories(work());
        fs::create_directories(m_root / "home");
    }

    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    fs::path work() const { return m_root / "work"; }
    fs::path ini() const { return m_root / "config" / "varnel" / "varnel.ini"; }

    // Overwriting has to be allowed, because a test with several rows copies each fixture to the
    // same name; without it copy_file would throw on the second.
    void copyFixture(const std::string& fixture, const std::string& name) {
        fs::copy_file(DataDir / fixture, work() / name, fs::copy_options::overwrite_existing);
    }

    // Runs varnel-cli in the work folder with its own configuration and home folders and input
    // on its standard input.
    RunResult run(const std::vector<std::string>& args, const std::string& input = {}) {
        const fs::path inputFile = m_root / "stdin.txt";
        // Written for each run, so a call without input gives the tool an empty standard input.
        putBytes(inputFile, input);
        return runTool({work(), m_root / "config", m_root / "home", inputFile, 0}, args);
    }

    fs::path m_root;
};

TEST_F(SendCommandTest, WritesTheFileOfAConfirmedPath) {
    copyFixture("mailsend-cli-to-file.vrn", "game.vrn");
    // A path listed here counts as confirmed by the user, and without that the send is refused, as
    // the first row of Refusals shows.
    putBytes(ini(), "[trusted]\nfile1=reply.txt\n");
    // The old content is far longer than the new mail, so a file written over but not cut to
    // length would end in leftover letters.
    putBytes(work() / "reply.txt", std::string(3000, 'o'));
    const RunResult r = run({"send", "game.vrn", "--note", "Your move.\nAnn"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    // The whole text stands between double quotes with a line end after it, and the note's single
    // "\n" has become CRLF.
    EXPECT_EQ(fileBytes(work() / "reply.txt"),
              "\"" + bodyWithMovesAndBoard("Your move.\r\nAnn\r\n") + "\"\r\n");
    // The program the options name is never started from the command line.
    EXPECT_FALSE(fs::exists(work() / "launched.txt"));
}

TEST_F(SendCommandTest, NoNoteGivesAnEmptyFirstLine) {
    copyFixture("mailsend-cli-to-file.vrn", "game.vrn");
    putBytes(ini(), "[trusted]\nfile1=reply.txt\n");
    const RunResult r = run({"send", "game.vrn"});
    EXPECT_EQ(r.status, 0) << r.err;
    // A missing note still adds its own empty line, so two line ends stand before the move list.
    EXPECT_EQ(fileBytes(work() / "reply.txt"), "\"" + bodyWithMovesAndBoard("\r\n") + "\"\r\n");
}

// No settings file is written here, so no output path is confirmed. Each row must end with status
// 2, and with neither a mail written nor a program started.
TEST_F(SendCommandTest, Refusals) {
    struct Row {
        const char* name;
        const char* fixture;
        std::vector<std::string> args;
        int status;
        std::string errHas;  // a piece of what the error stream must say
    };
    const std::vector<Row> rows = {
        {"an output file nobody confirmed",
         "mailsend-cli-to-file.vrn",
         {"send", "game.vrn"},
         2,
         "\"reply.txt\""},
        {"the clipboard", "mailsend-cli-to-clipboard.vrn", {"send", "game.vrn"}, 2, "clipboard"},
        {"a method no button stands for",
         "mailsend-cli-method-seven.vrn",
         {"send", "game.vrn"},
         2,
         "send method 7"},
        {"the cancel marker as the note",
         "mailsend-cli-to-file.vrn",
         {"send", "game.vrn", "--note", "cancel mail"},
         2,
         "cancel mail"},
        {"no file named", "mailsend-cli-to-file.vrn", {"send"}, 2, "usage: varnel-cli send"},
        {"an unknown option",
         "mailsend-cli-to-file.vrn",
         {"send", "game.vrn", "--to", "x"},
         2,
         "usage: varnel-cli send"},
        {"a missing game file",
         "mailsend-cli-to-file.vrn",
         {"send", "nothing.vrn"},
         2,
         "nothing.vrn"},
        {"not a game file", "cli-not-a-game.vrn", {"send", "game.vrn"}, 2, "game.vrn"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The fixture always gets the name game.vrn; the row about a missing file asks for another
        // name instead.
        copyFixture(row.fixture, "game.vrn");
        const RunResult r = run(row.args);
        EXPECT_EQ(r.status, row.status);
        EXPECT_NE(r.err.find(row.errHas), std::string::npos) << r.err;
        // The rows share one folder, so a file wrongly written by one of them would make the later
        // rows fail too.
        EXPECT_FALSE(fs::exists(work() / "reply.txt"));
        EXPECT_FALSE(fs::exists(work() / "launched.txt"));
    }
}

TEST_F(SendCommandTest, AFileThatCannotBeWrittenFails) {
    copyFixture("mailsend-cli-to-file.vrn", "game.vrn");
    putBytes(ini(), "[trusted]\nfile1=reply.txt\n");
    // A folder in place of the file makes the write fail for any user, even for root, whom file
    // permissions would not stop.
    fs::create_directory(work() / "reply.txt");
    const RunResult r = run({"send", "game.vrn"});
    // The request was valid but could not be carried out, so the status is 1 and not the 2 of bad
    // input.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "The mail could not be written to the file \"reply.txt\": Is a directory.\n");
}

class SendBySmtpTest : public SendCommandTest {
  protected:
    // Writes the account for a running server. security goes in as given, leading space included:
    // " 2" is None and " 0" is STARTTLS. An empty login means that the tool sends without logging
    // in.
    void writeAccount(const varnel::testing::SmtpTestServer& server, const std::string& security,
                      const std::string& login, const std::string& caFile) {
        // With a CA file the server is addressed by name, as a client checks a certificate against
        // the host it was told to reach; otherwise the plain address does. The cast to std::string
        // is needed to join the pieces with plus, since two C strings cannot be added.
        putBytes(ini(),
                 "[mail]\ntxtUserName=Ann Lee\ntxtUserAddress=ann@example.org\n"
                 "txtServer=" +
                     std::string(caFile.empty() ? "127.0.0.1" : "localhost") +
                     "\ntxtDomain=example.org\ntxtPort=" + server.portText() +
                     "\noptSecurity=" + security + "\ntxtLogin=" + login + "\ntxtCAFile=" + caFile +
                     "\ntxtConnectTimeout=5\ntxtSendTimeout=20\n");
    }
};

TEST_F(SendBySmtpTest, SendsThroughARealServer) {
    REQUIRE_SMTP_SERVER();
    // Default options: no login and no encryption, matching the account written below.
    varnel::testing::SmtpTestServer server({}, m_root);
    copyFixture("mailsend-cli-by-smtp.vrn", "game.vrn");
    writeAccount(server, " 2", "", "");
    const RunResult r = run({"send", "game.vrn", "--note", "Your move."});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Mail Sent Successfully\n");
    const auto messages = server.events("message");
    // This has to stop the test on failure, because the next line takes the first message.
    ASSERT_EQ(messages.size(), 1u);
    const auto& m = messages[0];
    EXPECT_EQ(m.text.at("mail_from"), "ann@example.org");
    // The recipient comes from the game file, as neither the account nor the command line names
    // Bob.
    EXPECT_EQ(m.list.at("rcpt_tos"), std::vector<std::string>{"bob@example.org"});
    // The tool greets the server with txtDomain from the account.
    EXPECT_EQ(m.text.at("ehlo"), "example.org");
    EXPECT_EQ(m.text.at("subject"), "Ann against Bob");
    EXPECT_EQ(m.text.at("from_name"), "Ann Lee");
    // The tab between the two half-moves must survive the way through the mail.
    EXPECT_NE(m.text.at("body").find(" 1. e2-e4, \te7-e5"), std::string::npos) << m.text.at("body");
    EXPECT_FALSE(fs::exists(work() / "launched.txt"));
}

TEST_F(SendBySmtpTest, ALoginNeedsThePasswordOnStandardInput) {
    REQUIRE_SMTP_SERVER();
    varnel::testing::SmtpTestServer server({}, m_root);
    copyFixture("mailsend-cli-by-smtp.vrn", "game.vrn");
    writeAccount(server, " 2", "ann", "");
    // The account has a login, but the tool was not told where to get the password. It must name
    // the missing option and stop before anything is sent.
    const RunResult r = run({"send", "game.vrn"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--password-stdin"), std::string::npos) << r.err;
    EXPECT_TRUE(server.events("message").empty());

    // Now the option is given but standard input is empty; an empty password is refused just like
    // a missing one.
    const RunResult empty = run({"send", "game.vrn", "--password-stdin"});
    EXPECT_EQ(empty.status, 2);
    EXPECT_NE(empty.err.find("standard input"), std::string::npos) << empty.err;
    EXPECT_TRUE(server.events("message").empty());
}

TEST_F(SendBySmtpTest, LogsInOverStartTlsWithThePasswordFromStandardInput) {
    REQUIRE_SMTP_SERVER();
    // Declared before the server because the options keep a pointer to it; objects are destroyed
    // in reverse order, so it outlives the server.
    const varnel::testing::TestCertificate certificate(m_root);
    varnel::testing::SmtpServerOptions options;
    options.tls = "starttls";
    options.certificate = &certificate;
    options.login = "ann";
    options.password = "s3cret pass";
    varnel::testing::SmtpTestServer server(options, m_root);
    copyFixture("mailsend-cli-by-smtp.vrn", "game.vrn");
    writeAccount(server, " 0", "ann", certificate.certFile);
    // The line end after the password is not part of it, while the space inside is. If either were
    // handled wrongly, the server would not accept the login.
    const RunResult r = run({"send", "game.vrn", "--password-stdin"}, "s3cret pass\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Mail Sent Successfully\n");
    const auto auths = server.events("auth");
    ASSERT_EQ(auths.size(), 1u);
    EXPECT_TRUE(auths[0].flag.at("success"));
    // The login must come after the switch to TLS, so that the password never crosses the
    // connection in clear.
    EXPECT_TRUE(auths[0].flag.at("tls"));
    const auto messages = server.events("message");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].flag.at("authenticated"));
    // The password is nowhere the tool writes.
    EXPECT_EQ(fileBytes(ini()).find("s3cret"), std::string::npos);
    EXPECT_EQ(r.out.find("s3cret"), std::string::npos);
    EXPECT_EQ(r.err.find("s3cret"), std::string::npos);
}

TEST_F(SendBySmtpTest, ARefusedRecipientFails) {
    REQUIRE_SMTP_SERVER();
    varnel::testing::SmtpServerOptions options;
    options.refuseRecipient = "bob@example.org";
    varnel::testing::SmtpTestServer server(options, m_root);
    copyFixture("mailsend-cli-by-smtp.vrn", "game.vrn");
    writeAccount(server, " 2", "", "");
    const RunResult r = run({"send", "game.vrn"});
    EXPECT_EQ(r.status, 1);
    // The message joins the tool's own number and text with the server's reply word for word, then
    // names the server and port, so a user can see who refused the mail.
    EXPECT_EQ(r.err, varnel::testing::namingServer(
                         "212 - Destination e-mail address is invalid. The server's reply, a "
                         "permanent refusal: 550 5.1.1 No such user here",
                         "127.0.0.1", server.portText(), varnel::testing::SendingBySmtp) +
                         "\n");
    EXPECT_TRUE(server.events("message").empty());
}

TEST_F(SendBySmtpTest, AnAddressThatIsNoneIsBadInputToldBeforeAnything) {
    REQUIRE_SMTP_SERVER();
    varnel::testing::SmtpTestServer server({}, m_root);
    copyFixture("mailsend-cli-by-smtp.vrn", "game.vrn");
    // Written by hand because writeAccount always puts in a plain address. The login is set and a
    // password supplied, so the address is the only thing left to object to.
    putBytes(ini(),
             "[mail]\ntxtUserAddress=Ann Lee <ann@example.org>\ntxtServer=127.0.0.1\n"
             "txtPort=" +
                 server.portText() + "\noptSecurity= 2\ntxtLogin=ann\n");
    // Not even the password is read for it.
    const RunResult r = run({"send", "game.vrn", "--password-stdin"}, "s3cret\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "211 - Originating e-mail address is invalid. The sender address \"Ann Lee "
              "<ann@example.org>\" of the mail setup is not one mail address: it holds a name, "
              "angle brackets, quotes or a comment besides the address; give the address alone, "
              "such as name@example.org.\n");
    // Asked without a kind, so it covers every event the server records and not just messages.
    EXPECT_TRUE(server.events().empty());
}

TEST_F(SendBySmtpTest, ALoginWithoutEncryptionIsWarnedAboutAndSent) {
    REQUIRE_SMTP_SERVER();
    varnel::testing::SmtpServerOptions options;
    options.login = "ann";
    options.password = "s3cret";
    // Lets the server accept a login on a connection without TLS, which this test is about.
    options.authInClear = true;
    varnel::testing::SmtpTestServer server(options, m_root);
    copyFixture("mailsend-cli-by-smtp.vrn", "game.vrn");
    writeAccount(server, " 2", "ann", "");
    const RunResult r = run({"send", "game.vrn", "--password-stdin"}, "s3cret\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Mail Sent Successfully\n");
    // The warning goes to the error stream although the mail was sent, so a script has to judge by
    // the status and not by an empty error stream.
    EXPECT_EQ(r.err,
              "The mail setup logs in as \"ann\" with the security None: its password would cross "
              "the network unencrypted, where anyone on the way can read it. Choose STARTTLS or "
              "SSL/TLS if the server offers them.\n");
    ASSERT_EQ(server.events("message").size(), 1u);
    // The warning does not make the tool skip the login: the message arrived on a connection that
    // had logged in.
    EXPECT_TRUE(server.events("message")[0].flag.at("authenticated"));
}

TEST_F(SendBySmtpTest, AClosedPortFails) {
    // Kept as a named object so that it lives through the whole test, while the tool tries its
    // port.
    const varnel::testing::ClosedPort closed;
    const int port = closed.port();
    copyFixture("mailsend-cli-by-smtp.vrn", "game.vrn");
    putBytes(ini(), "[mail]\ntxtUserAddress=ann@example.org\ntxtServer=127.0.0.1\ntxtPort=" +
                        std::to_string(port) + "\noptSecurity= 2\n");
    const RunResult r = run({"send", "game.vrn"});
    // A server that cannot be reached is a failed send, so the status is 1; the message names the
    // address and port that were tried.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "61 - The requested connection has been refused by the remote host. Server: "
              "127.0.0.1, port " +
                  std::to_string(port) + " (sending by SMTP).\n");
}

}  // namespace
