/*
 * Turns error numbers into the sentences a user reads. The table pairs each number with its text;
 * a look-up finds the text, and the message builder puts the number before it. Another function
 * adds which server, port and kind of session a message concerns, and the last one maps a failed
 * connection's errno to a number of the table. Nothing here keeps state: the table is constant,
 * and each function works from its arguments alone.
 */
#include "mail/mailerrors.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

#include "mail/smtpreply.h"

namespace varnel {

namespace {

// The texts serve the error numbers of the resolver (socket errors less 10000), of the SMTP
// client and of the component families the numbers were taken from; the wording, typing errors
// included, is what users of earlier versions have seen and reported.
constexpr std::array<std::pair<int, const char*>, 98> ErrorTexts{{
    {0, "No error."},
    {4, "System level interrupt interrupted socket operation."},
    {9, "Generic error for invalid format (bad format)."},
    {13, "Generic error for access violation."},
    {14, "Generic error for fault."},
    {22, "Generic error for invalid format, entry, etc."},
    {24, "Generic file error."},
    {25,
     "The IP address provided is not valid or the host specified by the IP address does not "
     "exist."},
    {38, "Invalid socket or not connected to remote."},
    {48, "The specified address is already in use."},
    {49, "The specified address is not available."},
    {50, "The connected network is not available."},
    {51, "The connected network is not reachable."},
    {52, "The connected network connection has been reset."},
    {53, "The current connection has been aborted by the network or intermediate services."},
    {54, "The current socket connection has been reset."},
    {57, "The current socket has not been connected."},
    {58, "The connection has been shutdown."},
    {60, "The current connection has timed-out."},
    {61, "The requested connection has been refused by the remote host."},
    {63, "Specified host name is too long."},
    {64, "Remote host is currently unavailable."},
    {65, "Remote host is currently unreachable."},
    {91, "Remote system is not ready."},
    {92, "Current socket version is not supported by the application."},
    {93, "Socket API is not initialized."},
    {101, "Socket has been disconnected."},
    {110, "A restart marker has been received from the remote host."},
    {120, "FTP service will be ready later."},
    {125, "FTP data connection is already open."},
    {150, "FTP file status is OK."},
    {200, "FTP command is OK."},
    {202, "FTP command is not implemented."},
    {210, "No mail connection is available."},
    {211, "Originating e-mail address is invalid."},
    {212, "Destination e-mail address is invalid."},
    {213, "Domain name provided to SMTP is invalid."},
    {214, "Cannot send e-mail data."},
    {215, "Cannot end the transmission of e-mail."},
    {216, "Unable to end the e-mail session."},
    {217, "CC address(es) are invalid."},
    {220, "FTP service is ready for new user."},
    {221, "POP statistics unavailable."},
    {222, "POP e-mail list is unavailable."},
    {223, "Invalid POP account user name."},
    {224, "Invalid POP account user password."},
    {225, "Unable to logoff of POP server."},
    {226, "Unable to delete mail."},
    {227, "Unable to get mail."},
    {228, "Unable to undelete mail."},
    {229, "Unable to retrieve UIDL information."},
    {230, "Unable to log into FTP server."},
    {250, "Requested file action OK, completed."},
    {257, "Path created."},
    {331, "Invalid FTP password."},
    {332, "Invalid FTP account."},
    {350, "File aciton pending further information."},
    {400, "Service disconnected."},
    {411, "No such newsgroup."},
    {412, "No newsgroup selected for operation."},
    {420, "No article has been selected."},
    {421, "No next article available in selected group."},
    {422, "No previous article available in selected group."},
    {423, "No such article available in selected group."},
    {425, "Cannot open data connection."},
    {426, "Connection closed; transfer aborted."},
    {430, "No such article available in selected group."},
    {435, "Article not wanted, do not send to server."},
    {436, "Transfer failed, try again later."},
    {437, "Article rejected, do no resend."},
    {440, "Posting of articles not allowed."},
    {441, "Posting of the article failed."},
    {450, "Requested file action not taken."},
    {451, "Local error in processing."},
    {452, "Insufficient storage space in system."},
    {500, "Syntax error, command unrecognized."},
    {501, "Syntax error in arguments."},
    {502, "Access is restricted or denied."},
    {503, "Program fault, operation not performed."},
    {504, "FTP command not implemented."},
    {530, "Not logged into remote host."},
    {532, "Need account on remote host to store files."},
    {550, "Requested action not taken."},
    {551, "Page type unknown."},
    {552, "Exceeded storage allocation."},
    {553, "File name not allowed."},
    {926, "Local file is invalid."},
    {927, "Local file is invalid."},
    {1001, "Host not found."},
    {1002, "Not authorized, host not found."},
    {1003, "Non-recoverable error."},
    {1004, "No data available for request."},
    {1010, "Query requires an output file."},
    {1011, "Unable to execute application."},
    {1012, "Unable to send data."},
    {1013, "Unable to connect to remote."},
    {1100, "Invalid or unsupported attachment."},
    {11000, "Requested operation already being executed.  Retry the request or continue."},
}};

}  // namespace

std::string MailErrorText(int number) {
    // The binary search needs the rows in ascending order of number; a row put in out of place
    // could make itself or others impossible to find. The row count is part of the array's type,
    // so it has to change with the rows: set too high, it would leave a last row of 0 with a null
    // text, which also breaks the order.
    const auto it = std::lower_bound(
        ErrorTexts.begin(), ErrorTexts.end(), number,
        [](const std::pair<int, const char*>& row, int n) { return row.first < n; });
    // lower_bound gives the first row not below the number, which need not be a match: 55 lands on
    // the row of 57 and is unknown. For a number above 11000 there is no such row, so the end must
    // be ruled out before the row is read.
    if (it != ErrorTexts.end() && it->first == number) {
        return it->second;
    }
    return "Unknown error code.";
}

std::string mailErrorMessage(int number) {
    // The number stays in front even when the table lacks it, so that it can still be reported:
    // 1001 gives "1001 - Host not found.", and 55 gives "55 - Unknown error code."
    return std::to_string(number) + " - " + MailErrorText(number);
}

// Adds one sentence to a finished message. With server "mail.example.org" and port 587, "1001 -
// Host not found." gains " Server: mail.example.org, port 587 (sending by SMTP)."
std::string withMailServer(const std::string& message, MailServerUse use, const std::string& server,
                           int port) {
    // Stands for whatever use the branches below do not name, so a new MailServerUse would be told
    // as sending until it gets a branch.
    const char* what = "sending by SMTP";
    if (use == MailServerUse::ReadingInbox) {
        what = "reading the inbox by IMAP";
    } else if (use == MailServerUse::MarkingRead) {
        what = "marking the mail as read by IMAP";
    }
    std::string text = message;
    // Closes the message only when it has no end mark yet, so the added sentence neither runs into
    // it nor follows two full stops. The empty test comes first because back() needs a character.
    if (!text.empty() && text.back() != '.' && text.back() != '!' && text.back() != '?') {
        text += '.';
    }
    // The server name is text from the setup: quotableText turns controls into blanks and cuts it
    // after 100 characters. An empty name is said outright, since "Server: ," would tell the user
    // nothing.
    const std::string name = server.empty() ? "(none set)" : quotableText(server, 100);
    return text + " Server: " + name + ", port " + std::to_string(port) + " (" + what + ").";
}

// The table does not use the platform's errno values, so these must be translated and never looked
// up directly. On Linux ENETUNREACH is 101, which the table would word as "Socket has been
// disconnected."; here it becomes 51, "The connected network is not reachable." The case labels
// use the errno names, so the mapping does not depend on their values.
int connectFailureNumber(long osErrno) {
    switch (osErrno) {
        case ECONNREFUSED:
            return 61;  // refused by the remote host
        case ETIMEDOUT:
            return MailTimedOut;
        case ENETUNREACH:
            return 51;  // network not reachable
        case EHOSTUNREACH:
            return 65;  // host unreachable
        // Takes in 0 as well, when no errno is known: the failure is then told as 1013, "Unable to
        // connect to remote.", and not as the table's 0, "No error."
        default:
            return 1013;  // unable to connect, for any other cause
    }
}

}  // namespace varnel
