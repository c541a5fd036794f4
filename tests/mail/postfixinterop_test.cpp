// SendInternetMail against a real submission server: Debian's Postfix with Dovecot for the
// login and the delivery, started by the test in its own scratch folder. What arrives in the
// Maildir is read back byte for byte, and every refusal such a server makes is told as it
// should be, with the session ending in QUIT.
//
// Postfix's master runs only as root. As root (CI, tools/test as root) these tests run; not as
// root they are skipped with that reason, except where CI is set, where that is a failure: a CI
// run never passes without them.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "mail/mailaddress.h"
#include "mail/mailmessage.h"
#include "mail/sendinternetmail.h"
#include "postfixtestserver.h"
#include "scratchfolder.h"
#include "servernamed.h"

namespace varnel {
namespace {

using testing::PostfixOptions;
using testing::PostfixTestServer;
using testing::RecordingSmtpUi;
using testing::TestCertificate;

using Clock = std::chrono::steady_clock;

class PostfixInteropTest : public ::testing::Test {
  protected:
    MailAccount account(int port, MailSecurity security) const {
        MailAccount a;
        a.UserName = "Anna Lund";
        a.UserAddress = "anna@example.org";
        a.Server = "localhost";
        a.Domain = "player.example.org";
        a.Port = PortNumber(std::to_string(port));
        a.Security = security;
        a.Login = "anna";
        a.CAFile = m_certificate->certFile;
        a.ConnectTimeout = SecondsNumber("30");
        a.SendTimeout = SecondsNumber("60");
        return a;
    }

    void start(const PostfixOptions& options = {}) {
        // The order matters: the server is built from the certificate, and both use the scratch
        // folder.
        m_certificate.emplace(m_folder.path());
        m_server.emplace(options, *m_certificate, m_folder.path());
    }

    // Members are destroyed in reverse order, so the server goes first, while its certificate and
    // the folder it works in still exist. Keep the folder declared first.
    testing::ScratchFolder m_folder;
    std::optional<TestCertificate> m_certificate;
    std::optional<PostfixTestServer> m_server;
};

// The value of a header field of one line.
std::string headerValue(const std::string& message, const std::string& name) {
    const std::string start = "\r\n" + name + ": ";
    // A line break is put in front of the message so that a field on its very first line is found
    // too, while a name in the middle of a line is not.
    const std::size_t at = ("\r\n" + message).find(start);
    if (at == std::string::npos) {
        return std::string();
    }
    // The 2 takes back the break added for the search. In "Date: X" the match is at 0 and start
    // has 8 characters, so the value begins at 0 + 8 - 2 = 6, the X.
    const std::size_t value = at + start.size() - 2;
    // The value ends at the next line break, so of a folded field the first line alone would be
    // returned. Without a break the rest of the message is taken.
    return message.substr(value, message.find("\r\n", value) - value);
}

TEST_F(PostfixInteropTest, DeliversTheMailByteForByte) {
    REQUIRE_POSTFIX();
    PostfixOptions options;
    // The second mailbox is known to the server by the ASCII form of its domain. The last row
    // writes that domain in UTF-8, so its mail arrives only if the program converts the name
    // before it sends.
    options.mailboxes = {"bob@example.net", "bob@xn--mller-kva.example"};
    start(options);
    // Plain ASCII with a tab, leading blanks and runs of blanks, so that any change to white space
    // on the way would show in the comparison.
    const std::string board =
        "Your move.\r\n\r\n 1. e2-e4, \te7-e5\r\n\r\n"
        "     a b c d e f g h\r\n"
        "   +-----------------+\r\n"
        " 8 | r n b q k b n r | 8\r\n"
        " 7 | p p p p = p p p | 7\r\n"
        " 6 | - = - = - = - = | 6\r\n"
        " 5 | = - = - p - = - | 5\r\n";
    struct Row {
        const char* name;
        bool implicitTls;
        std::string recipient;
        std::string subject;
        std::string body;
    };
    // The second row brings together what is easily altered on the way: text outside ASCII, a
    // subject long enough to be folded, and a body line that starts with "From ", before which
    // some mail software puts a ">".
    const Row rows[] = {
        {"STARTTLS and a login, the board as 7bit", false, "bob@example.net", "Club game", board},
        {"TLS from the first byte, UTF-8 and a From line", true, "bob@example.net",
         "Partie \xE2\x80\x93 \xC3\x85sa gegen Bob, die lange Zeile des Betreffs, die gefaltet "
         "werden muss",
         "L\xC3\xA4ufer nach c4.\r\nFrom here on it is your move.\r\n"},
        {"a recipient at an international domain", false,
         "bob@m\xC3\xBC"
         "ller.example",
         "Game", "x\r\n"},
    };
    // The rows share one server and its Maildir is not emptied between them, so the count of mails
    // expected grows by one with each row.
    std::size_t count = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Port and security have to match: one port speaks TLS from the first byte, the other
        // starts in plain text and changes over by STARTTLS.
        const MailAccount a = row.implicitTls
                                  ? account(m_server->smtpsPort(), MailSecurity::SslTls)
                                  : account(m_server->submissionPort(), MailSecurity::StartTls);
        RecordingSmtpUi ui;
        ui.passwordAnswer = "s3cret pass";
        // When the sending fails, the last call but one that the interface recorded is the
        // warning, which is printed as the reason.
        ASSERT_TRUE(SendInternetMail(row.body, a, row.recipient, row.subject, ui))
            << ui.calls()[ui.calls().size() - 2];
        // The server's acceptance ends the sending, but the mail is put in the Maildir afterwards,
        // so the test waits for it. The newest mail is taken from the end of the list.
        const auto mails = m_server->waitForDelivered(++count, std::chrono::seconds(20));
        ASSERT_EQ(mails.size(), count);
        const std::string& mail = mails.back();

        // Postfix and Dovecot put their trace fields in front; after them comes the message as
        // the program built it, to the byte.
        const std::size_t start = mail.find("\r\nDate: ");
        // Date is the first field the program writes, so the first line that starts with it
        // divides the server's fields from the message. The 2 added below leaves the line break
        // with the trace.
        ASSERT_NE(start, std::string::npos) << mail;
        const std::string trace = mail.substr(0, start + 2);
        const std::string message = mail.substr(start + 2);
        // Sent through the same reading as the program's own recipient, so that the international
        // domain is compared in the form in which it is delivered.
        const std::string recipient = readMailAddress(row.recipient).address->text();
        EXPECT_TRUE(trace.starts_with(
            "Return-Path: <anna@example.org>\r\nDelivered-To: " + recipient + "\r\n"))
            << trace;
        // The Received field names the client by its greeting, here the account's Domain, and then
        // by the address it connected from.
        EXPECT_TRUE(std::regex_search(trace, std::regex("\r\nReceived: from player\\.example\\.org "
                                                        "\\(localhost \\[127\\.0\\.0\\.1\\]\\)")))
            << trace;
        MailMessageParts parts;
        parts.fromName = a.UserName;
        parts.fromAddress = a.UserAddress;
        parts.to = recipient;
        parts.subject = row.subject;
        parts.body = row.body;
        // The date and the message ID are made while sending and cannot be known beforehand. They
        // are read from the mail and put into the expected message, so that all the rest can be
        // compared exactly.
        parts.date = headerValue(message, "Date");
        parts.messageId = headerValue(message, "Message-ID");
        parts.mailer = mailerText();
        EXPECT_EQ(message, buildMailMessage(parts));
    }
}

TEST_F(PostfixInteropTest, RefusalsAreToldForWhatTheyAre) {
    REQUIRE_POSTFIX();
    start();
    enum Port { Submission, Smtps };
    struct Row {
        const char* name;
        Port port;
        MailSecurity security;
        std::string login;
        std::string password;
        std::string sender;
        std::string recipient;
        // The whole warning, or its start when it ends in "...".
        std::string warning;
        // Whether the session got as far as a command Postfix refused, after which it must
        // end with QUIT.
        bool quit;
        double atMostSeconds;
    };
    // A refusal takes a fraction of a second, or a second more where the port is tried with TLS
    // after a silent greeting; the limits are 30 and 60 seconds, so this tells it from a
    // time-out with room for a loaded machine.
    constexpr double AtOnce = 10;
    const std::string submission = std::to_string(m_server->submissionPort());
    const std::string smtps = std::to_string(m_server->smtpsPort());
    const Row rows[] = {
        {"no security with a login, where the login comes only after STARTTLS", Submission,
         MailSecurity::None, "anna", "s3cret pass", "anna@example.org", "bob@example.net",
         "The mail was not sent: the server offers a login only over an encrypted connection, "
         "and it offers one by STARTTLS: choose STARTTLS as the security in Mail Setup, so that "
         "the login \"anna\" can be used.",
         false, AtOnce},
        {"no security and no login", Submission, MailSecurity::None, "", "", "anna@example.org",
         "bob@example.net",
         "The mail was not sent: the server asks for encryption first, and it offers it by "
         "STARTTLS: choose STARTTLS as the security in Mail Setup. The server's reply, a "
         "permanent refusal: 530 5.7.0 Must issue a STARTTLS command first",
         true, AtOnce},
        {"SSL/TLS against the STARTTLS port", Submission, MailSecurity::SslTls, "anna",
         "s3cret pass", "anna@example.org", "bob@example.net",
         "The mail was not sent: no encrypted connection could be set up with the server (...",
         false, AtOnce},
        {"STARTTLS against the port of TLS from the first byte", Smtps, MailSecurity::StartTls,
         "anna", "s3cret pass", "anna@example.org", "bob@example.net",
         "The mail was not sent: the server at port " + smtps +
             " expects encryption from its first byte (SSL/TLS, often on port 465), and the mail "
             "setup asks for STARTTLS: choose SSL/TLS as the security in Mail Setup.",
         false, AtOnce},
        {"no security against the port of TLS from the first byte", Smtps, MailSecurity::None, "",
         "", "anna@example.org", "bob@example.net",
         "The mail was not sent: the server at port " + smtps +
             " expects encryption from its first byte (SSL/TLS, often on port 465), and the mail "
             "setup asks for no encryption: choose SSL/TLS as the security in Mail Setup.",
         false, AtOnce},
        {"a sender the login does not own, refused at the recipient step", Submission,
         MailSecurity::StartTls, "anna", "s3cret pass", "eve@example.org", "bob@example.net",
         "The mail was not sent: the server refused it by its policy, which is not about the "
         "recipient's address (a sender address the login may not use is refused this way). The "
         "server's reply, a permanent refusal: 553 5.7.1 <eve@example.org>: Sender address "
         "rejected: not owned by user anna",
         true, AtOnce},
        {"an unknown recipient", Submission, MailSecurity::StartTls, "anna", "s3cret pass",
         "anna@example.org", "nobody@example.net",
         "212 - Destination e-mail address is invalid. The server's reply, a permanent refusal: "
         "550 5.1.1 <nobody@example.net>: Recipient address rejected: User unknown in virtual "
         "mailbox table",
         true, AtOnce},
        {"no login where the server wants one", Submission, MailSecurity::StartTls, "", "",
         "anna@example.org", "bob@example.net",
         "The mail was not sent: the server refused it by its policy, which is not about the "
         "recipient's address (a sender address the login may not use is refused this way). The "
         "server's reply, a permanent refusal: 553 5.7.1 <anna@example.org>: Sender address "
         "rejected: not logged in",
         true, AtOnce},
        // Last: after a refused login Dovecot makes every later login from the same address
        // wait a little longer.
        {"a wrong password", Submission, MailSecurity::StartTls, "anna", "wrong",
         "anna@example.org", "bob@example.net",
         "The mail was not sent: the server refused the login \"anna\". The server's reply, a "
         "permanent refusal: 535 5.7.8 Error: authentication failed:...",
         false, AtOnce},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MailAccount a =
            account(row.port == Submission ? m_server->submissionPort() : m_server->smtpsPort(),
                    row.security);
        a.Login = row.login;
        a.UserAddress = row.sender;
        const std::size_t sessionsBefore = m_server->sessionEnds().size();
        RecordingSmtpUi ui;
        ui.passwordAnswer = row.password;
        const auto start = Clock::now();
        EXPECT_FALSE(SendInternetMail("x\r\n", a, row.recipient, "Game", ui));
        const std::chrono::duration<double> took = Clock::now() - start;
        EXPECT_LE(took.count(), row.atMostSeconds);
        const auto calls = ui.calls();
        ASSERT_GE(calls.size(), 2u);
        const std::string& shown = calls[calls.size() - 2];
        // Every failure names the server and the port it was sent to, after its own text.
        const std::string server =
            testing::namingServer("", a.Server, a.Port.text(), testing::SendingBySmtp);
        ASSERT_TRUE(shown.ends_with(server)) << shown;
        std::string warning = shown.substr(0, shown.size() - server.size());
        // The server's reply stands as it came, without the stop put after it.
        if (!row.warning.ends_with(".") && warning.ends_with(".")) {
            warning.pop_back();
        }
        if (row.warning.ends_with("...")) {
            EXPECT_TRUE(
                warning.starts_with("warning: " + row.warning.substr(0, row.warning.size() - 3)))
                << warning;
        } else {
            EXPECT_EQ(warning, "warning: " + row.warning);
        }
        if (row.security == MailSecurity::SslTls) {
            EXPECT_TRUE(warning.ends_with(
                "The server answered without encryption, as a server does that expects STARTTLS "
                "on this port (often 587): choose STARTTLS as the security in Mail Setup."))
                << warning;
        }
        if (row.quit) {
            const std::string end = m_server->waitForSessionEndWith(sessionsBefore, " quit=1 ",
                                                                    std::chrono::seconds(10));
            EXPECT_NE(end.find(" quit=1 "), std::string::npos) << end;
        }
    }
    EXPECT_TRUE(m_server->delivered().empty());
}

}  // namespace
}  // namespace varnel
