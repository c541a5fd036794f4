/*
 * Reads single SMTP reply lines, the enhanced status codes in their text and the class of a
 * refusal, and makes server text fit to quote. The functions share no state and report unusable
 * input through their return values.
 */
#include "mail/smtpreply.h"

#include <cstddef>

#include "core/textencoding.h"

namespace varnel {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The number of digits from `at` on, at most `most`.
std::size_t digitsAt(std::string_view text, std::size_t at, std::size_t most) {
    std::size_t n = 0;
    while (at + n < text.size() && n < most && isDigit(text[at + n])) {
        ++n;
    }
    return n;
}

}  // namespace

ReplyLine readReplyLine(std::string_view line) {
    // The length test comes first, so the indexes 0 to 3 used from here on exist.
    if (line.size() < 4 || !isDigit(line[0]) || !isDigit(line[1]) || !isDigit(line[2])) {
        return {};
    }
    const int code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
    if (line[3] == ' ' || line.substr(3) == "\r\n") {
        return {ReplyLineKind::Last, code};
    }
    // The SMTP library ends a reply on any line of five bytes whose first three are digits, so
    // "2500" and a line feed is the end of a reply with the code 2500 there.
    if (line.size() == 5) {
        // This has to precede the dash test: "250-" and a line feed is also five bytes and must
        // not count as continued.
        return {};
    }
    if (line[3] == '-') {
        return {ReplyLineKind::Continued, code};
    }
    return {ReplyLineKind::Malformed, code};
}

std::optional<EnhancedStatus> enhancedStatus(int code, std::string_view text) {
    // digitsAt gives 0 when its start lies past the end, so it can run before the size test.
    const std::size_t subjectDigits = digitsAt(text, 2, 3);
    if (text.size() < 2 || !isDigit(text[0]) || text[1] != '.' || subjectDigits == 0) {
        return std::nullopt;
    }
    const std::size_t dot = 2 + subjectDigits;
    const std::size_t detailDigits = digitsAt(text, dot + 1, 3);
    if (dot >= text.size() || text[dot] != '.' || detailDigits == 0) {
        return std::nullopt;
    }
    // For "5.1.1 User" dot is 3 and end is 5. At most three digits are taken, so "5.1.1234" fails
    // below on its leftover 4.
    const std::size_t end = dot + 1 + detailDigits;
    if (end < text.size() && text[end] != ' ' && text[end] != '\r' && text[end] != '\n') {
        return std::nullopt;
    }
    EnhancedStatus status;
    status.klass = text[0] - '0';
    for (std::size_t i = 2; i < dot; ++i) {
        status.subject = status.subject * 10 + (text[i] - '0');
    }
    for (std::size_t i = dot + 1; i < end; ++i) {
        status.detail = status.detail * 10 + (text[i] - '0');
    }
    // The class must agree with the reply code: 550 goes with "5.1.1", but "4.2.0" beside it is
    // dropped.
    if (status.klass != code / 100) {
        return std::nullopt;
    }
    return status;
}

RefusalKind refusalKind(int code) {
    switch (code / 100) {
        case 4:
            return RefusalKind::Temporary;
        case 5:
            return RefusalKind::Permanent;
        default:
            return RefusalKind::None;
    }
}

// The limit counts characters, not bytes, and the dots come on top of it, only when text is left
// over.
std::string quotableText(std::string_view text, std::size_t limit) {
    std::string out;
    std::size_t characters = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (characters == limit) {
            out += "...";
            break;
        }
        const std::size_t length = utf8CharacterLength(text.substr(i));
        // A byte that starts no valid character becomes one "?" and moves on by one, so the loop
        // always advances.
        if (length == 0) {
            out += '?';
            ++i;
        } else {
            const auto lead = static_cast<unsigned char>(text[i]);
            const bool c0 = lead < 32 || lead == 127;
            // U+0080 to U+009F, which some terminals obey as control codes.
            const bool c1 = lead == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
            // U+0085 (C2 85) turns into a single blank, while U+00A0 (C2 A0) is kept.
            if (c0 || c1) {
                out += ' ';
            } else {
                out.append(text.substr(i, length));
            }
            i += length;
        }
        ++characters;
    }
    // Line ends have become blanks by now, so "ok\r\n" comes out as "ok".
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out;
}

}  // namespace varnel
