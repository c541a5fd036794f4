// varnel-cli send against SMTP servers that misbehave: malformed and garbage replies, refusals
// at every step, silence and dropped connections. Each case gives the message the tool prints,
// its exit status, the commands the server saw, and how long it may take at most.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "hostilesmtptestserver.h"
#include "servernamed.h"
#include "toolrun.h"

namespace {

namespace fs = std::filesystem;

using varnel::clitesting::putBytes;
using varnel::clitesting::RunResult;
using varnel::clitesting::runTool;
using varnel::testing::HostileSmtpOptions;
using varnel::testing::HostileSmtpServer;

// The path is fixed when the test is compiled. SetUp copies the game out of this directory, so the
// tool works on a copy and the fixture stays as it is.
const fs::path DataDir = VARNEL_TEST_DATA_DIR;

using Verbs = std::vector<std::string>;

// Starts with a space because it is appended straight to the time-out or shutdown sentence. It
// belongs only to the rows where the connection goes silent or closes after the body was sent. A
// refusal in answer to the body settles the outcome, so those rows leave it out.
const char* const MayHaveArrived =
    " The whole mail had been sent, but the server did not confirm it: it may have arrived all "
    "the same, so ask the recipient before sending it again.";

// Gives the tail of the expected message for the replies whose code starts with 4. The argument is
// the reply without its CR LF, while the row's server text carries one: "451 4.3.0 Try again\r\n"
// is sent and "451 4.3.0 Try again" is expected back.
std::string temporary(const std::string& reply) {
    return " The server's reply, a temporary refusal (sending again later may succeed): " + reply;
}
// The counterpart of temporary() for codes that start with 5; the exit status is 1 for both kinds,
// so this wording is what tells them apart.
std::string permanent(const std::string& reply) {
    return " The server's reply, a permanent refusal: " + reply;
}

// Also what the server sees when it refuses DATA or the body, since the tool still says QUIT after
// such a refusal. The body is no verb, so it leaves no entry of its own.
const Verbs Whole = {"EHLO", "MAIL", "RCPT", "DATA", "QUIT"};

// The most a send that fails (or succeeds) at once may take: a tenth of the least time limit it
// runs with, and some hundred times what it takes on an idle machine, for a loaded one running
// the suite side by side.
constexpr double AtOnce = 6;

// One send against one server. Rows are filled by position, so the two members with defaults stand
// last and most rows can stop after the time bound; a new member without a default has to go
// before them, and every row then needs a value for it.
struct Row {
    const char* name;
    // What the server answers at a step instead of accepting it. The key is the step: "greeting",
    // a verb in lower case, "body" for the mail after its final point, or "other", used here for
    // STARTTLS and AUTH. The value is sent as raw bytes, so it must bring its own line ends;
    // "@silent", "@close" and "@reset" stand for a behaviour instead of a text.
    std::map<std::string, std::string> replies;
    // Zero makes check() expect the message on standard output and one delivered mail; any other
    // value makes it expect the message on the error stream.
    int status;
    // What the tool prints: on its output when it sent the mail, else on its error stream.
    std::string message;
    // Compared as a whole, order included. A list without QUIT therefore asserts that the tool
    // left without saying it, and an empty list that it sent no command at all.
    Verbs verbs;
    // Wall time for the whole run of the tool, process start included, not just for the step that
    // goes wrong.
    double atMostSeconds;
    // The security of the mail setup (" 2" none, " 0" STARTTLS) and its login, whose password
    // goes on standard input.
    std::string security = " 2";
    // When empty, send() runs the tool without --password-stdin and without a password file.
    std::string login = "";
};

// Gives each test a temporary tree with a work, a config and a home directory, so that a run reads
// its mail setup from there. A test hands its rows to check(), which starts a server for each row,
// lets send() write the setup and run the tool, and then compares the result with the row.
class HostileServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "varnel-hostile-test-XXXXXX").string();
        // mkdtemp replaces the X's inside the string itself, so m_root can only be set from it
        // afterwards. If it fails, the assertion ends SetUp and gtest does not run the test body.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        m_root = pattern;
        fs::create_directories(m_root / "work");
        fs::create_directories(m_root / "home");
        // The new name is the one send() passes to the tool, relative to the work directory.
        fs::copy_file(DataDir / "mailsend-cli-by-smtp.vrn", m_root / "work" / "game.vrn");
    }
    void TearDown() override {
        // With an error code, remove_all reports a failed clean-up here instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    // Sends the game to the server with the time limits in seconds for the connection and the
    // whole send.
    RunResult send(const HostileSmtpServer& server, const Row& row, int connectLimit,
                   int sendLimit) {
        // Written again for every row, because each row has its own server and the port is read
        // from it. The limits go in as whole seconds: a connectLimit of 3 becomes
        // "txtConnectTimeout=3". The security value keeps its leading space, giving "optSecurity=
        // 2".
        putBytes(m_root / "config" / "varnel" / "varnel.ini",
                 "[mail]\ntxtUserAddress=ann@example.org\ntxtServer=127.0.0.1\n"
                 "txtDomain=example.org\ntxtPort=" +
                     server.portText() + "\noptSecurity=" + row.security + "\ntxtLogin=" +
                     row.login + "\ntxtConnectTimeout=" + std::to_string(connectLimit) +
                     "\ntxtSendTimeout=" + std::to_string(sendLimit) + "\n");
        if (row.login.empty()) {
            return runTool({m_root / "work", m_root / "config", m_root / "home", {}, 0},
                           {"send", "game.vrn"});
        }
        // The password goes through a file that becomes the tool's standard input, so it appears
        // neither in the arguments nor in varnel.ini.
        putBytes(m_root / "password.txt", "s3cret\n");
        return runTool(
            {m_root / "work", m_root / "config", m_root / "home", m_root / "password.txt", 0},
            {"send", "game.vrn", "--password-stdin"});
    }

    // What fails at once is given far longer limits than the time it may take (AtOnce), so that
    // the bound tells it from a time-out.
    void check(const std::vector<Row>& rows, int connectLimit = 60, int sendLimit = 120) {
        // The server lives for one pass of the loop, so its verbs and messages belong to this row
        // alone. The checks are EXPECTs: a row that fails still reports all its differences, and
        // the rows after it still run.
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            HostileSmtpOptions options;
            options.replies = row.replies;
            HostileSmtpServer server(options, m_root);
            // Taken once the server is constructed, so that its start does not count against the
            // bound. A steady clock does not jump when the system time is changed.
            const auto start = std::chrono::steady_clock::now();
            const RunResult r = send(server, row, connectLimit, sendLimit);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            EXPECT_EQ(r.status, row.status);
            if (row.status == 0) {
                EXPECT_EQ(r.out, row.message + "\n");
                EXPECT_EQ(r.err, "");
                // Success must mean one delivery: this catches a tool that reports success without
                // having delivered the mail, and one that sends it twice.
                EXPECT_EQ(server.messages().size(), 1u);
            } else {
                // The rows cannot hold the final text, since it depends on the port of the running
                // server; namingServer() builds it from the row's message. The comparison is
                // exact, so any extra warning on the error stream fails the row.
                EXPECT_EQ(r.err,
                          varnel::testing::namingServer(row.message, "127.0.0.1", server.portText(),
                                                        varnel::testing::SendingBySmtp) +
                              "\n");
                EXPECT_EQ(r.out, "");
            }
            // With the default limits of 60 and 120 seconds, a run that waited for either of them
            // could not stay within AtOnce.
            EXPECT_LE(took.count(), row.atMostSeconds);
            EXPECT_EQ(server.verbs(), row.verbs);
        }
    }

    // Stays empty until mkdtemp has succeeded. The server gets this directory too, next to the
    // tool's own subdirectories.
    fs::path m_root;
};

// Two rules are held here. Malformed lines are passed over when a proper reply comes with them,
// and that reply decides. When they come alone, the tool gives up with error 9 at once and sends
// no QUIT.
TEST_F(HostileServerTest, RepliesThatAreNoneOrMalformed) {
    // In the first row three lines start with 250, yet only the final 553 counts; a reader that
    // looked at no more than the first three digits would take "2500 OK" for an acceptance. The
    // binary row gives its length, 7, because the data holds a zero byte: without the length the
    // string would end after four bytes.
    check({
        {"malformed lines before a refusal of the sender: the refusal counts",
         {{"mail", "250x accepted\r\n250-all of it\r\n2500 OK\r\n553 5.7.1 Sender rejected\r\n"}},
         1,
         "211 - Originating e-mail address is invalid." + permanent("553 5.7.1 Sender rejected"),
         {"EHLO", "MAIL", "QUIT"},
         AtOnce},
        {"malformed lines before an acceptance",
         {{"mail", "250x\r\n250 2.1.0 Ok\r\n"}},
         0,
         "Mail Sent Successfully",
         Whole,
         AtOnce},
        {"words instead of a greeting",
         {{"greeting", "Welcome to the server\r\n"}},
         1,
         "9 - Generic error for invalid format (bad format). The server sent a line that is no "
         "SMTP reply: Welcome to the server",
         {},
         AtOnce},
        {"binary instead of a reply to EHLO",
         {{"ehlo", std::string("\x16\x03\x01\x02\x00\r\n", 7)}},
         1,
         "9 - Generic error for invalid format (bad format). The server sent a line of control "
         "characters instead of a reply.",
         {"EHLO"},
         AtOnce},
        {"an empty line instead of a reply to MAIL",
         {{"mail", "\r\n"}},
         1,
         "9 - Generic error for invalid format (bad format). The server sent an empty line "
         "instead of a reply.",
         {"EHLO", "MAIL"},
         AtOnce},
        {"a four-digit code that would end a reply",
         {{"rcpt", "2500\n"}},
         1,
         "9 - Generic error for invalid format (bad format). The server sent a line that is no "
         "SMTP reply: 2500",
         {"EHLO", "MAIL", "RCPT"},
         AtOnce},
    });
}

// A refusal of MAIL, RCPT, DATA or the body is followed by QUIT; a refusal of the greeting, of
// both EHLO and HELO, or of STARTTLS is not. Any refusal of EHLO, whether 451, 502 or 550, leads
// to a try with HELO first, and only a refused HELO gives error 213.
TEST_F(HostileServerTest, TemporaryAndPermanentRefusalsAtEachStep) {
    // At RCPT the enhanced code decides whom the message blames. "550 5.1.1" and a bare "550" give
    // error 212, the address; "450 4.7.1" and "553 5.7.1" give the policy text; "552 5.2.2" gives
    // the text for another reason. In the STARTTLS row the list ends before MAIL: once encryption
    // is refused, the tool does not go on in the clear.
    check({
        {"the greeting, for now",
         {{"greeting", "421 4.3.2 Service not available, try later\r\n"}},
         1,
         "The mail was not sent: the server refused the session." +
             temporary("421 4.3.2 Service not available, try later"),
         {},
         AtOnce},
        {"the greeting, for good",
         {{"greeting", "554 5.7.1 No SMTP service here\r\n"}},
         1,
         "The mail was not sent: the server refused the session." +
             permanent("554 5.7.1 No SMTP service here"),
         {},
         AtOnce},
        {"EHLO, while HELO is taken",
         {{"ehlo", "502 5.5.2 Error: command not recognized\r\n"}},
         0,
         "Mail Sent Successfully",
         {"EHLO", "HELO", "MAIL", "RCPT", "DATA", "QUIT"},
         AtOnce},
        {"EHLO and HELO, for now",
         {{"ehlo", "451 4.3.0 Try again\r\n"}, {"helo", "451 4.3.0 Try again\r\n"}},
         1,
         "213 - Domain name provided to SMTP is invalid." + temporary("451 4.3.0 Try again"),
         {"EHLO", "HELO"},
         AtOnce},
        {"EHLO and HELO, for good",
         {{"ehlo", "550 5.7.1 Go away\r\n"}, {"helo", "550 5.7.1 Go away\r\n"}},
         1,
         "213 - Domain name provided to SMTP is invalid." + permanent("550 5.7.1 Go away"),
         {"EHLO", "HELO"},
         AtOnce},
        {"the sender, for now (greylisting)",
         {{"mail", "451 4.7.1 Greylisted, try again in 5 minutes\r\n"}},
         1,
         "211 - Originating e-mail address is invalid." +
             temporary("451 4.7.1 Greylisted, try again in 5 minutes"),
         {"EHLO", "MAIL", "QUIT"},
         AtOnce},
        {"the sender, for good",
         {{"mail", "553 5.1.8 Sender address domain does not exist\r\n"}},
         1,
         "211 - Originating e-mail address is invalid." +
             permanent("553 5.1.8 Sender address domain does not exist"),
         {"EHLO", "MAIL", "QUIT"},
         AtOnce},
        {"the recipient, unknown",
         {{"rcpt", "550 5.1.1 <bob@example.org>: User unknown\r\n"}},
         1,
         "212 - Destination e-mail address is invalid." +
             permanent("550 5.1.1 <bob@example.org>: User unknown"),
         {"EHLO", "MAIL", "RCPT", "QUIT"},
         AtOnce},
        {"the recipient, unknown without an enhanced code",
         {{"rcpt", "550 No such user\r\n"}},
         1,
         "212 - Destination e-mail address is invalid." + permanent("550 No such user"),
         {"EHLO", "MAIL", "RCPT", "QUIT"},
         AtOnce},
        {"the recipient step, greylisted: not the address",
         {{"rcpt", "450 4.7.1 <bob@example.org>: Recipient address rejected: Greylisted\r\n"}},
         1,
         "The mail was not sent: the server refused it by its policy, which is not about the "
         "recipient's address (a sender address the login may not use is refused this way)." +
             temporary("450 4.7.1 <bob@example.org>: Recipient address rejected: Greylisted"),
         {"EHLO", "MAIL", "RCPT", "QUIT"},
         AtOnce},
        {"the recipient step, a sender the login may not use",
         {{"rcpt",
           "553 5.7.1 <ann@example.org>: Sender address rejected: not owned by user "
           "ann\r\n"}},
         1,
         "The mail was not sent: the server refused it by its policy, which is not about the "
         "recipient's address (a sender address the login may not use is refused this way)." +
             permanent("553 5.7.1 <ann@example.org>: Sender address rejected: not owned by user "
                       "ann"),
         {"EHLO", "MAIL", "RCPT", "QUIT"},
         AtOnce},
        {"the recipient's mailbox, full",
         {{"rcpt", "552 5.2.2 Mailbox full\r\n"}},
         1,
         "The mail was not sent: the server refused it at the recipient, for a reason other "
         "than the recipient's address." +
             permanent("552 5.2.2 Mailbox full"),
         {"EHLO", "MAIL", "RCPT", "QUIT"},
         AtOnce},
        {"DATA, for now",
         {{"data", "451 4.3.0 Try again later\r\n"}},
         1,
         "214 - Cannot send e-mail data." + temporary("451 4.3.0 Try again later"),
         Whole,
         AtOnce},
        {"DATA, for good",
         {{"data", "554 5.5.1 No valid recipients\r\n"}},
         1,
         "214 - Cannot send e-mail data." + permanent("554 5.5.1 No valid recipients"),
         Whole,
         AtOnce},
        {"the mail, for now",
         {{"body", "452 4.3.1 Insufficient system storage\r\n"}},
         1,
         "214 - Cannot send e-mail data." + temporary("452 4.3.1 Insufficient system storage"),
         Whole,
         AtOnce},
        {"the mail, rejected as spam",
         {{"body", "550 5.7.1 Message rejected as spam\r\n"}},
         1,
         "214 - Cannot send e-mail data." + permanent("550 5.7.1 Message rejected as spam"),
         Whole,
         AtOnce},
        {"STARTTLS, for now",
         {{"ehlo", "250-hostile.test\r\n250 STARTTLS\r\n"},
          {"other", "454 4.7.0 TLS not available due to temporary reason\r\n"}},
         1,
         "The mail was not sent: the server refused to start encryption (STARTTLS), which the "
         "mail setup asks for." +
             temporary("454 4.7.0 TLS not available due to temporary reason"),
         {"EHLO", "STARTTLS"},
         3,
         " 0"},
    });
}

// The login, refused for now and for good. The security is None here, so the tool also warns
// that the password crossed the network unencrypted.
TEST_F(HostileServerTest, LoginRefusals) {
    // Part of the expected message because check() compares the whole error stream, and the
    // warning comes there before the refusal. Its line end separates the two.
    const std::string inClear =
        "The mail setup logs in as \"ann\" with the security None: its password would cross "
        "the network unencrypted, where anyone on the way can read it. Choose STARTTLS or SSL/TLS "
        "if the server offers them.\n";
    // A reply to EHLO in two lines: "250-" announces another line and "250 " ends the reply. The
    // server offers AUTH here, and the "other" entry of each row then refuses it.
    const std::string offersAuth = "250-hostile.test\r\n250 AUTH PLAIN LOGIN\r\n";
    // The security is spelled out, although " 2" is the default, because the login comes after it
    // in Row. No MAIL follows the refused AUTH: the tool does not try to send without the login.
    check({
        {"for now",
         {{"ehlo", offersAuth}, {"other", "454 4.7.0 Temporary authentication failure\r\n"}},
         1,
         inClear + "The mail was not sent: the server refused the login \"ann\"." +
             temporary("454 4.7.0 Temporary authentication failure"),
         {"EHLO", "AUTH"},
         3,
         " 2",
         "ann"},
        {"for good",
         {{"ehlo", offersAuth}, {"other", "535 5.7.8 Authentication credentials invalid\r\n"}},
         1,
         inClear + "The mail was not sent: the server refused the login \"ann\"." +
             permanent("535 5.7.8 Authentication credentials invalid"),
         {"EHLO", "AUTH"},
         3,
         " 2",
         "ann"},
    });
}

// With short limits (3 seconds for the connection, 4 for the whole send): silence ends at the
// limit, and an unanswered QUIT after two seconds. The bounds leave a loaded machine room and
// stay far below the limits of the other tests, which a send that ignored these would take.
TEST_F(HostileServerTest, Silence) {
    // The last two arguments become the limits of 3 and 4 seconds in varnel.ini. What was settled
    // before the silence stands: a mail the server took counts as sent even if QUIT gets no
    // answer, and a refused sender is still reported with its 553 rather than as a time-out. Only
    // silence after the body leaves the outcome open.
    check(
        {
            {"after the greeting: the connection limit",
             {{"ehlo", "@silent"}},
             1,
             "60 - The current connection has timed-out.",
             {"EHLO"},
             10},
            {"after the final point: the mail may have arrived",
             {{"body", "@silent"}},
             1,
             std::string("60 - The current connection has timed-out.") + MayHaveArrived,
             {"EHLO", "MAIL", "RCPT", "DATA"},
             12},
            {"no answer to QUIT once the mail was taken: sent, without waiting for it",
             {{"quit", "@silent"}},
             0,
             "Mail Sent Successfully",
             Whole,
             10},
            {"no answer to QUIT after a refusal",
             {{"mail", "553 5.7.1 Sender rejected\r\n"}, {"quit", "@silent"}},
             1,
             "211 - Originating e-mail address is invalid." +
                 permanent("553 5.7.1 Sender rejected"),
             {"EHLO", "MAIL", "QUIT"},
             10},
        },
        3, 4);
}

// A close gives error 58 and a reset error 54. No list has a QUIT, as there is no connection left
// to say it on. A close after MAIL comes before any of the mail was sent, so that row lacks the
// warning that the one after the final point has.
TEST_F(HostileServerTest, DroppedConnectionsFailAtOnce) {
    // The limits stay at 60 and 120 seconds, so the bound of 6 shows that the tool notices the
    // drop itself and does not wait for a limit to run out.
    check({
        {"closed after the greeting",
         {{"ehlo", "@close"}},
         1,
         "58 - The connection has been shutdown.",
         {"EHLO"},
         AtOnce},
        {"reset after the greeting",
         {{"ehlo", "@reset"}},
         1,
         "54 - The current socket connection has been reset.",
         {"EHLO"},
         AtOnce},
        {"closed after MAIL",
         {{"mail", "@close"}},
         1,
         "58 - The connection has been shutdown.",
         {"EHLO", "MAIL"},
         AtOnce},
        {"closed after the final point: the mail may have arrived",
         {{"body", "@close"}},
         1,
         std::string("58 - The connection has been shutdown.") + MayHaveArrived,
         {"EHLO", "MAIL", "RCPT", "DATA"},
         AtOnce},
    });
}

}  // namespace
