/*
 * Turns the end of a failed IMAP session into the result the user reads. What the session noted
 * (why it was stopped, which transfer ran, what the server refused or said on leaving) is weighed
 * together with libcurl's code, error text and system error number. The causes are tried from the
 * surest to the vaguest: a stop of the session, a transfer that never finished, an answer too
 * long, encryption, then the remaining codes. A result carries either a number with its message
 * from the mail error table, or -1 with a sentence put together here. Nothing in the session is
 * changed.
 */
#include "imap/imapoutcome.h"

#include <cerrno>
#include <optional>

#include "mail/mailerrors.h"
#include "mail/smtpreply.h"

namespace varnel {

namespace {

// These are numbers for mailErrorMessage, not errno values: transferFailure compares the system's
// number with ECONNRESET and only then picks one of them.
constexpr int ConnectionReset = 54;
constexpr int ConnectionShutdown = 58;
// curlimap.cpp declares the same number for a host name refused before connecting. The two must
// stay equal, so that a bad name and one that does not resolve give the same message.
constexpr int HostNotFound = 1001;

// The text goes on in lower case after the colon and blank, so sentences handed to ownError start
// with a small letter.
std::string opening(ImapPurpose purpose) {
    return purpose == ImapPurpose::ReadInbox ? "The inbox could not be read: "
                                             : "The mail could not be marked as read: ";
}

// `more` is joined without a separator and has to bring its own leading blank, as the text of
// silenceHint does.
MailResult tableError(int number, const std::string& more = std::string()) {
    return MailResult{number, mailErrorMessage(number) + more, false};
}

// Nothing is added after `text`, so it must end its own sentence. An empty reply drops the whole
// addition: for ReadInbox, "the IMAP library stopped." becomes "The inbox could not be read: the
// IMAP library stopped."
MailResult ownError(ImapPurpose purpose, const std::string& text,
                    const std::string& reply = std::string()) {
    return MailResult{
        -1, opening(purpose) + text + (reply.empty() ? "" : " The server's reply: " + reply),
        false};
}

// The error text can be empty, since run() clears the buffer before a transfer and libcurl need
// not fill it; the general text for the code stands in then. Periods and newlines at the end go
// because callers close the sentence themselves: "Failed.\n" becomes "Failed", and the caller's
// "." or ")." follows.
std::string detail(const std::string& errorText, CURLcode code) {
    std::string text = !errorText.empty() ? errorText : curl_easy_strerror(code);
    while (!text.empty() && (text.back() == '\n' || text.back() == '.')) {
        text.pop_back();
    }
    return text;
}

std::string quoted(const std::string& text) {
    return "\"" + quotableText(text, 100) + "\"";
}

// A server that takes the connection and keeps silent may be waiting for TLS.
std::string silenceHint(const ImapRequest& request, const ImapSession& session) {
    if (session.anythingReceived() || request.security == MailSecurity::SslTls) {
        return std::string();
    }
    return " The server said nothing after the connection, as a server does that expects "
           "encryption from its first byte (SSL/TLS, often on port 993): if this is such a port, "
           "choose SSL/TLS as the incoming security in Mail Setup.";
}

// What a command of the session's own was for.
std::string commandName(ImapTransfer transfer) {
    // Each phrase has to fit after both "when asked to" and "the server refused to". Without a
    // default label the compiler can warn when a new transfer has no phrase.
    switch (transfer) {
        case ImapTransfer::Search:
            // This also names the NOOP that opens INBOX before a search in parts, as it runs as a
            // Search transfer too.
            return "search the inbox";
        case ImapTransfer::Examine:
            return "open the inbox for reading only";
        case ImapTransfer::Items:
            return "tell the sizes and flags of the mails";
        case ImapTransfer::Body:
            return "give a mail";
        case ImapTransfer::Store:
            // readInboxOn runs a Store as well, to take \Seen away again, but ignores how it ends,
            // so this wording is needed for marking alone.
            return "mark the mail as read";
        case ImapTransfer::Close:
            return "end the session";
    }
    return "carry out a command";
}

// libcurl gives the same code for a refused login and for an INBOX it could not open, so the phase
// of the noted refusal tells them apart. A refusal goes before LOGINDISABLED because it carries
// the server's own words.
MailResult loginFailure(const ImapRequest& request, const ImapSession& session, ImapPurpose p) {
    const ImapReply& refusal = session.refusal();
    if (refusal.status != ImapStatus::None && refusal.phase == ImapPhase::Select) {
        return ownError(p,
                        "the server has no mailbox INBOX for the login " + quoted(request.login) +
                            ", or does not let it be opened.",
                        refusal.text);
    }
    if (refusal.status != ImapStatus::None && refusal.phase == ImapPhase::Login) {
        return ownError(p, "the server refused the login " + quoted(request.login) + ".",
                        refusal.text);
    }
    if (session.loginDisabled()) {
        return ownError(p, "the server does not let the login " + quoted(request.login) +
                               " be used over this connection (it says LOGINDISABLED), as a "
                               "server does that asks for encryption first: choose STARTTLS or "
                               "SSL/TLS as the incoming security in Mail Setup.");
    }
    // Left by elimination: neither the login nor the mailbox was refused, and logins were not
    // disabled, so no login was attempted that the server could turn down.
    return ownError(p,
                    "the server offers no way of logging in that this program knows, so the "
                    "login " +
                        quoted(request.login) + " could not be used.");
}

}  // namespace

// The code alone is not enough, as both also stand for other faults; libcurl's wording decides.
// readInboxOn relies on this to search again in parts. Should the wording no longer match, a
// CURLE_RECV_ERROR of this kind would be told as a lost connection and the second reading would
// not take place.
bool answerTooLongForCurl(const ImapEnd& end) {
    return end.finished && (end.code == CURLE_RECV_ERROR || end.code == CURLE_WEIRD_SERVER_REPLY) &&
           end.errorText.find("Too large response") != std::string::npos;
}

namespace {

// A session the program's side stopped: by Cancel, the time limit, a server that speaks no IMAP,
// a line too long for libcurl; nullopt for any other end.
std::optional<MailResult> stopFailure(const ImapRequest& request, const ImapSession& session,
                                      ImapPurpose purpose) {
    switch (session.stop()) {
        case ImapStop::Cancelled:
            // The only result here whose last field is true: it marks an end the user asked for,
            // not a fault.
            return MailResult{-1,
                              purpose == ImapPurpose::ReadInbox
                                  ? FetchCancelledText
                                  : "Marking the mail as read was cancelled.",
                              true};
        // run() gives libcurl the time left until the session's own deadline, so either side may
        // notice the end first. CURLE_OPERATION_TIMEDOUT therefore gets the same number and hint
        // in transferFailure.
        case ImapStop::TimedOut:
            return tableError(MailTimedOut, silenceHint(request, session));
        case ImapStop::NotImap:
            if (session.greeting().empty()) {
                return ownError(purpose, "the server at port " + std::to_string(request.port) +
                                             " greeted with an empty line, which no IMAP server "
                                             "sends.");
            }
            return ownError(purpose, "the server at port " + std::to_string(request.port) +
                                         " does not answer as an IMAP server does. It greeted "
                                         "with: " +
                                         session.greeting());
        case ImapStop::LineTooLong:
            return ownError(purpose, "the server's answer when asked to " +
                                         commandName(session.transfer()) +
                                         " was too long: it sent a line longer than the IMAP "
                                         "library takes whole.");
        // These do not settle the cause, so imapFailure goes on to what libcurl reported.
        // readInboxOn counts a mail that is too large and moves on, and succeeded() accepts an
        // unanswered LOGOUT.
        case ImapStop::TooLarge:
        case ImapStop::LogoutUnanswered:
        case ImapStop::None:
            break;
    }
    return std::nullopt;
}

// A failure to set up the encrypted connection libcurl told; nullopt for any other code.
std::optional<MailResult> encryptionFailure(const ImapRequest& request, const ImapSession& session,
                                            const ImapEnd& end, ImapPurpose purpose) {
    const ImapReply& refusal = session.refusal();
    switch (end.code) {
        case CURLE_USE_SSL_FAILED:
            // The phase is checked so that a refusal of some other command is not quoted as a
            // refusal of STARTTLS.
            if (refusal.status != ImapStatus::None && refusal.phase == ImapPhase::StartTls) {
                return ownError(purpose,
                                "the server refused to start encryption (STARTTLS), which the "
                                "mail setup asks for.",
                                refusal.text);
            }
            return ownError(purpose,
                            "the server does not offer encryption (STARTTLS), and the mail "
                            "setup asks for it.");
        case CURLE_PEER_FAILED_VERIFICATION:
            return ownError(purpose,
                            "the server's certificate is not trusted: it could not be "
                            "verified (" +
                                detail(end.errorText, end.code) + ").");
        case CURLE_SSL_CACERT_BADFILE:
            return ownError(purpose, "the file of trusted certificates " + quoted(request.caFile) +
                                         " could not be read.");
        case CURLE_SSL_CONNECT_ERROR: {
            const std::string what = detail(end.errorText, end.code);
            std::string text =
                "no encrypted connection could be set up with the server (" + what + ").";
            // What OpenSSL says when the first bytes back are no TLS record but text: the
            // server greets in the clear, as one does that expects STARTTLS.
            if (request.security == MailSecurity::SslTls &&
                what.find("wrong version number") != std::string::npos) {
                // Given only when SSL/TLS is chosen, since with STARTTLS already set the advice
                // would name the present setting.
                text +=
                    " The server answered without encryption, as a server does that expects "
                    "STARTTLS on this port (often 143): choose STARTTLS as the incoming security "
                    "in Mail Setup.";
            }
            return ownError(purpose, text);
        }
        default:
            return std::nullopt;
    }
}

// The failure of a session that libcurl ended, told by its code and what the server said.
MailResult transferFailure(const ImapRequest& request, const ImapSession& session,
                           const ImapEnd& end, ImapPurpose purpose) {
    const ImapReply& refusal = session.refusal();
    switch (end.code) {
        case CURLE_OPERATION_TIMEDOUT:
            return tableError(MailTimedOut, silenceHint(request, session));
        case CURLE_COULDNT_CONNECT:
            // The system's error number tells the kinds of connection failure apart; libcurl has
            // one code for them all.
            return tableError(connectFailureNumber(end.osErrno));
        case CURLE_COULDNT_RESOLVE_HOST:
            return tableError(HostNotFound);
        case CURLE_LOGIN_DENIED:
            return loginFailure(request, session, purpose);
        // libcurl's code for a command of the session's own that the server did not answer with
        // OK.
        case CURLE_QUOTE_ERROR:
            return ownError(purpose,
                            "the server refused to " + commandName(session.transfer()) + ".",
                            refusal.text);
        case CURLE_REMOTE_FILE_NOT_FOUND:
            // The URL of a Store that marks a mail names the UIDVALIDITY it was fetched under, and
            // libcurl gives this code when INBOX now has another. For a Body, readInboxOn passes
            // the code on only if the server refused the transfer; otherwise it skips the mail as
            // gone.
            if (session.transfer() == ImapTransfer::Store) {
                return ownError(purpose,
                                "the inbox was renumbered since the mail was fetched (its "
                                "UIDVALIDITY changed), so the mail could not be found in it "
                                "again.");
            }
            return ownError(purpose, "the server could not give the mail.", refusal.text);
        case CURLE_WEIRD_SERVER_REPLY:
            // A BYE says more than libcurl's complaint about the answer, so it is told first.
            if (!session.bye().empty()) {
                return ownError(purpose, "the server ended the session.", session.bye());
            }
            return ownError(purpose, "the server's answer could not be read (" +
                                         detail(end.errorText, end.code) + ").");
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
            if (!session.bye().empty()) {
                return ownError(purpose, "the server ended the session.", session.bye());
            }
            // Only a failed receive with ECONNRESET counts as a reset. A failed send with the same
            // system number, or CURLE_GOT_NOTHING with 0, gives ConnectionShutdown.
            return tableError(end.code == CURLE_RECV_ERROR && end.osErrno == ECONNRESET
                                  ? ConnectionReset
                                  : ConnectionShutdown);
        default:
            break;
    }
    // Any other code is told in libcurl's words, with the period put back that detail() took off.
    return ownError(purpose, detail(end.errorText, end.code) + ".", refusal.text);
}

}  // namespace

// Meant for a transfer already known to have failed. The stop is looked at first because run()
// leaves a stopped transfer unfinished: a Cancel would otherwise be told as "the IMAP library
// stopped."
MailResult imapFailure(const ImapRequest& request, const ImapSession& session, const ImapEnd& end,
                       ImapPurpose purpose) {
    if (std::optional<MailResult> stopped = stopFailure(request, session, purpose)) {
        return *stopped;
    }
    // The multi handle failed before the transfer's result came, so end.code says nothing and must
    // not be read.
    if (!end.finished) {
        return ownError(purpose, "the IMAP library stopped.");
    }
    // This has to come before transferFailure, which would take the same codes for a lost
    // connection or an unreadable answer.
    if (answerTooLongForCurl(end)) {
        return ownError(purpose, "the server's answer when asked to " +
                                     commandName(session.transfer()) +
                                     " was too long: the IMAP library takes at most about 300 KB "
                                     "of lines in answer to one command (" +
                                     detail(end.errorText, end.code) + ").");
    }
    if (std::optional<MailResult> encryption = encryptionFailure(request, session, end, purpose)) {
        return *encryption;
    }
    return transferFailure(request, session, end, purpose);
}

}  // namespace varnel
