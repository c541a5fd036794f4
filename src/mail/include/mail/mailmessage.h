// The Internet message (RFC 5322 with MIME) that carries one mail body to the SMTP server.
#pragma once

#include <chrono>
#include <ctime>
#include <string>

namespace varnel {

struct MailMessageParts {
    // The sender's name, shown as the display name of From; may be empty or hold any UTF-8.
    std::string fromName;
    std::string fromAddress;
    std::string to;
    // Any UTF-8 text (the game title).
    std::string subject;
    // UTF-8 text whose lines end in CR LF; bare CR or LF bytes and a missing last line end are
    // kept as they are.
    std::string body;
    // The value of the Date header (see mailDate) and of Message-ID, angle brackets included.
    std::string date;
    std::string messageId;
    std::string mailer;
};

// The whole message: header lines, an empty line and the body (see bodyEncoding), every line
// ended by CR LF and no line longer than 998 octets. Header texts outside printable ASCII are
// encoded (RFC 2047), header lines are folded at 78 characters where they can be, and control
// characters are dropped from the parts that stand as they are (the addresses, the date, the
// message id), so no header can be split or added through the parts. Those parts cannot be
// folded: the line limit holds while each is at most 900 octets, as they are in any mail that can
// be sent (SMTP takes addresses of at most 254).
std::string buildMailMessage(const MailMessageParts& parts);

// How the body travels. 7bit keeps it readable as it is in every mail program (the board's "="
// squares above all): printable ASCII and tabs in CR LF lines of at most 998 octets, the last
// line ended, no line starting with "From ". Anything else goes quoted-printable.
enum class BodyEncoding { SevenBit, QuotedPrintable };
BodyEncoding bodyEncoding(const std::string& body);

// "Tue, 01 Jul 2025 09:05:03 +0200": English names whatever the locale, offset from UTC.
std::string formatMailDate(const std::tm& local, long utcOffsetSeconds);
// formatMailDate of `when` in the local time zone.
std::string mailDate(std::chrono::system_clock::time_point when);

// A fresh "<random.time@host>", the host taken from the sender's address when it can serve
// there, else from `domain`, else "localhost".
std::string newMessageId(const std::string& fromAddress, const std::string& domain);

// The value of a mailbox header: `address` alone in angle brackets, or after the display name,
// which is left as it is, quoted or encoded as it needs: a name outside printable ASCII or with
// "=?" in it is always encoded, never put between quotes.
std::string mailboxHeaderValue(const std::string& name, const std::string& address);

// The value of an unstructured header (such as Subject) after a header name of `nameLength`
// characters: plain printable ASCII folded at its blanks to lines of at most 78 characters,
// otherwise (or when a word is too long for a line) encoded words of at most 75 characters
// joined by folds (CR LF and a blank), each line within 78 characters.
std::string unstructuredHeaderValue(const std::string& text, std::size_t nameLength);

// Quoted-printable (RFC 2045) of `body`: its CR LF pairs stay line breaks, every other byte
// outside printable ASCII is encoded, lines are at most 76 characters, an "F" that would start
// an encoded line with "From " is encoded, and a body without a last line end ends in a soft
// line break so that decoding gives back exactly `body`.
std::string quotedPrintable(const std::string& body);

// "Varnel Mail v" followed by the version text of the SMTP library.
std::string mailerText();

}  // namespace varnel
