// SendInternetMail against a raw SMTP server that does what a well-behaved one never does:
// Cancel at every stage, a connection dropped in the middle of the data, and what the
// envelope carries for international addresses.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "hostilesmtptestserver.h"
#include "loopbackaccount.h"
#include "mail/sendinternetmail.h"
#include "scratchfolder.h"
#include "servernamed.h"

namespace varnel {
namespace {

using testing::HostileSmtpOptions;
using testing::HostileSmtpServer;
using testing::RecordingSmtpUi;

using Calls = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

MailAccount accountFor(const HostileSmtpServer& server) {
    return testing::loopbackAccount(server.portText(), "anna@example.org");
}

// The most a connection's send buffer grows to (the last of the three numbers of tcp_wmem).
std::size_t largestSendBuffer() {
    std::ifstream limits("/proc/sys/net/ipv4/tcp_wmem");
    std::size_t least = 0;
    std::size_t usual = 0;
    std::size_t most = 0;
    limits >> least >> usual >> most;
    return std::max<std::size_t>(most, 4 << 20);
}

bool saw(const HostileSmtpServer& server, const std::string& verb) {
    const auto verbs = server.verbs();
    return std::find(verbs.begin(), verbs.end(), verb) != verbs.end();
}

TEST(HostileServer, CancelWorksAtEveryStage) {
    struct Row {
        const char* name;
        const char* step;  // the step whose reply the server keeps
        // The command after which Cancel is pressed; "." once the whole mail arrived, "" at once.
        const char* cancelAt;
        bool sent;
        std::string message;
    };
    const std::string cancelled = "information: Sending was cancelled. The mail was not sent.";
    const Row rows[] = {
        {"while the server keeps its greeting", "greeting", "", false, cancelled},
        {"while the server keeps the reply to EHLO", "ehlo", "EHLO", false, cancelled},
        {"while the server keeps the reply to RCPT", "rcpt", "RCPT", false, cancelled},
        {"while the server keeps the reply to the end of the data", "body", ".", false,
         "information: Sending was cancelled after the whole mail had been sent, before the "
         "server confirmed it: it may have arrived all the same, so ask the recipient before "
         "sending it again."},
        {"once the server took the mail, while it keeps the reply to QUIT", "quit", "QUIT", true,
         "information: Mail Sent Successfully"},
    };
    testing::ScratchFolder folder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HostileSmtpOptions options;
        options.replies[row.step] = "@silent";
        HostileSmtpServer server(options, folder.path());
        MailAccount account = accountFor(server);
        // Limits far beyond the test's own: only Cancel can end the send.
        account.ConnectTimeout = SecondsNumber("3600");
        account.SendTimeout = SecondsNumber("3600");
        RecordingSmtpUi ui;
        const std::string verb = row.cancelAt;
        Clock::time_point pressed{};
        ui.cancelWhen = [&] {
            const bool now =
                verb.empty() || (verb == "." ? !server.messages().empty() : saw(server, verb));
            if (pressed == Clock::time_point{} && now) {
                pressed = Clock::now();
            }
            return pressed != Clock::time_point{};
        };
        EXPECT_EQ(SendInternetMail("Your move.\r\n", account, "bob@example.net", "Game", ui),
                  row.sent);
        const std::chrono::duration<double> afterCancel = Clock::now() - pressed;
        // The session looks at Cancel every tenth of a second, or every second inside one of
        // libcurl's own waits; the limits are an hour, so a loaded machine has room.
        EXPECT_LT(afterCancel.count(), 10.0);
        const Calls calls = ui.calls();
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[calls.size() - 2], row.message);
        EXPECT_EQ(calls.back(), "busy off");
    }
}

TEST(HostileServer, AConnectionDroppedInTheMiddleOfTheDataFailsAtOnce) {
    testing::ScratchFolder folder;
    HostileSmtpOptions options;
    // The server reads a little of the data and resets. Its small buffer takes little, and the
    // mail is three times the largest send buffer the system gives a connection, so the end of
    // the data cannot have left this side.
    options.dropAfter = 1000;
    options.receiveBuffer = 4096;
    HostileSmtpServer server(options, folder.path());
    const std::string line = "1. e2-e4 e7-e5 2. Ng1-f3 Nb8-c6 3. Bf1-b5 a7-a6\r\n";
    std::string body;
    while (body.size() < 3 * largestSendBuffer()) {
        body += line;
    }
    MailAccount account = accountFor(server);
    account.ConnectTimeout = SecondsNumber("30");
    account.SendTimeout = SecondsNumber("60");
    RecordingSmtpUi ui;
    const auto start = Clock::now();
    EXPECT_FALSE(SendInternetMail(body, account, "bob@example.net", "Game", ui));
    const std::chrono::duration<double> took = Clock::now() - start;
    EXPECT_LT(took.count(), 10.0);
    const Calls calls = ui.calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2],
              "warning: " + testing::namingServer("54 - The current socket connection has been "
                                                  "reset.",
                                                  account.Server, account.Port.text(),
                                                  testing::SendingBySmtp));
    EXPECT_TRUE(server.messages().empty());
}

TEST(HostileServer, InternationalAddressesInTheEnvelope) {
    struct Row {
        const char* name;
        const char* sender;
        const char* recipient;
        bool offersSmtpUtf8;
        bool sent;
        std::vector<std::string> lines;  // the MAIL and RCPT lines the server got
        std::string headers;             // the From and To lines of the mail
        std::string warning;
    };
    const Row rows[] = {
        {"non-ASCII domains go in their IDNA form",
         "anna@b\xC3\xBC"
         "cher.example",
         "bob@m\xC3\xBC"
         "ller.example",
         false,
         true,
         {"MAIL FROM:<anna@xn--bcher-kva.example>\r\n", "RCPT TO:<bob@xn--mller-kva.example>\r\n"},
         "From: <anna@xn--bcher-kva.example>\r\nTo: <bob@xn--mller-kva.example>\r\n",
         ""},
        {"a non-ASCII local part to a server that offers SMTPUTF8",
         "j\xC3\xB6rg@example.org",
         "bob@example.net",
         true,
         true,
         {"MAIL FROM:<j\xC3\xB6rg@example.org> SMTPUTF8\r\n", "RCPT TO:<bob@example.net>\r\n"},
         "From: <j\xC3\xB6rg@example.org>\r\nTo: <bob@example.net>\r\n",
         ""},
        {"a non-ASCII local part to a server that does not",
         "anna@example.org",
         "j\xC3\xB6rg@example.net",
         false,
         false,
         {},
         "",
         "warning: The mail was not sent: the address \"j\xC3\xB6rg@example.net\" has characters "
         "outside ASCII before the @, and the server does not take such addresses (it does not "
         "offer SMTPUTF8)."},
    };
    testing::ScratchFolder folder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HostileSmtpOptions options;
        if (row.offersSmtpUtf8) {
            options.replies["ehlo"] = "250-hostile.test\r\n250-8BITMIME\r\n250 SMTPUTF8\r\n";
        }
        HostileSmtpServer server(options, folder.path());
        MailAccount account = accountFor(server);
        account.UserAddress = row.sender;
        RecordingSmtpUi ui;
        EXPECT_EQ(SendInternetMail("x\r\n", account, row.recipient, "Game", ui), row.sent);
        std::vector<std::string> envelope;
        for (const std::string& line : server.commandLines()) {
            if (line.starts_with("MAIL") || line.starts_with("RCPT")) {
                envelope.push_back(line);
            }
        }
        EXPECT_EQ(envelope, row.lines);
        const auto messages = server.messages();
        ASSERT_EQ(messages.size(), row.sent ? 1u : 0u);
        if (row.sent) {
            EXPECT_NE(messages[0].find("\r\n" + row.headers), std::string::npos) << messages[0];
        } else {
            const Calls calls = ui.calls();
            EXPECT_EQ(calls[calls.size() - 2],
                      testing::namingServer(row.warning, account.Server, account.Port.text(),
                                            testing::SendingBySmtp));
            // Left before the envelope, with the reply to EHLO.
            EXPECT_EQ(server.verbs(), std::vector<std::string>{"EHLO"});
        }
    }
}

}  // namespace
}  // namespace varnel
