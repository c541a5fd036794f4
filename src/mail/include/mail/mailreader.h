// A received mail as the reader of its game needs it: the decoded text of its body and the few
// headers that name the game and its sender. Reads a saved mail (MIME, with GMime), an mbox
// file, or plain text such as a mail program's window gives on the clipboard.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnel {

// One part of a message that a person reads: its transfer encoding (quoted-printable, base64)
// and its charset undone, UTF-8. A format=flowed part has its soft line breaks joined; an HTML
// part is its text (see htmlText).
struct MailTextPart {
    std::string text;
    // How many attached messages (message/rfc822: a forward as attachment, a mail attached to
    // a reply) the part stands in; 0 for the message's own text.
    int attached = 0;
    bool html = false;
};

struct MailMessageText {
    // Every text/plain and text/html part, depth first, attachments and attached messages
    // included; of a multipart/alternative only its text/plain part when it has one. Plain
    // text without headers is one part.
    std::vector<MailTextPart> parts;
    // The text of the first part that is not HTML (else of the first part): "" without one.
    std::string text;
    std::string subject;  // decoded (RFC 2047), UTF-8; "" without one
    std::string from;     // the address of From, without its display name; "" without one
    std::string replyTo;  // the address of Reply-To; "" without one
    // The Date field as seconds since 1970 (UTC); nullopt without one that reads as a date.
    std::optional<std::int64_t> date;
};

// The messages of bytes, in order: every message of an mbox file (bytes that begin with a
// "From " line), the one message of a saved mail (bytes that begin with header lines), or else
// (also when neither gives a message) the bytes as one plain text without headers. Text that is not
// UTF-8 is read as Windows-1252. Reads any input in time and memory in proportion to its size; a
// caller bounds the size.
std::vector<MailMessageText> readMailMessages(std::string_view bytes);

// The UTF-8 form of bytes in the named charset ("" when none is named): UTF-8 that is valid
// stays as it is, the ISO-8859-1 and Windows-1252 family is read as Windows-1252, other
// charsets go through iconv; what cannot be converted is read as Windows-1252.
std::string mailTextToUtf8(std::string_view bytes, std::string_view charset);

}  // namespace varnel
