// Reading the inbox against a real IMAP server: Debian's Dovecot, fed by Debian's Postfix,
// started by the test in its own scratch folder. The mails are found, fetched byte for byte and
// left as they were; the applied one is flagged seen; every refusal such a server makes is told.
//
// Postfix's master runs only as root. As root (CI, tools/test as root) these tests run; not as
// root they are skipped with that reason, except where CI is set, where that is a failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "mail/imapclient.h"
#include "postfixtestserver.h"
#include "recordingprogress.h"
#include "scratchfolder.h"

namespace varnel {
namespace {

using testing::MailUser;
using testing::PostfixOptions;
using testing::PostfixTestServer;
using testing::RecordingProgress;
using testing::TestCertificate;

using Clock = std::chrono::steady_clock;

// Bob owns the inbox that is read. Anna and Carl only send to him, Carl as the sender a search for
// Anna must leave out. Blanks and an apostrophe in the passwords put the quoting to the test.
const MailUser Anna{"anna", "s3cret pass", "anna@example.org"};
const MailUser Bob{"bob", "b0b's pass", "bob@example.net"};
const MailUser Carl{"carl", "carl pass", "carl@example.com"};

// Builds a whole mail with CRLF line ends, as SMTP and IMAP carry it, so that the fetched bytes
// can be compared with it directly. The Message-ID is a hash of subject, date and body: mails that
// differ in one of these get different ids in practice, while the sender does not enter into it.
std::string message(const MailUser& from, const std::string& subject, const std::string& date,
                    const std::string& body) {
    return "From: " + from.address + "\r\nTo: bob@example.net\r\nSubject: " + subject +
           "\r\nDate: " + date + "\r\nMessage-ID: <" +
           std::to_string(std::hash<std::string>()(subject + date + body)) +
           "@example.org>\r\n\r\n" + body;
}

// Runs the real servers for one test. A test calls REQUIRE_IMAP() first, so that it can be skipped
// before anything starts, and then start(). The other helpers read m_server and m_certificate,
// which are empty until then.
class ImapInteropTest : public ::testing::Test {
  protected:
    void start() {
        // The certificate comes first, since the server is built with it.
        m_certificate.emplace(m_folder.path());
        PostfixOptions options;
        options.mailboxes = {"bob@example.net"};
        options.users = {Bob, Carl};
        m_server.emplace(options, *m_certificate, m_folder.path());
    }

    // Gives a request that works: the port and the security are chosen together, and caFile names
    // the test's own self-signed certificate as trusted. Tests of refusals take this request and
    // spoil one field of it.
    ImapRequest request(bool implicitTls = false) const {
        ImapRequest r;
        r.server = "localhost";
        r.address = "127.0.0.1";
        r.port = implicitTls ? m_server->imapsPort() : m_server->imapPort();
        r.security = implicitTls ? MailSecurity::SslTls : MailSecurity::StartTls;
        r.login = Bob.login;
        r.password = Bob.password;
        r.caFile = m_certificate->certFile;
        r.connectTimeoutSeconds = 10;
        r.sessionTimeoutSeconds = 30;
        return r;
    }

    // Delivers the mails to Bob and waits until all of them are in his Maildir.
    void deliver(const std::vector<std::pair<MailUser, std::string>>& mails) {
        // Counted beforehand, so that deliver() also works on an inbox that already holds mails.
        const std::size_t before = m_server->mailCount();
        for (const auto& [from, text] : mails) {
            const auto refused = m_server->submit(from, Bob.address, text, *m_certificate);
            // A failed ASSERT here leaves only deliver(), not the test that called it. The tests
            // therefore check the number of mails found before they index into them.
            ASSERT_FALSE(refused) << *refused;
        }
        // Postfix accepts a mail into its queue and delivers it afterwards, so an accepted mail
        // need not be in the Maildir yet. The loop looks every 50 ms for up to 20 seconds.
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (m_server->mailCount() < before + mails.size() && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Fails both when the deadline passed with mails missing and when more arrived than were
        // sent.
        ASSERT_EQ(m_server->mailCount(), before + mails.size());
    }

    // The names of the files of Bob's Maildir that carry the seen flag.
    std::size_t seenCount() const {
        std::size_t seen = 0;
        // With an error code a folder that cannot be opened reads as empty instead of throwing.
        std::error_code ec;
        for (const char* part : {"new", "cur"}) {
            for (const auto& entry :
                 std::filesystem::directory_iterator(m_server->maildir() / part, ec)) {
                const std::string name = entry.path().filename().string();
                // A Maildir file name carries its flags after ":2,", so "17.M1.host,S=512:2,FS" is
                // seen and "17.M1.host,S=512:2," is not. The search for S starts at that mark,
                // because the name before it may hold an S of its own.
                const std::size_t info = name.find(":2,");
                seen += info != std::string::npos && name.find('S', info) != std::string::npos;
            }
        }
        return seen;
    }

    // Members are destroyed in reverse order, so the server goes first and the folder it works in
    // goes last.
    testing::ScratchFolder m_folder;
    std::optional<TestCertificate> m_certificate;
    std::optional<PostfixTestServer> m_server;
};

// Of four mails two match. Carl's has the right subject but another sender, and "Another game" has
// the right sender but another subject. "Re: Club game" matches the search for "club game" because
// IMAP looks for a part of the subject and ignores case.
TEST_F(ImapInteropTest, FindsTheMailsOfOneSenderAboutOneGameAndLeavesThemAsTheyWere) {
    REQUIRE_IMAP();
    start();
    const std::string first =
        message(Anna, "Club game", "Mon, 1 Jan 2024 10:00:00 +0000", "Your move.\r\n");
    const std::string second =
        message(Anna, "Re: Club game", "Tue, 2 Jan 2024 10:00:00 +0000", "Mine now.\r\n");
    deliver({{Anna, first},
             {Carl, message(Carl, "Club game", "Tue, 2 Jan 2024 11:00:00 +0000", "Not me.\r\n")},
             {Anna, message(Anna, "Another game", "Tue, 2 Jan 2024 12:00:00 +0000", "No.\r\n")},
             {Anna, second}});
    const std::size_t mails = m_server->mailCount();

    // Both kinds of encryption read the same inbox in turn, so the second pass also shows that the
    // first one left the mails in a state in which they are found again.
    for (const bool implicitTls : {false, true}) {
        SCOPED_TRACE(implicitTls ? "SSL/TLS" : "STARTTLS");
        RecordingProgress progress;
        ImapSearch search;
        search.from = Anna.address;
        search.subject = "club game";
        const InboxReading reading = readInbox(request(implicitTls), search, progress);
        ASSERT_EQ(reading.result.errorNumber, 0) << reading.result.message;
        EXPECT_NE(reading.uidValidity, 0u);
        ASSERT_EQ(reading.found.size(), 2u);
        // UIDs grow with each arrival, so a falling order means the newest comes first.
        EXPECT_GT(reading.found[0], reading.found[1]);
        ASSERT_EQ(reading.mails.size(), 2u);
        // The newest arrival first, each whole, after the fields the servers put in front.
        EXPECT_EQ(reading.mails[0].uid, reading.found[0]);
        EXPECT_TRUE(reading.mails[0].bytes.ends_with(second)) << reading.mails[0].bytes;
        EXPECT_TRUE(reading.mails[1].bytes.ends_with(first)) << reading.mails[1].bytes;
        EXPECT_EQ(progress.steps(),
                  (std::vector<std::string>{"connecting", "checking", "fetching"}));
        // Nothing deleted, moved or flagged.
        EXPECT_EQ(m_server->mailCount(), mails);
        EXPECT_EQ(seenCount(), 0u);
    }
}

// Handled mails drop out of the result altogether. Known ones are still reported as found, but
// their bodies are not fetched again.
TEST_F(ImapInteropTest, HandledMailsAreNotFoundAndKnownOnesNotFetchedAgain) {
    REQUIRE_IMAP();
    start();
    deliver({{Anna, message(Anna, "Club game", "Mon, 1 Jan 2024 10:00:00 +0000", "1\r\n")},
             {Anna, message(Anna, "Club game", "Mon, 1 Jan 2024 11:00:00 +0000", "2\r\n")},
             {Anna, message(Anna, "Club game", "Mon, 1 Jan 2024 12:00:00 +0000", "3\r\n")}});
    RecordingProgress progress;
    ImapSearch search;
    search.from = Anna.address;
    search.subject = "Club game";
    // A reading that knows of no earlier mails gives the UIDs and the UIDVALIDITY from which the
    // rows below are built.
    const InboxReading all = readInbox(request(), search, progress);
    ASSERT_EQ(all.result.errorNumber, 0) << all.result.message;
    ASSERT_EQ(all.found.size(), 3u);

    struct Row {
        const char* name;
        // The handled and known UIDs count only if this equals the UIDVALIDITY the server gives
        // now.
        std::uint32_t uidValidity;
        std::vector<std::uint32_t> handled;
        std::vector<std::uint32_t> known;
        std::vector<std::uint32_t> found;
        std::vector<std::uint32_t> fetched;
    };
    const std::uint32_t v = all.uidValidity;
    const std::vector<std::uint32_t> u = all.found;
    // With the UIDs 3, 2 and 1 in u: if 3 is handled, 2 and 1 are found and fetched. If 2 is
    // known, all three are found but only 3 and 1 are fetched. With v + 1 the lists belong to
    // another numbering and are ignored, so everything is found and fetched, although each UID is
    // both handled and known.
    const Row rows[] = {
        {"the newest handled", v, {u[0]}, {}, {u[1], u[2]}, {u[1], u[2]}},
        {"one known", v, {}, {u[1]}, u, {u[0], u[2]}},
        {"all handled", v, u, {}, {}, {}},
        {"handled in an inbox renumbered since", v + 1, u, u, u, u},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ImapSearch s = search;
        s.uidValidity = row.uidValidity;
        s.handled = row.handled;
        s.known = row.known;
        const InboxReading reading = readInbox(request(), s, progress);
        ASSERT_EQ(reading.result.errorNumber, 0) << reading.result.message;
        EXPECT_EQ(reading.found, row.found);
        std::vector<std::uint32_t> fetched;
        for (const InboxMail& mail : reading.mails) {
            fetched.push_back(mail.uid);
        }
        EXPECT_EQ(fetched, row.fetched);
    }
    // With three matches and room for two, the oldest is the one left out.
    search.maxMails = 2;
    const InboxReading newest = readInbox(request(), search, progress);
    EXPECT_EQ(newest.found, (std::vector<std::uint32_t>{u[0], u[1]}));
    // Bodies were fetched in several of the readings above, and still none of the mails became
    // seen.
    EXPECT_EQ(seenCount(), 0u);
}

TEST_F(ImapInteropTest, MarksTheAppliedMailSeenAndNothingElse) {
    REQUIRE_IMAP();
    start();
    deliver({{Anna, message(Anna, "Club game", "Mon, 1 Jan 2024 10:00:00 +0000", "1\r\n")},
             {Anna, message(Anna, "Club game", "Mon, 1 Jan 2024 11:00:00 +0000", "2\r\n")}});
    RecordingProgress progress;
    ImapSearch search;
    search.from = Anna.address;
    const InboxReading reading = readInbox(request(), search, progress);
    ASSERT_EQ(reading.found.size(), 2u);

    RecordingProgress marking;
    // After a renumbering the same UID may belong to another mail, so a UIDVALIDITY that does not
    // match must end in a refusal and not in a flag on whatever mail has that number now.
    const MailResult stale =
        markMailSeen(request(), reading.uidValidity + 1, reading.found[0], marking);
    EXPECT_EQ(stale.message,
              "The mail could not be marked as read: the inbox was renumbered since the mail was "
              "fetched (its UIDVALIDITY changed), so the mail could not be found in it again.");
    EXPECT_EQ(seenCount(), 0u);

    // Goes over SSL/TLS, while the refused call went over STARTTLS, so marking is tried on both
    // ports.
    const MailResult marked =
        markMailSeen(request(true), reading.uidValidity, reading.found[0], marking);
    EXPECT_EQ(marked.errorNumber, 0) << marked.message;
    EXPECT_EQ(seenCount(), 1u);
    EXPECT_EQ(m_server->mailCount(), 2u);
    const std::vector<std::string> steps = marking.steps();
    // The same recorder served the refused call before, so only the last two steps are compared.
    EXPECT_EQ(std::vector<std::string>(steps.end() - 2, steps.end()),
              (std::vector<std::string>{"connecting", "marking"}));
    // The one marked is no longer unseen; the other still is.
    search.subject.clear();
    // The search is not limited to unseen mails, so the marked one is still found. Only the list
    // of handled mails takes a mail out of the result.
    EXPECT_EQ(readInbox(request(), search, progress).found.size(), 2u);
    EXPECT_EQ(seenCount(), 1u);
}

// Each row spoils one field of a request that works, so the message can come only from that
// change. All of them fail before the search, which is why an empty ImapSearch will do.
TEST_F(ImapInteropTest, RefusalsAreToldWithTheServersReply) {
    REQUIRE_IMAP();
    start();
    struct Row {
        const char* name;
        std::function<void(ImapRequest&)> change;
        std::string message;
        // For a message that goes on with the TLS library's own words, which may differ from one
        // system to another. Only its fixed beginning is compared.
        bool startsWith;
    };
    const Row rows[] = {
        {"a wrong password", [](ImapRequest& r) { r.password = "wrong"; },
         "The inbox could not be read: the server refused the login \"bob\". The server's "
         "reply: NO [AUTHENTICATIONFAILED] Authentication failed.",
         false},
        {"a certificate the system does not trust", [](ImapRequest& r) { r.caFile.clear(); },
         "The inbox could not be read: the server's certificate is not trusted: it could not be "
         "verified (SSL certificate problem: self-signed certificate).",
         false},
        {"SSL/TLS on the port of STARTTLS",
         [](ImapRequest& r) { r.security = MailSecurity::SslTls; },
         "The inbox could not be read: no encrypted connection could be set up with the server "
         "(",
         true},
        {"a file of trusted certificates that is not there",
         [](ImapRequest& r) { r.caFile = "/nonexistent/ca.pem"; },
         "The inbox could not be read: the file of trusted certificates \"/nonexistent/ca.pem\" "
         "could not be read.",
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ImapRequest r = request();
        row.change(r);
        RecordingProgress progress;
        const InboxReading reading = readInbox(r, ImapSearch{}, progress);
        if (row.startsWith) {
            EXPECT_TRUE(reading.result.message.starts_with(row.message)) << reading.result.message;
        } else {
            EXPECT_EQ(reading.result.message, row.message);
        }
        EXPECT_NE(reading.result.errorNumber, 0);
        EXPECT_FALSE(reading.result.cancelled);
        // A message may be shown or copied elsewhere, so neither the right password nor the one
        // this row used may appear in it.
        EXPECT_EQ(reading.result.message.find(Bob.password), std::string::npos);
        EXPECT_EQ(reading.result.message.find(r.password), std::string::npos);
    }
    // The hint for a server that answers without encryption on a port of SSL/TLS.
    ImapRequest plain = request();
    // The same mismatch as in the third row, but that row compares only the beginning of the
    // message and the hint stands further on.
    plain.security = MailSecurity::SslTls;
    RecordingProgress progress;
    EXPECT_NE(readInbox(plain, ImapSearch{}, progress)
                  .result.message.find("choose STARTTLS as the incoming security"),
              std::string::npos);
}

// Both sides wait for each other: the server for the client's first TLS bytes, the client for a
// plain greeting. Nothing fails by itself, so only the time limit ends the session.
TEST_F(ImapInteropTest, APortOfSslTlsWithSTARTTLSTimesOutWithAHint) {
    REQUIRE_IMAP();
    start();
    ImapRequest r = request(true);
    r.security = MailSecurity::StartTls;
    // Lowered from the fixture's 30 seconds to keep the test short, since the whole limit has to
    // pass.
    r.sessionTimeoutSeconds = 3;
    RecordingProgress progress;
    const auto started = Clock::now();
    const InboxReading reading = readInbox(r, ImapSearch{}, progress);
    const auto took = Clock::now() - started;
    EXPECT_EQ(reading.result.errorNumber, 60);
    EXPECT_EQ(reading.result.message,
              "60 - The current connection has timed-out. The server said nothing after the "
              "connection, as a server does that expects encryption from its first byte "
              "(SSL/TLS, often on port 993): if this is such a port, choose SSL/TLS as the "
              "incoming security in Mail Setup.");
    // The lower bound shows that the limit was waited for. The upper one lies below the 30 seconds
    // that would apply if the changed limit were ignored.
    EXPECT_GE(took, std::chrono::milliseconds(2500));
    EXPECT_LT(took, std::chrono::seconds(15));
}

}  // namespace
}  // namespace varnel
