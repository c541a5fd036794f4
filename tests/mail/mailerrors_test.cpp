/*
 * Checks the wording of mail failures in the three steps by which it is built. A number is looked
 * up in a table of texts, the message form puts that number in front, and withMailServer adds the
 * server, its port and the action that failed. A failed connect enters one step earlier, where
 * connectFailureNumber turns the system's errno into a table number. The tests are tables of rows
 * that compare whole strings, so a changed blank or full stop in a text fails them.
 */
#include "mail/mailerrors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace varnel {
namespace {

TEST(MailErrorText, TableAndUnknownNumbers) {
    struct Row {
        const char* name;
        int number;
        const char* text;
    };
    // Only an exact number finds its text: 5 lies between the rows for 0 and 60 and gets the
    // unknown text, as do 999 and -1. The rows for 423 and 430 share one text, so a text does not
    // lead back to a single number.
    const Row rows[] = {
        {"no error", 0, "No error."},
        {"time-out", 60, "The current connection has timed-out."},
        {"refused connection", 61, "The requested connection has been refused by the remote host."},
        {"sender refused", 211, "Originating e-mail address is invalid."},
        {"recipient refused", 212, "Destination e-mail address is invalid."},
        {"data refused", 214, "Cannot send e-mail data."},
        {"shared text 423", 423, "No such article available in selected group."},
        {"shared text 430", 430, "No such article available in selected group."},
        {"typing error kept", 350, "File aciton pending further information."},
        {"host not found", 1001, "Host not found."},
        {"two blanks kept", 11000,
         "Requested operation already being executed.  Retry the request or continue."},
        {"not in the table", 999, "Unknown error code."},
        {"negative", -1, "Unknown error code."},
        {"between rows", 5, "Unknown error code."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MailErrorText(row.number), row.text);
    }
}

TEST(MailErrorText, MessageForm) {
    // The number shown is the one passed in, even when the table lacks it: -5 keeps its sign and
    // its value before the unknown text.
    EXPECT_EQ(mailErrorMessage(1001), "1001 - Host not found.");
    EXPECT_EQ(mailErrorMessage(999), "999 - Unknown error code.");
    EXPECT_EQ(mailErrorMessage(-5), "-5 - Unknown error code.");
}

// A connect that failed is told by the system's reason, any other reason as "cannot connect".
TEST(MailErrorText, ConnectFailuresByTheSystemsReason) {
    // The rows use the errno macros because their values differ between platforms: ECONNREFUSED is
    // 111 on Linux, while the message expected here begins with 61. The number shown is therefore
    // the table's own and not the raw errno. EACCES and 0 have no row of their own and both end at
    // 1013.
    const struct {
        const char* name;
        long osErrno;
        const char* message;
    } rows[] = {
        {"refused", ECONNREFUSED,
         "61 - The requested connection has been refused by the remote host."},
        {"timed out", ETIMEDOUT, "60 - The current connection has timed-out."},
        {"no network", ENETUNREACH, "51 - The connected network is not reachable."},
        {"no route to the host", EHOSTUNREACH, "65 - Remote host is currently unreachable."},
        {"another reason", EACCES, "1013 - Unable to connect to remote."},
        {"no reason given", 0, "1013 - Unable to connect to remote."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(mailErrorMessage(connectFailureNumber(row.osErrno)), row.message);
    }
}

// The table's text stays as it was, followed by the server, its port and what was being done.
TEST(MailErrorText, AFailureNamesTheServer) {
    // The sentence about the server follows a message that ends in exactly one full stop: "Host
    // not found." keeps its own, while "550 No" is given one first. An empty server name is shown
    // as "(none set)". CR and LF in a name become one blank each, so "mx\r\nQUIT" is shown as "mx
    // QUIT" with two blanks and the message stays on one line.
    const struct {
        const char* name;
        std::string message;
        MailServerUse use;
        const char* server;
        int port;
        const char* shown;
    } rows[] = {
        {"sending", mailErrorMessage(1001), MailServerUse::Sending, "smtp.example.org", 587,
         "1001 - Host not found. Server: smtp.example.org, port 587 (sending by SMTP)."},
        {"reading the inbox", mailErrorMessage(61), MailServerUse::ReadingInbox, "imap.example.org",
         993,
         "61 - The requested connection has been refused by the remote host. Server: "
         "imap.example.org, port 993 (reading the inbox by IMAP)."},
        {"marking a mail read",
         "The mail could not be marked as read: the server ended the session.",
         MailServerUse::MarkingRead, "127.0.0.1", 143,
         "The mail could not be marked as read: the server ended the session. Server: 127.0.0.1, "
         "port 143 (marking the mail as read by IMAP)."},
        {"a server's reply ends the message", "212 - Destination e-mail address is invalid. 550 No",
         MailServerUse::Sending, "mx", 25,
         "212 - Destination e-mail address is invalid. 550 No. Server: mx, port 25 (sending by "
         "SMTP)."},
        {"no server set", mailErrorMessage(1001), MailServerUse::Sending, "", 587,
         "1001 - Host not found. Server: (none set), port 587 (sending by SMTP)."},
        {"a server name with a line end", mailErrorMessage(1001), MailServerUse::Sending,
         "mx\r\nQUIT", 25, "1001 - Host not found. Server: mx  QUIT, port 25 (sending by SMTP)."},
    };
    for (const auto& row : rows) {
        // The expectation below does not stop the loop, so several rows can fail in one run; the
        // trace tells which row a failure belongs to.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(withMailServer(row.message, row.use, row.server, row.port), row.shown);
    }
}

}  // namespace
}  // namespace varnel
