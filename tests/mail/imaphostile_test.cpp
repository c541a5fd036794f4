// Reading the inbox from a raw IMAP server that does what a well-behaved one never does on
// request: refusals at every step, silence, garbage, a mail larger than it said. Each gives its
// message within the time limits, Cancel ends a stalled fetch at once, and nothing is ever
// deleted or moved, nor a password sent where the setup asked for encryption.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "hostileimaptestserver.h"
#include "mail/imapclient.h"
#include "recordingprogress.h"
#include "scratchfolder.h"

namespace varnel {
namespace {

using testing::HostileImapServer;
using testing::RecordingProgress;

using Clock = std::chrono::steady_clock;
using Replies = std::map<std::string, std::string>;

// The blank in it means that LOGIN has to send it quoted, which the test of the exact commands
// relies on. It is also distinctive enough to be looked for in the command lines.
const std::string Password = "very secret";

// Builds a request that suits the running server, with short limits: 5 seconds to connect and 3
// for the session. Tests that must not run into the session limit raise it on the copy they get,
// so a change of the 3 seconds matters chiefly to the silence test, whose bounds are built around
// it.
ImapRequest requestFor(const HostileImapServer& server, MailSecurity security) {
    ImapRequest r;
    r.server = "localhost";
    r.address = "127.0.0.1";
    r.port = server.port();
    r.security = security;
    r.login = "bob";
    r.password = Password;
    r.connectTimeoutSeconds = 5;
    r.sessionTimeoutSeconds = 3;
    return r;
}

// The scripted servers answer a search with a fixed reply whatever is asked, so these values only
// have to be valid. The test of the exact commands builds a search of its own.
ImapSearch searchForAnna() {
    ImapSearch search;
    search.from = "anna@example.org";
    search.subject = "Club game";
    return search;
}

// A server with one mail (UID 5) that matches.
Replies oneMail(const std::string& fetch) {
    // The keys name the steps of the session and the values are the raw replies to them. The size
    // told here is 100 bytes, small enough that the client goes on to ask for the body, so the
    // reply under "fetch" is reached whatever that reply then does.
    return {{"search", "* SEARCH 5\r\n{tag} OK Search done\r\n"},
            {"items", "* 1 FETCH (UID 5 FLAGS () RFC822.SIZE 100)\r\n{tag} OK Fetch done\r\n"},
            {"fetch", fetch}};
}

// No command that deletes, moves or adds a mail, nor one that flags it deleted.
void expectNothingChanged(const HostileImapServer& server) {
    // Splits each command line into its tag and the next two words, and compares them in upper
    // case because IMAP commands ignore case. A short command such as NOOP leaves the third word
    // empty, as the strings are new for each line.
    for (const std::string& line : server.commandLines()) {
        std::istringstream words(line);
        std::string tag;
        std::string verb;
        std::string command;
        words >> tag >> verb >> command;
        std::transform(verb.begin(), verb.end(), verb.begin(), ::toupper);
        std::transform(command.begin(), command.end(), command.begin(), ::toupper);
        // For a UID command the real command is the third word: "a1 UID MOVE 5 x" has the verb UID
        // and the command MOVE. The third word counts only after UID, since elsewhere it is an
        // argument, such as a mailbox name.
        for (const char* forbidden : {"EXPUNGE", "MOVE", "COPY", "DELETE", "APPEND", "RENAME"}) {
            EXPECT_NE(verb, forbidden) << line;
            EXPECT_FALSE(verb == "UID" && command == forbidden) << line;
        }
        std::string upper = line;
        std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
        // Catches a STORE that sets the flag, whatever its form. The backslash matters: the
        // client's own search contains UNDELETED, which must not count.
        EXPECT_EQ(upper.find("\\DELETED"), std::string::npos) << line;
    }
}

// Each row scripts one refusal, at a step from the greeting to the fetch, and expects the whole
// message, an error number, an empty result and no change to the mailbox. The steps a row does not
// script are left to the test server's own replies.
TEST(HostileImap, RefusalsAreToldAtOnce) {
    struct Row {
        const char* name;
        Replies replies;
        MailSecurity security;
        // May hold the word PORT in place of the server's port, which is known only once the
        // server runs.
        std::string message;
        // Whether the login went to the server.
        bool loggedIn;
    };
    // The rows follow the order of a session. In the STARTTLS rows and the LOGINDISABLED row the
    // client must stop before LOGIN, so the password never leaves it. The row for a closed
    // connection expects the bare numbered text, without the sentence that opens the others. The
    // last two rows differ in the reply but share a message: "UID five" is no number, so it counts
    // as a missing UID.
    const Row rows[] = {
        {"STARTTLS not offered",
         {},
         MailSecurity::StartTls,
         "The inbox could not be read: the server does not offer encryption (STARTTLS), and the "
         "mail setup asks for it.",
         false},
        {"STARTTLS refused",
         {{"capability", "* CAPABILITY IMAP4rev1 STARTTLS\r\n{tag} OK done\r\n"},
          {"starttls", "{tag} NO [UNAVAILABLE] TLS is broken today\r\n"}},
         MailSecurity::StartTls,
         "The inbox could not be read: the server refused to start encryption (STARTTLS), which "
         "the mail setup asks for. The server's reply: NO [UNAVAILABLE] TLS is broken today",
         false},
        {"a greeting of another protocol",
         {{"greeting", "220 mail.example.org ESMTP\r\n"}},
         MailSecurity::None,
         "The inbox could not be read: the server at port PORT does not answer as an IMAP server "
         "does. It greeted with: 220 mail.example.org ESMTP",
         false},
        {"a greeting that refuses",
         {{"greeting", "* BYE Too many connections\r\n@close"}},
         MailSecurity::None,
         "The inbox could not be read: the server ended the session. The server's reply: * BYE "
         "Too many connections",
         false},
        {"the login refused",
         {{"login", "{tag} NO [AUTHENTICATIONFAILED] Wrong password\r\n"}},
         MailSecurity::None,
         "The inbox could not be read: the server refused the login \"bob\". The server's reply: "
         "NO [AUTHENTICATIONFAILED] Wrong password",
         true},
        {"logins disabled without encryption",
         {{"capability", "* CAPABILITY IMAP4rev1 LOGINDISABLED\r\n{tag} OK done\r\n"}},
         MailSecurity::None,
         "The inbox could not be read: the server does not let the login \"bob\" be used over "
         "this connection (it says LOGINDISABLED), as a server does that asks for encryption "
         "first: choose STARTTLS or SSL/TLS as the incoming security in Mail Setup.",
         false},
        {"no INBOX",
         {{"select", "{tag} NO [NONEXISTENT] Mailbox doesn't exist: INBOX\r\n"}},
         MailSecurity::None,
         "The inbox could not be read: the server has no mailbox INBOX for the login \"bob\", or "
         "does not let it be opened. The server's reply: NO [NONEXISTENT] Mailbox doesn't exist: "
         "INBOX",
         true},
        {"the search refused",
         {{"search", "{tag} NO [SERVERBUG] Internal error occurred\r\n"}},
         MailSecurity::None,
         "The inbox could not be read: the server refused to search the inbox. The server's "
         "reply: NO [SERVERBUG] Internal error occurred",
         true},
        {"no UIDVALIDITY",
         {{"select", "* 3 EXISTS\r\n{tag} OK [READ-WRITE] Done\r\n"}},
         MailSecurity::None,
         "The inbox could not be read: the server did not name the UIDVALIDITY of INBOX, without "
         "which its mails cannot be told apart from one session to the next.",
         true},
        {"the connection closed after the login",
         {{"select", "@close"}},
         MailSecurity::None,
         "58 - The connection has been shutdown.",
         true},
        {"the mail refused", oneMail("{tag} NO [SERVERBUG] Cannot read the message\r\n"),
         MailSecurity::None,
         "The inbox could not be read: the server could not give the mail. The server's reply: "
         "NO [SERVERBUG] Cannot read the message",
         true},
        {"a FETCH of sizes without UIDs",
         {{"search", "* SEARCH 5\r\n{tag} OK Search done\r\n"},
          {"items", "* 1 FETCH (FLAGS () RFC822.SIZE 100)\r\n{tag} OK Fetch done\r\n"}},
         MailSecurity::None,
         "The inbox could not be read: the server's answer about the mails' sizes and flags "
         "could not be read (a FETCH response without the mail's UID).",
         true},
        {"a FETCH of sizes that does not read",
         {{"search", "* SEARCH 5\r\n{tag} OK Search done\r\n"},
          {"items", "* 1 FETCH (UID five FLAGS ()\r\n{tag} OK Fetch done\r\n"}},
         MailSecurity::None,
         "The inbox could not be read: the server's answer about the mails' sizes and flags "
         "could not be read (a FETCH response without the mail's UID).",
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testing::ScratchFolder folder;
        HostileImapServer server(row.replies, folder.path());
        RecordingProgress progress;
        // Limits far longer than a refusal takes, so that the bound tells it from a time-out
        // with room for a loaded machine.
        ImapRequest request = requestFor(server, row.security);
        request.connectTimeoutSeconds = 60;
        request.sessionTimeoutSeconds = 60;
        // Taken after the server has been started, so its start does not count towards the bound
        // on the reading.
        const auto started = Clock::now();
        const InboxReading reading = readInbox(request, searchForAnna(), progress);
        std::string expected = row.message;
        // Replaces the four letters of the placeholder by the digits of the port. Rows without it
        // keep their message as it is.
        if (const std::size_t at = expected.find("PORT"); at != std::string::npos) {
            expected.replace(at, 4, std::to_string(server.port()));
        }
        EXPECT_EQ(reading.result.message, expected);
        EXPECT_NE(reading.result.errorNumber, 0);
        // Holds also for the rows whose search did answer with UID 5: a reading that fails later
        // hands out no partial list.
        EXPECT_TRUE(reading.found.empty());
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(10));
        const std::vector<std::string> verbs = server.verbs();
        const bool loggedIn = std::find(verbs.begin(), verbs.end(), "LOGIN") != verbs.end();
        EXPECT_EQ(loggedIn, row.loggedIn);
        // Whole lines are searched, not only those of LOGIN, so the password is noticed in any
        // command that carries it as plain text.
        for (const std::string& line : server.commandLines()) {
            // The password goes only where the login is meant to go.
            if (line.find(Password) != std::string::npos) {
                EXPECT_TRUE(row.loggedIn && row.security == MailSecurity::None) << line;
            }
        }
        expectNothingChanged(server);
    }
}

// Each row lets the server fall silent at another step. requestFor's session limit of 3 seconds is
// left as it is, because that limit is what the test measures.
TEST(HostileImap, SilenceEndsAtTheTimeLimit) {
    struct Row {
        const char* name;
        Replies replies;
        std::string message;
    };
    // The number that opens the text is the error number checked below.
    const std::string timedOut = "60 - The current connection has timed-out.";
    // Only silence before the greeting earns the hint about SSL/TLS, since a server that has
    // greeted in plain text does not expect encryption from its first byte. In the last row {100}
    // announces 100 bytes, but "From: x" and its line break are only 9, so the client is left
    // waiting for the other 91.
    const Row rows[] = {
        {"no greeting",
         {{"greeting", "@silent"}},
         timedOut +
             " The server said nothing after the connection, as a server does that expects "
             "encryption from its first byte (SSL/TLS, often on port 993): if this is such a "
             "port, choose SSL/TLS as the incoming security in Mail Setup."},
        {"no answer to the login", {{"login", "@silent"}}, timedOut},
        {"no answer to the search", {{"search", "@silent"}}, timedOut},
        {"a mail that stops half way",
         oneMail("* 1 FETCH (UID 5 BODY[] {100}\r\nFrom: x\r\n@silent"), timedOut},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testing::ScratchFolder folder;
        HostileImapServer server(row.replies, folder.path());
        RecordingProgress progress;
        const auto started = Clock::now();
        const InboxReading reading =
            readInbox(requestFor(server, MailSecurity::None), searchForAnna(), progress);
        const auto took = Clock::now() - started;
        EXPECT_EQ(reading.result.message, row.message);
        EXPECT_EQ(reading.result.errorNumber, 60);
        // The limit of 3 seconds ended it: not before, and long before the 60 seconds of the
        // other limits, with room for a loaded machine.
        EXPECT_GE(took, std::chrono::milliseconds(2800));
        EXPECT_LT(took, std::chrono::seconds(15));
    }
}

// The server announces a body of 100 bytes, sends one header line and stalls. Cancel is pressed
// only while the client is already waiting for the rest, which is the case where a client that
// looks at Cancel just between replies would hang.
TEST(HostileImap, CancelEndsAStalledFetchAtOnce) {
    testing::ScratchFolder folder;
    HostileImapServer server(
        oneMail("* 1 FETCH (UID 5 BODY[] {100}\r\nFrom: anna@example.org\r\n@silent"),
        folder.path());
    RecordingProgress progress;
    std::atomic<bool> pressed{false};
    Clock::time_point pressedAt{};
    // The default value, the clock's epoch, means that the fetching step has not been seen yet.
    Clock::time_point fetchingSince{};
    // Asked again and again while readInbox runs. The first call that sees "fetching" as the
    // latest step only notes the time, and a call more than 300 ms later presses Cancel. With
    // calls at 0, 250 and 310 ms after that step is first seen, the third one presses. From then
    // on the answer stays true.
    progress.cancelWhen = [&] {
        const std::vector<std::string> steps = progress.steps();
        // The list is empty until the first step is reported, and back() on an empty vector is
        // undefined, so the check for empty has to come first.
        if (!pressed && !steps.empty() && steps.back() == "fetching") {
            if (fetchingSince == Clock::time_point{}) {
                fetchingSince = Clock::now();
            } else if (Clock::now() - fetchingSince > std::chrono::milliseconds(300)) {
                pressed = true;
                pressedAt = Clock::now();
            }
        }
        return pressed.load();
    };
    ImapRequest r = requestFor(server, MailSecurity::None);
    // Raised from 3 seconds so that the time limit cannot end the fetch before Cancel does.
    r.sessionTimeoutSeconds = 60;
    const InboxReading reading = readInbox(r, searchForAnna(), progress);
    // Has to stop the test here: without a press, pressedAt is still the epoch and the time
    // measured from it would mean nothing.
    ASSERT_TRUE(pressed);
    // At once: long before the limit of 60 seconds, with room for a loaded machine.
    EXPECT_LT(Clock::now() - pressedAt, std::chrono::seconds(10));
    EXPECT_TRUE(reading.result.cancelled);
    EXPECT_EQ(reading.result.message, "Fetching was cancelled. Nothing was changed.");
    // The part of the mail that had already come is dropped, not handed out as a mail.
    EXPECT_TRUE(reading.mails.empty());
    expectNothingChanged(server);
}

// A mail that is too large is skipped and counted, whether its size is told beforehand or shows
// only when the bytes come. The reading itself still succeeds.
TEST(HostileImap, MailsLargerThanAMailMayBeAreNotRead) {
    // 10 * 1024 * 1024 + 1 is 10485761, the same number the first row has the server tell as the
    // size.
    const std::string huge(10 * 1024 * 1024 + 1, 'x');
    struct Row {
        const char* name;
        Replies replies;
        bool fetched;  // whether the body was asked for at all
    };
    // In the second row oneMail() tells a size of 100 and the server then sends 10485761 bytes, so
    // trusting the told size is not enough: the client has to hold to its limit during the fetch
    // too.
    const Row rows[] = {
        {"by the size the server tells",
         {{"search", "* SEARCH 5\r\n{tag} OK done\r\n"},
          {"items", "* 1 FETCH (UID 5 FLAGS () RFC822.SIZE 10485761)\r\n{tag} OK done\r\n"}},
         false},
        {"by the bytes that come",
         oneMail("* 1 FETCH (UID 5 BODY[] {" + std::to_string(huge.size()) + "}\r\n" + huge +
                 ")\r\n{tag} OK done\r\n"),
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testing::ScratchFolder folder;
        HostileImapServer server(row.replies, folder.path());
        RecordingProgress progress;
        ImapRequest r = requestFor(server, MailSecurity::None);
        // Leaves time for the second row's 10 MiB to be sent, for which 3 seconds could be too
        // short on a loaded machine.
        r.sessionTimeoutSeconds = 30;
        const InboxReading reading = readInbox(r, searchForAnna(), progress);
        EXPECT_EQ(reading.result.errorNumber, 0) << reading.result.message;
        // The mail still counts as found. It is missing only from the mails and appears in
        // tooLarge instead, so the caller can tell the user about it.
        EXPECT_EQ(reading.found, std::vector<std::uint32_t>{5});
        EXPECT_TRUE(reading.mails.empty());
        EXPECT_EQ(reading.tooLarge, 1u);
        bool askedForBody = false;
        for (const std::string& line : server.commandLines()) {
            askedForBody = askedForBody || line.find("BODY[]") != std::string::npos;
        }
        // When the told size is already too large, the body must not be requested at all.
        EXPECT_EQ(askedForBody, row.fetched);
    }
}

// Pins the whole dialogue of a successful reading, so a command added, dropped or moved in the
// client shows up here.
TEST(HostileImap, TheSearchIsWhatTheSetupAsksForAndNothingMore) {
    testing::ScratchFolder folder;
    // {5} is the length of "Hello", and the bracket after it closes the FETCH list. The size told
    // before was 100, so a body shorter than told is accepted.
    HostileImapServer server(oneMail("* 1 FETCH (UID 5 BODY[] {5}\r\nHello)\r\n{tag} OK done\r\n"),
                             folder.path());
    RecordingProgress progress;
    ImapSearch search;
    search.from = "anna@example.org";
    // Quotes and a backslash are escaped; the part after the dash is the longest in ASCII; a
    // percent sign reaches the server as it is.
    search.subject = "Partie \xE2\x80\x93 \"100%\" \\ gegen";
    const InboxReading reading =
        readInbox(requestFor(server, MailSecurity::None), search, progress);
    ASSERT_EQ(reading.result.errorNumber, 0) << reading.result.message;
    ASSERT_EQ(reading.mails.size(), 1u);
    EXPECT_EQ(reading.mails[0].bytes, "Hello");
    // This test scripts no reply to SELECT, so 77 is the value the test server gives by itself.
    EXPECT_EQ(reading.uidValidity, 77u);
    std::vector<std::string> commands;
    for (const std::string& line : server.commandLines()) {
        // Cuts off the tag, which the client chooses: "a1 NOOP" becomes "NOOP". The line break
        // stays and is compared too.
        commands.push_back(line.substr(line.find(' ') + 1));
    }
    // The dash splits the subject into "Partie" and the 14 characters from the first quote to
    // "gegen". The longer part is sent, with a backslash before each quote and before the
    // backslash. The search runs under SELECT, but EXAMINE opens the inbox read-only before the
    // fetch: in a mailbox opened by SELECT, BODY[] would set the seen flag. The login is sent bare
    // and the password quoted because of its blank.
    const std::vector<std::string> expected = {
        "CAPABILITY\r\n",
        "LOGIN bob \"very secret\"\r\n",
        "SELECT INBOX\r\n",
        "UID SEARCH UID 1:* UNDELETED FROM \"anna@example.org\" SUBJECT \"\\\"100%\\\" \\\\ "
        "gegen\"\r\n",
        "EXAMINE INBOX\r\n",
        "UID FETCH 5 (UID FLAGS RFC822.SIZE)\r\n",
        "UID FETCH 5 BODY[]\r\n",
        "NOOP\r\n",
        "LOGOUT\r\n",
    };
    EXPECT_EQ(commands, expected);
}

}  // namespace
}  // namespace varnel
