// SendInternetMail against a real SMTP server on 127.0.0.1: what arrives, and what the user is
// told when something stands in the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "closedport.h"
#include "mail/mailmessage.h"
#include "mail/sendinternetmail.h"
#include "needs.h"
#include "recordingviews.h"
#include "scratchfolder.h"
#include "servernamed.h"
#include "smtptestserver.h"

namespace varnel {
namespace {

using testing::RecordingSmtpUi;
using testing::ServerEvent;
using testing::SmtpServerOptions;
using testing::SmtpTestServer;
using testing::TestCertificate;

using Calls = std::vector<std::string>;

const char* const Recipient = "bob@example.net";

// Google Test builds a new fixture for each TEST_F, so the folder and the certificate are shared
// by the rows of one test but not between tests. The static helpers build the lists of calls the
// user interface should have recorded. Tests edit these lists by position, so a new entry in one
// of them shifts the indexes used further down.
class SendInternetMailTest : public ::testing::Test {
  protected:
    // Fills in an account that can deliver as it stands; tests then change just the field they are
    // about. Login and CAFile stay as MailAccount leaves them. The host is the name "localhost"
    // and not the number, because the certificate test accepts the first and expects a refusal for
    // 127.0.0.1.
    MailAccount accountFor(const SmtpTestServer& server, MailSecurity security) const {
        MailAccount account;
        account.UserName = "Anna Lund";
        account.UserAddress = "anna@example.org";
        account.Server = "localhost";
        account.Domain = "player.example.net";
        account.Port = PortNumber(server.portText());
        account.Security = security;
        return account;
    }

    // Made at the first call and then kept, so tests without encryption do not pay for it. Server
    // options hold its address: the object must stay in the member, and not be made anew, while a
    // server uses it.
    const TestCertificate& certificate() {
        if (!m_certificate) {
            m_certificate.emplace(m_folder.path());
        }
        return *m_certificate;
    }

    std::filesystem::path folder() const { return m_folder.path(); }

    // The calls of a successful send without a login, in order. A test with a login inserts its
    // questions after "busy on", since they come before the progress window opens.
    static Calls sentCalls() {
        return {"busy on",          "progress window", "step: looking up",
                "step: connecting", "step: sending",   "information: Mail Sent Successfully",
                "busy off"};
    }
    // The calls of a send that got as far as connecting. The warning is at index 4 and "busy off"
    // at 5; a test whose send got further inserts "step: sending" at 4, which moves the warning to
    // 5.
    static Calls failedCalls(const std::string& warning) {
        return {"busy on",          "progress window",     "step: looking up",
                "step: connecting", "warning: " + warning, "busy off"};
    }

    // The calls with the warning of a session that ran (its progress window opened) naming the
    // account's server and port.
    static Calls namingTheServer(Calls calls, const MailAccount& account) {
        // A warning given before the session, such as the one for the port "smtp", does not name
        // the server, so a list without the progress window goes back unchanged.
        if (std::find(calls.begin(), calls.end(), "progress window") == calls.end()) {
            return calls;
        }
        const std::string warning = "warning: ";
        for (std::string& call : calls) {
            // Searching backwards from position 0 can match at the start alone, so this tests for
            // a prefix. Entries such as "information: ..." stay as they are, which lets callers
            // pass lists of successful and cancelled sends too. The prefix is cut off before the
            // text goes to namingServer and put back in front of the result.
            if (call.rfind(warning, 0) == 0) {
                call = warning + testing::namingServer(call.substr(warning.size()), account.Server,
                                                       account.Port.text(), testing::SendingBySmtp);
            }
        }
        return calls;
    }

  private:
    // Declared before the certificate, which was made in this folder: members are destroyed in
    // reverse order, so the folder is still there when the certificate goes.
    testing::ScratchFolder m_folder;
    std::optional<TestCertificate> m_certificate;
};

// Splits at CR LF alone, so a bare LF stays inside its line. Empty lines are kept, because the
// first of them marks the end of the headers, but a final line end adds no empty line:
// "a\r\n\r\nb\r\n" gives "a", "" and "b". Empty data gives no lines.
std::vector<std::string> rawLines(const std::string& data) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < data.size()) {
        const std::size_t end = data.find("\r\n", start);
        lines.push_back(data.substr(start, end == std::string::npos ? end : end - start));
        // The last piece had no line end. Without leaving here, npos + 2 would wrap round to 1 and
        // the loop would start again from the second character.
        if (end == std::string::npos) {
            break;
        }
        start = end + 2;
    }
    return lines;
}

// Sends all rows through one server and looks at each mail twice: as the server took it apart,
// where names, subject and body must equal what was typed, and as raw data, where line lengths and
// the chosen encoding show.
TEST_F(SendInternetMailTest, PlainSendDeliversEnvelopeHeadersAndBodyExactly) {
    REQUIRE_SMTP_SERVER();
    SmtpTestServer server({}, folder());
    std::string e120;
    // Each of these letters takes two bytes in UTF-8, so the subject is 240 bytes long. That
    // cannot fit into one header line of 78 characters, so the row passes only if the encoded
    // subject is folded and still reads back whole.
    for (int i = 0; i < 120; ++i) {
        e120 += "\xC3\xA9";
    }
    // Longer than the 998 characters a line of a mail may have, so this body cannot go as it is
    // and its row expects quoted-printable.
    const std::string longLine(1500, 'x');
    // Holds what a careless encoder would spoil: leading blanks, a tab, an empty line and equals
    // signs, which quoted-printable would write as =3D. It has no blank at a line end and no long
    // line, so it can travel unchanged.
    const std::string board =
        "\r\n 1. e2-e4, \te7-e5\r\n\r\n"
        "     a b c d e f g h\r\n"
        "   +-----------------+\r\n"
        " 8 | r n b q k b n r | 8\r\n"
        " 7 | p p p p = p p p | 7\r\n"
        " 6 | - = - = - = - = | 6\r\n";
    // The rows store these pointers and the check on the raw body compares pointers, not
    // characters. A new row has to use these two names; a literal "7bit" written in the row need
    // not have the same address.
    const char* const SevenBit = "7bit";
    const char* const Qp = "quoted-printable";
    struct Row {
        const char* name;
        std::string userName;
        std::string subject;
        std::string body;
        const char* encoding;
    };
    // The body alone decides the encoding. Non-ASCII text, an overlong line, a blank at a line
    // end, a bare LF, a point at a line start or a line starting with "From " each call for
    // quoted-printable. A non-ASCII or long subject does not: the row with 120 accented letters
    // still expects 7bit for its body "x".
    const Row rows[] = {
        {"ASCII name and subject, a point line and a long line", "Anna Lund", "Game 12 vs Bob",
         "Your move.\r\n.\r\n" + longLine + "\r\n1. e4 e5\r\n", Qp},
        {"name that needs quotes", "Lund, Anna (club)", "Game 12", "x\r\n", SevenBit},
        {"non-ASCII name and subject",
         "\xC3\x85sa \xC3\x96"
         "berg",
         "Partie \xE2\x80\x93 \xC3\x85sa \xE2\x99\x9E", "L\xC3\xA4uferzug.\r\n", Qp},
        {"long non-ASCII subject", "Anna Lund", e120, "x\r\n", SevenBit},
        {"long ASCII subject folded at its blanks", "Anna Lund",
         "Club championship 2025, round 4: Anna Lund against Bob Berg, game 2 of 2, the decider",
         "x\r\n", SevenBit},
        {"no last line end, blank at a line end, bare LF", "Anna Lund", "G", "a \r\nb\nc", Qp},
        {"points at line starts", "Anna Lund", "G", ".\r\n..\r\n.x\r\n.", Qp},
        {"no user name", "", "Game", "x\r\n", SevenBit},
        {"the board picture stays readable", "Anna Lund", "Game", "Your move.\r\n" + board,
         SevenBit},
        {"a line starting with From", "Anna Lund", "Game", "From my side: e4\r\n", Qp},
        {"a name that looks encoded", "=?UTF-8?B?QQ==?= Lund", "Game", "x\r\n", SevenBit},
    };
    // Matched against the whole first line, so it also pins Date as the first header. The day has
    // two digits and the zone is a signed number, not a name.
    const std::regex date(
        "Date: (Mon|Tue|Wed|Thu|Fri|Sat|Sun), \\d\\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|"
        "Nov|Dec) \\d{4} \\d\\d:\\d\\d:\\d\\d [+-]\\d{4}");
    // The server lives through all rows and its record of messages grows. The count of mails so
    // far shows that this row added exactly one, and only then is the last entry surely this row's
    // mail.
    std::size_t delivered = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MailAccount account = accountFor(server, MailSecurity::None);
        account.UserName = row.userName;
        RecordingSmtpUi ui;
        EXPECT_TRUE(SendInternetMail(row.body, account, Recipient, row.subject, ui));
        EXPECT_EQ(ui.calls(), sentCalls());
        EXPECT_TRUE(ui.stepsOffWindowThread());

        const auto messages = server.events("message");
        ASSERT_EQ(messages.size(), ++delivered);
        const ServerEvent& got = messages.back();
        EXPECT_EQ(got.text.at("mail_from"), "anna@example.org");
        EXPECT_EQ(got.list.at("rcpt_tos"), std::vector<std::string>{Recipient});
        EXPECT_EQ(got.text.at("ehlo"), "player.example.net");
        EXPECT_FALSE(got.flag.at("tls"));
        EXPECT_FALSE(got.flag.at("authenticated"));
        // Compared with the text as typed, so whatever encoding the header used must be undone
        // without loss. For the name that looks encoded this means it must not be sent plain, or a
        // reader would decode it into another name.
        EXPECT_EQ(got.text.at("from_name"), row.userName);
        EXPECT_EQ(got.text.at("from_address"), "anna@example.org");
        EXPECT_EQ(got.text.at("to"), Recipient);
        EXPECT_EQ(got.text.at("subject"), row.subject);
        EXPECT_EQ(got.text.at("mailer"), mailerText());
        // Exact to the last byte: a body without a final line end must not gain one, and a bare LF
        // must not turn into CR LF.
        EXPECT_EQ(got.text.at("body"), row.body);
        // Comparing whole lists pins the order too, and fails on a header that is added, missing
        // or given twice.
        EXPECT_EQ(
            got.list.at("header_names"),
            (std::vector<std::string>{"Date", "From", "To", "Subject", "Message-ID", "MIME-Version",
                                      "Content-Type", "Content-Transfer-Encoding", "X-Mailer"}));

        const std::string& data = got.text.at("data");
        const auto lines = rawLines(data);
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(std::regex_match(lines[0], date)) << lines[0];
        // Turns false at the first empty line and cannot turn true again, so empty lines in the
        // body do not matter. The limit of 78 is for header lines; the larger one covers the body
        // too. Sizes are without the line end.
        bool inHeader = true;
        for (const auto& line : lines) {
            EXPECT_LT(line.size(), 998u);
            inHeader = inHeader && !line.empty();
            if (inHeader) {
                EXPECT_LE(line.size(), 78u) << line;
            }
        }
        // The leading line end in the search text makes sure the header starts a line and is not
        // found in the middle of another. This works since Date, not one of these headers, comes
        // first.
        EXPECT_NE(data.find("\r\nContent-Type: text/plain; charset=UTF-8\r\n"), std::string::npos);
        EXPECT_NE(data.find("\r\nContent-Transfer-Encoding: " + std::string(row.encoding) + "\r\n"),
                  std::string::npos);
        // With 7bit nothing is encoded, so the raw data must end in the empty line after the
        // headers and then the body: "x\r\n" gives an end of "\r\n\r\nx\r\n". Quoted-printable
        // rows are left out because their raw text may differ from the body.
        if (row.encoding == SevenBit) {
            EXPECT_TRUE(data.ends_with("\r\n\r\n" + row.body)) << "the body as it is";
        }
        EXPECT_NE(data.find("\r\nX-Mailer: " + mailerText() + "\r\n"), std::string::npos);
    }
    // The line of one point reached the server as one point (the client stuffed it, the server
    // took the stuffing off again).
    EXPECT_NE(server.events("message").front().text.at("data").find("\r\n.\r\n"),
              std::string::npos);
}

// Pairs what the server offers with what the account asks for. Whenever encryption was asked for
// and cannot be had or verified, the send must fail; it may not fall back to plain text.
TEST_F(SendInternetMailTest, EncryptionAndCertificates) {
    REQUIRE_SMTP_SERVER();
    struct Row {
        const char* name;
        const char* serverTls;
        MailSecurity security;
        // Both names reach the same server. What differs is the name the certificate is checked
        // against, which is the one typed in the account.
        const char* host;
        const char* caFile;  // "cert" for the test's certificate
        bool sent;
        // Just the start of the text, because some warnings go on with details that a table cannot
        // know, such as the reason in brackets or a path in the scratch folder.
        const char* warningStart;
    };
    const Row rows[] = {
        {"STARTTLS with the certificate as CA file", "starttls", MailSecurity::StartTls,
         "localhost", "cert", true, ""},
        {"SSL/TLS with the certificate as CA file", "smtps", MailSecurity::SslTls, "localhost",
         "cert", true, ""},
        {"STARTTLS, certificate the system does not trust", "starttls", MailSecurity::StartTls,
         "localhost", "", false,
         "The mail was not sent: the server's certificate could not be verified ("},
        {"STARTTLS, certificate for another name than the one typed", "starttls",
         MailSecurity::StartTls, "127.0.0.1", "cert", false,
         "The mail was not sent: the server's certificate could not be verified ("},
        {"STARTTLS asked, server offers none", "none", MailSecurity::StartTls, "localhost", "",
         false,
         "The mail was not sent: the server does not offer encryption (STARTTLS), and the mail "
         "setup asks for it."},
        {"SSL/TLS asked, server speaks plain", "none", MailSecurity::SslTls, "localhost", "", false,
         "The mail was not sent: no encrypted connection could be set up with the server ("},
        {"CA file missing", "starttls", MailSecurity::StartTls, "localhost", "missing.pem", false,
         "The mail was not sent: the file of trusted certificates \""},
        {"no security to a server that wants STARTTLS", "starttls", MailSecurity::None, "localhost",
         "", false,
         "The mail was not sent: the server asks for encryption first, and it offers it by "
         "STARTTLS: choose STARTTLS as the security in Mail Setup. The server's reply, a "
         "permanent refusal: 530"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SmtpServerOptions options;
        options.tls = row.serverTls;
        options.certificate = &certificate();
        SmtpTestServer server(options, folder());
        MailAccount account = accountFor(server, row.security);
        account.Server = row.host;
        // Three cases: "cert" becomes the path of the test's certificate, an empty text stays
        // empty so that the system's own trust decides, and another name becomes a path in the
        // scratch folder, where the test creates no such file.
        const std::string caFile = std::string(row.caFile) == "cert" ? certificate().certFile
                                   : *row.caFile != '\0' ? (folder() / row.caFile).string()
                                                         : std::string();
        account.CAFile = caFile;
        RecordingSmtpUi ui;
        EXPECT_EQ(SendInternetMail("x\r\n", account, Recipient, "Game", ui), row.sent);
        const auto messages = server.events("message");
        if (row.sent) {
            EXPECT_EQ(ui.calls(), sentCalls());
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_TRUE(messages[0].flag.at("tls"));
            EXPECT_EQ(messages[0].text.at("body"), "x\r\n");
            // What follows is about failed sends.
            continue;
        }
        EXPECT_TRUE(messages.empty());
        // When encryption was asked for, no recipient may have reached the server before the send
        // gave up. The row without security is let off, since there the server itself turns the
        // client away with 530.
        EXPECT_TRUE(server.events("rcpt").empty() || row.security == MailSecurity::None);
        const Calls calls = ui.calls();
        // Guards the index below. The steps in between are not compared; the first and last call
        // and the warning just before the last are what counts here.
        ASSERT_GE(calls.size(), 6u);
        EXPECT_EQ(calls.front(), "busy on");
        EXPECT_EQ(calls.back(), "busy off");
        const std::string& warning = calls[calls.size() - 2];
        EXPECT_TRUE(warning.starts_with(std::string("warning: ") + row.warningStart)) << warning;
        // The path differs from run to run, so it cannot stand in the table and is looked for
        // here.
        if (std::string(row.caFile) == "missing.pem") {
            EXPECT_NE(warning.find(caFile), std::string::npos);
        }
    }
}

// After STARTTLS a client has to greet again, because what the server said in clear no longer
// counts.
TEST_F(SendInternetMailTest, STARTTLSUpgradesBeforeTheSecondGreeting) {
    REQUIRE_SMTP_SERVER();
    SmtpServerOptions options;
    options.tls = "starttls";
    options.certificate = &certificate();
    SmtpTestServer server(options, folder());
    MailAccount account = accountFor(server, MailSecurity::StartTls);
    account.CAFile = certificate().certFile;
    RecordingSmtpUi ui;
    ASSERT_TRUE(SendInternetMail("x\r\n", account, Recipient, "Game", ui));
    const auto greetings = server.events("ehlo");
    // Exactly two greetings, the first in clear and the second encrypted. The second must carry
    // the account's domain as well.
    ASSERT_EQ(greetings.size(), 2u);
    EXPECT_FALSE(greetings[0].flag.at("tls"));
    EXPECT_TRUE(greetings[1].flag.at("tls"));
    EXPECT_EQ(greetings[1].text.at("host"), "player.example.net");
}

// Checks when a login is used, refused or impossible. The server knows one login, "bob" with
// "s3cret"; a row varies what the user types, whether the server offers AUTH and whether the
// connection is encrypted.
TEST_F(SendInternetMailTest, Logins) {
    REQUIRE_SMTP_SERVER();
    struct Row {
        const char* name;
        const char* serverTls;
        MailSecurity security;
        bool authInClear;
        bool noAuth;
        std::optional<std::string> password;
        bool sent;
        const char* warning;  // whole text, or its start when it ends in "..."
        // Whether the server should see a login attempt at all. It is true for the wrong password,
        // but false where the client must give up before sending one.
        bool authTried;
    };
    const Row rows[] = {
        {"login over STARTTLS", "starttls", MailSecurity::StartTls, false, false, "s3cret", true,
         "", true},
        {"login over SSL/TLS", "smtps", MailSecurity::SslTls, false, false, "s3cret", true, "",
         true},
        {"refused login", "starttls", MailSecurity::StartTls, false, false, "wrong", false,
         "The mail was not sent: the server refused the login \"bob\". The server's reply, a "
         "permanent refusal: 535 5.7.8 Authentication credentials invalid",
         true},
        {"server offers no AUTH", "starttls", MailSecurity::StartTls, false, true, "s3cret", false,
         "The mail was not sent: the server offers no login (AUTH), so the login \"bob\" could not "
         "be used. The server's reply: 250 HELP",
         false},
        {"no security chosen, login in clear", "none", MailSecurity::None, true, false, "s3cret",
         true, "", true},
        {"no security chosen, server offers AUTH only encrypted", "none", MailSecurity::None, false,
         false, "s3cret", false,
         "The mail was not sent: the server offers no login (AUTH), so the login \"bob\" could not "
         "be used. The server's reply: 250 HELP",
         false},
        {"no security chosen, server offers AUTH after STARTTLS", "starttls", MailSecurity::None,
         false, false, "s3cret", false,
         "The mail was not sent: the server offers a login only over an encrypted connection, and "
         "it offers one by STARTTLS: choose STARTTLS as the security in Mail Setup, so that the "
         "login \"bob\" can be used.",
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SmtpServerOptions options;
        options.tls = row.serverTls;
        options.certificate = &certificate();
        options.login = "bob";
        options.password = "s3cret";
        options.authInClear = row.authInClear;
        options.noAuth = row.noAuth;
        SmtpTestServer server(options, folder());
        MailAccount account = accountFor(server, row.security);
        account.Login = "bob";
        account.CAFile = certificate().certFile;
        RecordingSmtpUi ui;
        ui.passwordAnswer = row.password;
        EXPECT_EQ(SendInternetMail("x\r\n", account, Recipient, "Game", ui), row.sent);

        Calls expected = row.sent ? sentCalls() : failedCalls(row.warning);
        // Both inserts go to index 1, so the later one ends up in front: "busy on", "login in
        // clear for bob", "password for bob", "progress window". Swapping the two statements would
        // swap the expected questions.
        expected.insert(expected.begin() + 1, "password for bob");
        if (row.security == MailSecurity::None) {
            // Asked first: the password is not even fetched for a send the user turns down.
            expected.insert(expected.begin() + 1, "login in clear for bob");
        }
        if (!row.sent) {
            // The login is settled before the envelope: the send never got to its last step.
            EXPECT_EQ(std::count(expected.begin(), expected.end(), "step: sending"), 0);
        }
        EXPECT_EQ(ui.calls(), namingTheServer(expected, account));

        const auto auths = server.events("auth");
        // At most one attempt: a refused login must not be tried again, for instance by another
        // method.
        ASSERT_EQ(auths.size(), row.authTried ? 1u : 0u);
        if (row.authTried) {
            EXPECT_EQ(auths[0].text.at("login"), "bob");
            // In the rows that try a login nothing else goes wrong, so the login succeeds exactly
            // when the mail is sent.
            EXPECT_EQ(auths[0].flag.at("success"), row.sent);
            EXPECT_EQ(auths[0].flag.at("tls"), row.security != MailSecurity::None);
        }
        const auto messages = server.events("message");
        ASSERT_EQ(messages.size(), row.sent ? 1u : 0u);
        if (row.sent) {
            EXPECT_TRUE(messages[0].flag.at("authenticated"));
            EXPECT_EQ(messages[0].text.at("mail_from"), "anna@example.org");
        } else {
            // A failed login must end the session before any recipient is named to the server.
            EXPECT_TRUE(server.events("rcpt").empty());
        }
    }
}

// A user who gives no password ends the send before a connection is made: the calls hold no
// progress window and the server records no event.
TEST_F(SendInternetMailTest, DeclinedPasswordSendsNothing) {
    REQUIRE_SMTP_SERVER();
    SmtpServerOptions options;
    options.tls = "starttls";
    options.certificate = &certificate();
    SmtpTestServer server(options, folder());
    MailAccount account = accountFor(server, MailSecurity::StartTls);
    account.Login = "bob";
    RecordingSmtpUi ui;
    ui.passwordAnswer = std::nullopt;
    EXPECT_FALSE(SendInternetMail("x\r\n", account, Recipient, "Game", ui));
    EXPECT_EQ(ui.calls(),
              (Calls{"busy on", "password for bob",
                     "warning: No password was given for the login \"bob\", so the mail was not "
                     "sent.",
                     "busy off"}));
    EXPECT_TRUE(server.events().empty());
}

// Without encryption the user is asked before the password is sent readable. Turning that down
// gives an information, not a warning, since it was the user's own choice.
TEST_F(SendInternetMailTest, ALoginInClearTurnedDownSendsNothing) {
    REQUIRE_SMTP_SERVER();
    SmtpServerOptions options;
    options.login = "bob";
    options.password = "s3cret";
    // The server would take the login in clear, and the right password is at hand below, so the
    // user's answer is all that stops this send.
    options.authInClear = true;
    SmtpTestServer server(options, folder());
    MailAccount account = accountFor(server, MailSecurity::None);
    account.Login = "bob";
    RecordingSmtpUi ui;
    ui.passwordAnswer = "s3cret";
    ui.loginInClearAnswer = false;
    EXPECT_FALSE(SendInternetMail("x\r\n", account, Recipient, "Game", ui));
    EXPECT_EQ(ui.calls(),
              (Calls{"busy on", "login in clear for bob",
                     std::string("information: ") + LoginInClearRefusedText, "busy off"}));
    EXPECT_TRUE(server.events().empty());

    SCOPED_TRACE("no question without a login, nor with encryption");
    // The question needs both a login and no encryption, so each round leaves one of the two out:
    // no security with an empty login, then STARTTLS with "bob". The result of the send is not
    // looked at; what counts is that the question never came.
    for (const MailSecurity security : {MailSecurity::None, MailSecurity::StartTls}) {
        MailAccount other = accountFor(server, security);
        other.Login = security == MailSecurity::None ? "" : "bob";
        RecordingSmtpUi quiet;
        quiet.passwordAnswer = std::nullopt;
        SendInternetMail("x\r\n", other, Recipient, "Game", quiet);
        const Calls calls = quiet.calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "login in clear for bob"), 0);
    }
}

// Each row breaks one thing in a working setup and lists all calls up to the warning, so it also
// pins how far the send got before it noticed.
TEST_F(SendInternetMailTest, ErrorsGiveTheirTableMessage) {
    REQUIRE_SMTP_SERVER();
    struct Row {
        const char* name;
        // Run on an account and a recipient that are already filled in, so a row touches just what
        // it breaks.
        std::function<void(MailAccount&, std::string& recipient)> change;
        // The refusal the server makes: "", "mail", "rcpt" or "data".
        std::string refusal;
        Calls calls;
    };
    const auto unchanged = [](MailAccount&, std::string&) {};
    const std::string refused = "212 - Destination e-mail address is invalid.";
    const std::string badSender = "211 - Originating e-mail address is invalid.";
    // A check of the addresses comes before anything else: no progress window, no server.
    const auto beforeSending = [](const std::string& warning) {
        return Calls{"busy on", "warning: " + warning, "busy off"};
    };
    // The length of a list shows the stage. Bad addresses, port and time limit fail before the
    // progress window opens; an unknown host or a bad domain fails at looking up; the closed port
    // fails at connecting; a refusal by the server comes after "step: sending".
    const Row rows[] = {
        {"sender refused by the server",
         unchanged,
         "mail",
         {"busy on", "progress window", "step: looking up", "step: connecting", "step: sending",
          "warning: " + badSender +
              " The server's reply, a permanent refusal: 553 5.7.1 Sender address rejected",
          "busy off"}},
        {"recipient refused with 550",
         unchanged,
         "rcpt",
         {"busy on", "progress window", "step: looking up", "step: connecting", "step: sending",
          "warning: " + refused +
              " The server's reply, a permanent refusal: 550 5.1.1 No such user here",
          "busy off"}},
        {"mail data refused",
         unchanged,
         "data",
         {"busy on", "progress window", "step: looking up", "step: connecting", "step: sending",
          "warning: 214 - Cannot send e-mail data. The server's reply, a permanent refusal: 554 "
          "5.6.0 Message content rejected",
          "busy off"}},
        {"closed port",
         [](MailAccount& a, std::string&) {
             // Static, so that it outlives the lambda: the send that uses its port starts after
             // the lambda has returned.
             static const testing::ClosedPort closed;
             a.Port = PortNumber(closed.portText());
         },
         "", failedCalls("61 - The requested connection has been refused by the remote host.")},
        {"name that cannot be resolved",
         [](MailAccount& a, std::string&) { a.Server = "nohost.invalid"; },
         "",
         {"busy on", "progress window", "step: looking up", "warning: 1001 - Host not found.",
          "busy off"}},
        {"name with a blank",
         [](MailAccount& a, std::string&) { a.Server = "mail server"; },
         "",
         {"busy on", "progress window", "step: looking up", "warning: 1001 - Host not found.",
          "busy off"}},
        {"empty server",
         [](MailAccount& a, std::string&) { a.Server = ""; },
         "",
         {"busy on", "progress window", "step: looking up", "warning: 1001 - Host not found.",
          "busy off"}},
        {"sender with a line end",
         [](MailAccount& a, std::string&) {
             // Written into the MAIL command as it is, this would end the line and add a second
             // RCPT command for another recipient. The address check must stop it, and the
             // expected warning shows the CR and LF as two blanks so that the message stays on one
             // line.
             a.UserAddress = "anna@example.org>\r\nRCPT TO:<eve@example.net";
         },
         "",
         beforeSending(badSender +
                       " The sender address \"anna@example.org>  RCPT TO:<eve@example.net\" of "
                       "the mail setup is not one mail address: it holds a name, angle brackets, "
                       "quotes or a comment besides the address; give the address alone, such as "
                       "name@example.org.")},
        {"empty sender", [](MailAccount& a, std::string&) { a.UserAddress = ""; }, "",
         beforeSending(badSender + " The mail setup gives no sender address.")},
        {"sender without a domain", [](MailAccount& a, std::string&) { a.UserAddress = "anna@"; },
         "",
         beforeSending(badSender +
                       " The sender address \"anna@\" of the mail setup is not one mail address: "
                       "nothing follows the @.")},
        {"empty recipient", [](MailAccount&, std::string& r) { r.clear(); }, "",
         beforeSending(refused + " The mail options give no recipient.")},
        {"two recipients",
         [](MailAccount&, std::string& r) { r = "bob@example.net, eve@example.net"; }, "",
         beforeSending(refused +
                       " The recipient \"bob@example.net, eve@example.net\" of the mail options "
                       "is not one mail address: it holds more than one address; give one.")},
        {"recipient with a name", [](MailAccount&, std::string& r) { r = "Bob <bob@example.net>"; },
         "",
         beforeSending(refused +
                       " The recipient \"Bob <bob@example.net>\" of the mail options is not one "
                       "mail address: it holds a name, angle brackets, quotes or a comment "
                       "besides the address; give the address alone, such as name@example.org.")},
        {"domain with a line end",
         [](MailAccount& a, std::string&) { a.Domain = "x\r\nQUIT"; },
         "",
         {"busy on", "progress window", "step: looking up",
          "warning: 213 - Domain name provided to SMTP is invalid.", "busy off"}},
        {"port that is no number",
         [](MailAccount& a, std::string&) { a.Port = PortNumber("smtp"); },
         "",
         {"busy on",
          "warning: The port \"smtp\" of the mail setup is not a number from 1 to 65535, so the "
          "mail was not sent.",
          "busy off"}},
        {"time limit that is no number",
         [](MailAccount& a, std::string&) { a.SendTimeout = SecondsNumber("soon"); },
         "",
         {"busy on",
          "warning: The time limit \"soon\" of the mail setup is not a number of seconds from 1 "
          "to 86400, so the mail was not sent.",
          "busy off"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SmtpServerOptions options;
        // Rows with an empty refusal set none of these options, so in them the failure comes from
        // the client's own checks or from the address it was given.
        if (row.refusal == "mail") {
            options.refuseSender = "anna@example.org";
        } else if (row.refusal == "rcpt") {
            options.refuseRecipient = Recipient;
        }
        options.refuseData = row.refusal == "data";
        SmtpTestServer server(options, folder());
        MailAccount account = accountFor(server, MailSecurity::None);
        std::string recipient = Recipient;
        // Has to come after the account is filled in, which would overwrite the change, and before
        // the send.
        row.change(account, recipient);
        RecordingSmtpUi ui;
        EXPECT_FALSE(SendInternetMail("x\r\n", account, recipient, "Game", ui));
        // Uses the account as changed: for the unknown host the warning must name
        // "nohost.invalid", not the server that was started.
        EXPECT_EQ(ui.calls(), namingTheServer(row.calls, account));
        EXPECT_TRUE(server.events("message").empty());
        if (row.refusal.empty()) {
            // Nothing reached the server: the failure came before any command.
            EXPECT_TRUE(server.events().empty());
        } else {
            // The name of the refusal is also the name of the event the server records for that
            // command. One event means that the client did not repeat the refused command.
            const auto refusals = server.events(row.refusal);
            ASSERT_EQ(refusals.size(), 1u);
            EXPECT_FALSE(refusals[0].flag.at("accepted"));
        }
    }
}

// A silent server must end in a time-out by either limit, and the user must learn whether the mail
// may have gone out.
TEST_F(SendInternetMailTest, StalledServerTimesOut) {
    REQUIRE_SMTP_SERVER();
    struct Row {
        const char* name;
        const char* stall;
        const char* connectLimit;
        const char* sendLimit;
        bool reachedSending;
    };
    // In each row the limit under test is much the shorter one: 1 second against 60, then 2
    // against 10. The first row also shows that the connection limit covers the wait for the
    // greeting, not just the opening of the connection.
    const Row rows[] = {
        {"server that never greets, connection limit", "greeting", "1", "60", false},
        {"server that never answers the end of the data, overall limit", "data", "10", "2", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SmtpServerOptions options;
        options.stall = row.stall;
        SmtpTestServer server(options, folder());
        MailAccount account = accountFor(server, MailSecurity::None);
        account.ConnectTimeout = SecondsNumber(row.connectLimit);
        account.SendTimeout = SecondsNumber(row.sendLimit);
        RecordingSmtpUi ui;
        EXPECT_FALSE(SendInternetMail("x\r\n", account, Recipient, "Game", ui));
        Calls expected = failedCalls("60 - The current connection has timed-out.");
        if (row.reachedSending) {
            // The insert moves the warning from index 4 to 5, which the next statement relies on.
            // The sentence must be added before namingTheServer runs, since that takes the whole
            // warning as its input.
            expected.insert(expected.begin() + 4, "step: sending");
            // The whole mail was out: the user must not send it again blindly.
            expected[5] +=
                " The whole mail had been sent, but the server did not confirm it: it may have "
                "arrived all the same, so ask the recipient before sending it again.";
        }
        EXPECT_EQ(ui.calls(), namingTheServer(expected, account));
        EXPECT_TRUE(server.events("message").empty());
    }
}

// The counterpart of the time-out test: the server stalls in the same two places, but the user
// ends the send.
TEST_F(SendInternetMailTest, CancelStopsAStalledSend) {
    REQUIRE_SMTP_SERVER();
    struct Row {
        const char* name;
        const char* stall;
        bool reachedSending;
    };
    const Row rows[] = {
        {"while the server keeps silent after the connection", "greeting", false},
        {"while the server keeps the reply to the end of the data", "data", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SmtpServerOptions options;
        options.stall = row.stall;
        SmtpTestServer server(options, folder());
        MailAccount account = accountFor(server, MailSecurity::None);
        // Limits far beyond the test's own time limit: only Cancel can end the send.
        account.ConnectTimeout = SecondsNumber("3600");
        account.SendTimeout = SecondsNumber("3600");
        RecordingSmtpUi ui;
        // The path of a file whose existence the test takes as the sign that the server has
        // reached its stall.
        const std::string flag = server.stallFlag();
        const bool waitForData = row.reachedSending;
        // The condition for pressing Cancel. It must not hold too early, or the recorded steps
        // would end before the expected ones: one row waits for the server's file, the other for
        // "step: connecting". The path is captured by value and ui by reference, as the lambda is
        // kept inside ui itself.
        ui.cancelWhen = [&ui, flag, waitForData] {
            if (waitForData) {
                return std::filesystem::exists(flag);
            }
            const Calls calls = ui.calls();
            return std::find(calls.begin(), calls.end(), "step: connecting") != calls.end();
        };
        EXPECT_FALSE(SendInternetMail("x\r\n", account, Recipient, "Game", ui));
        Calls expected = {"busy on",
                          "progress window",
                          "step: looking up",
                          "step: connecting",
                          "information: Sending was cancelled. The mail was not sent.",
                          "busy off"};
        // As in the time-out test, the insert moves the message to index 5. Here it is replaced
        // whole, because "The mail was not sent" would be a false promise once the data is out.
        if (row.reachedSending) {
            expected.insert(expected.begin() + 4, "step: sending");
            expected[5] =
                "information: Sending was cancelled after the whole mail had been sent, before "
                "the server confirmed it: it may have arrived all the same, so ask the recipient "
                "before sending it again.";
        }
        // The list holds an information and no warning, so it comes back without the server's
        // name.
        EXPECT_EQ(ui.calls(), namingTheServer(expected, account));
        EXPECT_TRUE(server.events("message").empty());
    }
}

// An exception on the way must not leave the busy pointer on: "busy off" is the last call whether
// or not there is an error sink.
TEST_F(SendInternetMailTest, StepThatThrowsIsReportedAndThePointerComesBack) {
    REQUIRE_SMTP_SERVER();
    SmtpTestServer server({}, folder());
    const MailAccount account = accountFor(server, MailSecurity::None);
    {
        SCOPED_TRACE("to the error sink, with the procedure name");
        RecordingSmtpUi ui;
        ui.failToRun = true;
        testing::RecordingErrors errors;
        // With a sink the report goes there, with the procedure name after a slash, and the user
        // sees no warning, so the error is not told twice.
        EXPECT_FALSE(SendInternetMail("x\r\n", account, Recipient, "Game", ui, &errors));
        EXPECT_EQ(errors.reports, std::vector<std::string>{
                                      "The progress window could not be opened./SendInternetMail"});
        EXPECT_EQ(ui.calls(), (Calls{"busy on", "progress window", "busy off"}));
    }
    {
        SCOPED_TRACE("as a warning without a sink");
        RecordingSmtpUi ui;
        ui.failToRun = true;
        // Without a sink the same text goes to the user, without the procedure name. It does not
        // name the server either, although the progress window was asked for, so the list is
        // compared as it stands.
        EXPECT_FALSE(SendInternetMail("x\r\n", account, Recipient, "Game", ui));
        EXPECT_EQ(ui.calls(),
                  (Calls{"busy on", "progress window",
                         "warning: The progress window could not be opened.", "busy off"}));
    }
    // Covers both sends above: the failure came before a connection, so the running server has
    // nothing on record.
    EXPECT_TRUE(server.events().empty());
}

}  // namespace
}  // namespace varnel
