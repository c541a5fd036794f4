// One SMTP session through libcurl: connect to an address already looked up, encrypt as the
// account asks, log in when it names a login, and hand over one message to one recipient.
#pragma once

#include <optional>
#include <string>

#include "mail/mailaccount.h"
#include "mail/mailresult.h"

namespace varnel {

struct SmtpRequest {
    // The name the user gave: used in the URL and for the certificate check, never looked up
    // again (the connection is pinned to `address`).
    std::string server;
    // The dotted IPv4 address the look-up found.
    std::string address;
    int port = 587;
    MailSecurity security = MailSecurity::StartTls;
    // The name given in EHLO.
    std::string domain;
    // MAIL FROM and RCPT TO: one mail address each (readMailAddress).
    std::string sender;
    std::string recipient;
    // Empty: no login. The password is only ever handed to libcurl.
    std::string login;
    std::string password;
    // Empty: the system's trusted certificates.
    std::string caFile;
    long connectTimeoutSeconds = 30;
    long sendTimeoutSeconds = 120;
    // The whole message with CR LF lines (buildMailMessage).
    std::string message;
};

// Runs the session on the calling thread (any thread; it touches no window). Reports
// MailStep::Connecting when it starts and MailStep::Sending when the envelope begins (the
// greeting, encryption and login done). Whether the mail went out is libcurl's verdict on the
// server's final reply; the session's own reading of the replies (by the same rule: a line ends
// a reply only when its fourth character is a blank, or it is three digits alone) only explains
// a failure, and a line that is no reply at all ends the session at once.
//
// It stops soon after progress.cancelled() turns true, at any stage; once the server has
// accepted the message the send is a success, and the reply to QUIT is waited for a few seconds
// at most, after a refusal too. A server that keeps silent after the connection is tried with
// TLS, so that a port expecting TLS from the first byte is named as such at once. The result
// holds 0 and "Mail Sent Successfully", an error number of the table with its message (the
// server's reply and whether its refusal is temporary or permanent beside it), -1 with a
// message naming the cause, or `cancelled`. A time-out, a cancel or a closed connection after
// the whole mail was sent and before the server confirmed it says that the mail may have
// arrived. A login is sent only over an encrypted connection unless security is None, and only
// when the server offers one: a server that offers no AUTH (or no SMTPUTF8 for an address that
// needs it) is left before the mail is sent.
MailResult sendSmtp(const SmtpRequest& request, MailProgress& progress);

// The port of the account: its Port, or for an empty Port the usual one of its security (587
// STARTTLS, 465 SSL/TLS, 25 none). nullopt when Port holds no number from 1 to 65535.
std::optional<int> smtpPort(const MailAccount& account);

// The time limits of Mail Setup left empty: to connect, and for the whole session (sending, or
// reading the inbox).
inline constexpr long DefaultConnectSeconds = 30;
inline constexpr long DefaultSessionSeconds = 120;

// The text shown for a mail that went out.
inline constexpr const char* MailSentText = "Mail Sent Successfully";
// The text of a send the user cancelled before the server had accepted the mail.
inline constexpr const char* CancelledText = "Sending was cancelled. The mail was not sent.";

}  // namespace varnel
