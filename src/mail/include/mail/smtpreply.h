// Reading the lines an SMTP server sends, by the same rule the SMTP library ends a reply on, and
// the parts of a reply that tell what kind of refusal it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varnel {

enum class ReplyLineKind {
    // Three digits and a blank, or three digits alone: the line that ends a reply.
    Last,
    // Three digits and a hyphen: a line of a reply that goes on.
    Continued,
    // Three digits followed by anything else. It ends no reply (the SMTP library passes over
    // it as well), so a reply that follows it is still read.
    Malformed,
    // A line that does not start with three digits, or one the SMTP library would take for the
    // end of a reply with a code no server sends: nothing that can be talked to.
    Garbage,
};

struct ReplyLine {
    ReplyLineKind kind = ReplyLineKind::Garbage;
    // The three-digit code; 0 for garbage.
    int code = 0;
};

// Reads one line as it came, its line end (LF or CR LF) included.
ReplyLine readReplyLine(std::string_view line);

// An enhanced status code (RFC 3463) such as 5.1.1: class, subject and detail.
struct EnhancedStatus {
    int klass = 0;
    int subject = 0;
    int detail = 0;
};

// The enhanced status code at the start of a reply's text (what follows the three digits and
// the blank), when it has one whose class agrees with the reply code.
std::optional<EnhancedStatus> enhancedStatus(int code, std::string_view text);

// What a refusal is, by its reply code: 4xx a temporary one, 5xx a permanent one.
enum class RefusalKind { None, Temporary, Permanent };
RefusalKind refusalKind(int code);

// A text from outside (a server reply, a typed address) as it can stand in a message: controls
// turned into blanks, bytes that are not UTF-8 into "?", cut after `limit`
// characters (with "...").
std::string quotableText(std::string_view text, std::size_t limit = 300);

}  // namespace varnel
