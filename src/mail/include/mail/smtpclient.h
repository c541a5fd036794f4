// One SMTP session through libcurl: connect to an address already looked up, encrypt as the
// account asks, log in when it names a login, and hand over one message to one recipient.
#pragma once

#include <optional>
#include <string>

#include "mail/mailaccount.h"
#include "mail/smtpresult.h"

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
    // MAIL FROM and RCPT TO.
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
// SmtpStep::Connecting when it starts and SmtpStep::Sending once the server has taken the
// greeting, encryption and login, and stops soon after progress.cancelled() turns true unless
// the server has already accepted the message. The result holds 0 and "Mail Sent Successfully",
// an error number of the table with its message, -1 with a message naming the cause and the
// server's reply, or `cancelled`. A login is sent only over an encrypted connection unless
// security is None, and only when the server offers one: a server that offers no AUTH is
// left before the mail is sent.
SmtpResult sendSmtp(const SmtpRequest& request, SmtpProgress& progress);

// The port of the account: its Port as a number from 1 to 65535, or for an empty Port the usual
// one of its security (587 STARTTLS, 465 SSL/TLS, 25 none). nullopt for any other text.
std::optional<int> smtpPort(const MailAccount& account);

// A time limit in whole seconds: `text` as a number from 1 to 86400, `fallback` when empty.
// nullopt for any other text.
std::optional<long> timeLimitSeconds(const std::string& text, long fallback);

// The text shown for a mail that went out.
inline constexpr const char* MailSentText = "Mail Sent Successfully";
// The text of a send the user cancelled before the server had accepted the mail.
inline constexpr const char* CancelledText = "Sending was cancelled. The mail was not sent.";

}  // namespace varnel
