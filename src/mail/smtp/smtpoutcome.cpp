/*
 * Turns an ended SMTP session into the one result the user sees. The entry point at the end works
 * by precedence: mail the server took is a success whatever followed, then come the reasons for
 * which the session stopped itself, then the state in which the mail may have arrived unconfirmed,
 * and only then libcurl's error code. That last case goes to a helper which prefers a refusing
 * reply stored by the session over the code, since the reply says more. Nothing here changes the
 * session; it has to be over, with its replies and libcurl's error text still readable.
 */
#include "smtp/smtpoutcome.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "mail/mailaddress.h"
#include "mail/mailerrors.h"
#include "mail/smtpreply.h"

namespace varnel {

namespace {

// Numbers that go into the result and pick the message text through mailErrorMessage. Failures
// worded in this code carry -1 instead.
constexpr int BadFormat = 9;
constexpr int ConnectionReset = 54;
constexpr int ConnectionShutdown = 58;
constexpr int HostNotFound = 1001;
constexpr int SenderRefused = 211;
constexpr int RecipientRefused = 212;
constexpr int DomainRefused = 213;
constexpr int DataRefused = 214;

// The leading space matters: the text is appended directly to a message from the table.
constexpr const char* MayHaveArrived =
    " The whole mail had been sent, but the server did not confirm it: it may have arrived all "
    "the same, so ask the recipient before sending it again.";

// The server's reply as the end of a message, with what kind of refusal it is.
std::string replySentence(const SmtpReply& reply) {
    // A session that never got the reply leaves its text empty; the message then ends without a
    // sentence about it, so callers need not check first.
    if (reply.text.empty()) {
        return std::string();
    }
    switch (refusalKind(reply.code)) {
        case RefusalKind::Temporary:
            return " The server's reply, a temporary refusal (sending again later may succeed): " +
                   reply.text;
        case RefusalKind::Permanent:
            return " The server's reply, a permanent refusal: " + reply.text;
        case RefusalKind::None:
            break;
    }
    return " The server's reply: " + reply.text;
}

// `more` is joined without a separator, so it must be empty or begin with a space, as the result
// of replySentence does.
MailResult tableError(int number, const std::string& more = std::string()) {
    return MailResult{number, mailErrorMessage(number) + more, false};
}

// For failures that have no number in the table. The default reply has no text and adds nothing.
MailResult ownError(const std::string& text, const SmtpReply& reply = {}) {
    return MailResult{-1, text + replySentence(reply), false};
}

// libcurl may leave its error buffer empty, so the general text for the code stands in. Line ends
// and full stops are cut from the end because the callers close the sentence themselves:
// "Connection died.\n" becomes "Connection died".
std::string detail(const char* errorText, CURLcode code) {
    std::string text =
        errorText != nullptr && errorText[0] != '\0' ? errorText : curl_easy_strerror(code);
    while (!text.empty() && (text.back() == '\n' || text.back() == '.')) {
        text.pop_back();
    }
    return text;
}

// Code 0 means that no reply was stored for this step, which is not a refusal. Of the others the
// first digit decides: 250 and 354 pass (2 and 3), 421 and 550 are refusals (4 and 5).
bool refused(const SmtpReply& reply) {
    return reply.code != 0 && reply.code / 100 != 2 && reply.code / 100 != 3;
}

// 530 authentication required, 534 mechanism too weak, 538 encryption required.
bool wantsLoginOrEncryption(const SmtpReply& reply) {
    return reply.code == 530 || reply.code == 534 || reply.code == 538;
}

// Without a reset reported by the system, an errno of 0 included, the connection counts as shut
// down.
int connectionNumber(long osErrno) {
    return osErrno == ECONNRESET ? ConnectionReset : ConnectionShutdown;
}

// Called only for a server found to expect TLS from the first byte. The session does not look for
// that when SSL/TLS is already chosen, so two names are enough.
std::string securityName(MailSecurity security) {
    return security == MailSecurity::StartTls ? "STARTTLS" : "no encryption";
}

// Shared by the refusals of MAIL and RCPT, as servers differ in where they ask for this. STARTTLS
// is advised only if the setup uses no encryption and the server listed it; otherwise the advice
// would change nothing or could not work.
MailResult loginOrEncryptionFirst(const SmtpRequest& request, const SmtpSession& session,
                                  const SmtpReply& reply) {
    if (request.security == MailSecurity::None && session.starttlsOffered()) {
        return ownError(
            "The mail was not sent: the server asks for encryption first, and it offers it by "
            "STARTTLS: choose STARTTLS as the security in Mail Setup.",
            reply);
    }
    return ownError(
        "The mail was not sent: the server asks for a login or for encryption first, which the "
        "mail setup does not give.",
        reply);
}

// A refusal of the recipient says by its enhanced status code whether the address is at fault:
// X.1.X is about the address, X.7.X is the server's policy (a sender the login may not use,
// relaying), anything else is about the mail or the server.
MailResult recipientRefusal(const SmtpRequest& request, const SmtpSession& session) {
    const SmtpReply& reply = session.rcptReply();
    // Has to come before the look at the enhanced status: a reply such as "530 5.7.0" would
    // otherwise be reported as a policy refusal, and the hint about the mail setup would be lost.
    if (wantsLoginOrEncryption(reply)) {
        return loginOrEncryptionFirst(request, session, reply);
    }
    const std::optional<EnhancedStatus> status = enhancedStatus(reply.code, reply.rest);
    // The enhanced status, where there is one, decides alone; the plain code counts only without
    // it. So "550 5.1.1" blames the address, "550 5.7.1" goes on to the policy message despite its
    // 550, and a bare 550 blames the address.
    if (status ? status->subject == 1
               : (reply.code == 550 || reply.code == 551 || reply.code == 553)) {
        return tableError(RecipientRefused, replySentence(reply));
    }
    if (status && status->subject == 7) {
        return ownError(
            "The mail was not sent: the server refused it by its policy, which is not about the "
            "recipient's address (a sender address the login may not use is refused this way).",
            reply);
    }
    return ownError(
        "The mail was not sent: the server refused it at the recipient, for a reason other than "
        "the recipient's address.",
        reply);
}

// Looks at the sender first and returns the address as the user wrote it, shortened for display.
// The result is empty when neither address needs SMTPUTF8, but the session stops for that reason
// only when one does.
std::string addressNeedingSmtpUtf8(const SmtpRequest& request) {
    for (const std::string* text : {&request.sender, &request.recipient}) {
        const MailAddressReading reading = readMailAddress(*text);
        if (reading.address && !reading.address->asciiLocalPart()) {
            return quotableText(*text, 100);
        }
    }
    return std::string();
}

// The failure libcurl gave, told from the reply that came in place of the one it needed where
// there is one.
MailResult failure(const SmtpRequest& request, const SmtpSession& session, const SmtpEnd& end) {
    const CURLcode code = end.code;
    // The replies are gone through in the order of the session, so the earliest refused step is
    // the one reported. They come before the switch because libcurl's code alone does not tell
    // which command was refused or why.
    if (refused(session.greeting())) {
        return ownError("The mail was not sent: the server refused the session.",
                        session.greeting());
    }
    if (refused(session.mailReply())) {
        if (wantsLoginOrEncryption(session.mailReply())) {
            return loginOrEncryptionFirst(request, session, session.mailReply());
        }
        return tableError(SenderRefused, replySentence(session.mailReply()));
    }
    if (refused(session.rcptReply())) {
        return recipientRefusal(request, session);
    }
    if (refused(session.dataReply())) {
        return tableError(DataRefused, replySentence(session.dataReply()));
    }
    // The reply after the message text gets the same number as one to DATA itself: in both cases
    // the server declined the content, not an address.
    if (refused(session.bodyReply())) {
        return tableError(DataRefused, replySentence(session.bodyReply()));
    }
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return tableError(MailTimedOut);
        case CURLE_COULDNT_CONNECT:
            return tableError(connectFailureNumber(end.osErrno));
        case CURLE_COULDNT_RESOLVE_HOST:
            return tableError(HostNotFound);
        case CURLE_USE_SSL_FAILED:
            // A stored refusal means that the server listed STARTTLS but declined the command.
            // With no such reply, the extension is taken as not offered.
            if (refused(session.starttlsReply())) {
                return ownError(
                    "The mail was not sent: the server refused to start encryption (STARTTLS), "
                    "which the mail setup asks for.",
                    session.starttlsReply());
            }
            return MailResult{-1,
                              "The mail was not sent: the server does not offer encryption "
                              "(STARTTLS), and the mail setup asks for it.",
                              false};
        case CURLE_PEER_FAILED_VERIFICATION:
            return ownError(
                "The mail was not sent: the server's certificate could not be verified (" +
                detail(end.errorText, code) + ").");
        case CURLE_SSL_CACERT_BADFILE:
            return ownError("The mail was not sent: the file of trusted certificates \"" +
                            request.caFile + "\" could not be read.");
        case CURLE_SSL_CONNECT_ERROR: {
            std::string text =
                "The mail was not sent: no encrypted connection could be set up with the "
                "server (" +
                detail(end.errorText, code) + ").";
            // What OpenSSL says when the first bytes back are no TLS record but text: the
            // server greets in the clear, as one does that expects STARTTLS.
            if (request.security == MailSecurity::SslTls &&
                detail(end.errorText, code).find("wrong version number") != std::string::npos) {
                text +=
                    " The server answered without encryption, as a server does that expects "
                    "STARTTLS on this port (often 587): choose STARTTLS as the security in Mail "
                    "Setup.";
            }
            return ownError(text);
        }
        case CURLE_LOGIN_DENIED:
            // The session does not store a 334, which only asks for the next step of the login, so
            // a code here is the server's final answer. Code 0 means that no login was answered at
            // all.
            if (session.authReply().code != 0) {
                return ownError("The mail was not sent: the server refused the login \"" +
                                    request.login + "\".",
                                session.authReply());
            }
            return ownError(
                "The mail was not sent: the server offers no way of logging in that this "
                "program knows.");
        case CURLE_REMOTE_ACCESS_DENIED:
            // HELO is tried after a failed EHLO, so its reply is the later one and is quoted
            // first. If neither was refused, the general message at the end applies.
            if (refused(session.heloReply())) {
                return tableError(DomainRefused, replySentence(session.heloReply()));
            }
            if (refused(session.ehloReply())) {
                return tableError(DomainRefused, replySentence(session.ehloReply()));
            }
            break;
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
            // A connection closed without any data is a shutdown by itself; for the other two the
            // system's error number tells a reset from a shutdown.
            return tableError(code == CURLE_GOT_NOTHING ? ConnectionShutdown
                                                        : connectionNumber(end.osErrno));
        default:
            break;
    }
    return ownError("The mail could not be sent: " + detail(end.errorText, code) + ".",
                    session.lastReply());
}

}  // namespace

MailResult smtpOutcome(const SmtpRequest& request, const SmtpSession& session, const SmtpEnd& end) {
    // Either view is enough. The session may have seen the 250 for the message while libcurl was
    // still waiting for the reply to QUIT, and was then cut off by a cancel or the time limit.
    if ((end.finished && end.code == CURLE_OK) || session.accepted()) {
        // The server took the mail; whatever went wrong while leaving does not undo that.
        return MailResult{0, MailSentText, false};
    }
    // These stops are the cause, and the error libcurl gives after them is only their effect, so
    // they are told first. A cancel and the time limit fall through, because their message depends
    // on how much had been sent.
    switch (session.stop()) {
        case SmtpStop::Garbage: {
            const SmtpReply& line = session.garbage();
            std::string what = " The server sent a line that is no SMTP reply: " + line.text;
            // `text` is the line made fit for display and `rest` the line as received. Both empty
            // is an empty line; only `text` empty means that nothing in it could be shown.
            if (line.rest.empty()) {
                what = " The server sent an empty line instead of a reply.";
            } else if (line.text.empty()) {
                what = " The server sent a line of control characters instead of a reply.";
            }
            return tableError(BadFormat, what);
        }
        case SmtpStop::NoAuth:
            // Choosing STARTTLS helps only while the connection is still in the clear; on an
            // encrypted one the server simply has no login to offer.
            if (session.starttlsOffered() && !session.tlsUp()) {
                return ownError(
                    "The mail was not sent: the server offers a login only over an encrypted "
                    "connection, and it offers one by STARTTLS: choose STARTTLS as the security "
                    "in Mail Setup, so that the login \"" +
                    request.login + "\" can be used.");
            }
            return MailResult{-1,
                              "The mail was not sent: the server offers no login (AUTH), so the "
                              "login \"" +
                                  request.login + "\" could not be used. The server's reply: " +
                                  session.lastReply().text,
                              false};
        case SmtpStop::NoSmtpUtf8:
            return ownError("The mail was not sent: the address \"" +
                            addressNeedingSmtpUtf8(request) +
                            "\" has characters outside ASCII before the @, and the server does "
                            "not take such addresses (it does not offer SMTPUTF8).");
        case SmtpStop::ImplicitTls:
            return ownError(
                "The mail was not sent: the server at port " + std::to_string(request.port) +
                " expects encryption from its first byte (SSL/TLS, often on port "
                "465), and the mail setup asks for " +
                securityName(request.security) + ": choose SSL/TLS as the security in Mail Setup.");
        default:
            break;
    }
    // The server had agreed to take the data, all of it was written and no reply to it came. The
    // outcome is unknown, and a plain failure message could lead the user to send the mail twice.
    if (session.awaitingEndOfDataReply()) {
        if (session.stop() == SmtpStop::Cancelled) {
            return MailResult{-1,
                              "Sending was cancelled after the whole mail had been sent, before "
                              "the server confirmed it: it may have arrived all the same, so ask "
                              "the recipient before sending it again.",
                              true};
        }
        // The session's deadline and libcurl's own limit come from the same setting, so either may
        // run out first.
        if (session.stop() == SmtpStop::TimedOut || end.code == CURLE_OPERATION_TIMEDOUT) {
            return tableError(MailTimedOut, MayHaveArrived);
        }
        // A connection that could not be written to any more lost the end of the data; one
        // that closed while the reply was awaited may have taken the mail first.
        if (end.finished && (end.code == CURLE_RECV_ERROR || end.code == CURLE_GOT_NOTHING)) {
            return tableError(
                end.code == CURLE_RECV_ERROR ? connectionNumber(end.osErrno) : ConnectionShutdown,
                MayHaveArrived);
        }
    }
    // libcurl's own verdict on the session comes first; a cancel or a time limit that only cut
    // the wait for QUIT after it changes nothing.
    if (end.finished && end.code != CURLE_ABORTED_BY_CALLBACK) {
        return failure(request, session, end);
    }
    // Here the whole mail was not yet waiting for its confirmation, so a cancel or time limit is
    // reported without the warning that it may have arrived.
    if (session.stop() == SmtpStop::Cancelled) {
        return MailResult{-1, CancelledText, true};
    }
    if (session.stop() == SmtpStop::TimedOut) {
        return tableError(MailTimedOut);
    }
    if (!end.finished) {
        return MailResult{-1, "The mail could not be sent: the SMTP library stopped.", false};
    }
    // Reached when a callback ended the transfer for another reason, such as a QUIT left
    // unanswered. A refusal stored earlier in the session is still found and reported.
    return failure(request, session, end);
}

}  // namespace varnel
