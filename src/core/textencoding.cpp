/*
 * Checks, converts and displays text whose bytes may be UTF-8 or Windows-1252. Lead bytes are
 * classified by one helper shared by the whole-text check and the trimming of a cut end, while the
 * length of a single character is found by decoding it. The conversion from Windows-1252 accepts
 * any byte, and the printable form depends on the whole-text check to decide how bytes from 0x80
 * up are shown. The functions keep no state between calls.
 */
#include "core/textencoding.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace varnel {

namespace {

// Bytes 0x80 to 0x9F of Windows-1252; the rest of the upper half equals Latin-1.
constexpr std::array<char32_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Writes at most three bytes, so c must stay below 0x10000; the table and Latin-1 both do. For
// example 0x20AC becomes E2 82 AC: the top four bits, then six, then six.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The length a lead byte announces; 0 for a byte that cannot begin a sequence.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    // C0 and C1 are left out because they could only begin overlong forms of ASCII, and F5 upwards
    // because they would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

bool isContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t len = sequenceLength(lead);
        // The length is tested before the continuation bytes are read, so text ending inside a
        // sequence is refused without reading past its end.
        if (len == 0 || i + len > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < len; ++k) {
            if (!isContinuation(static_cast<unsigned char>(text[i + k]))) {
                return false;
            }
        }
        if (len >= 3) {
            const auto second = static_cast<unsigned char>(text[i + 1]);
            // Overlong three- and four-byte forms, the surrogates, and code points past U+10FFFF.
            if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
                (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
                return false;
            }
        }
        i += len;
    }
    return true;
}

// Measures the first character only and ignores what follows it; 0 means empty, cut or malformed.
// The value is decoded so that it can be held against the smallest one its length may carry: E0 80
// 80 decodes to 0, below 0x800, and gives 0.
std::size_t utf8CharacterLength(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    unsigned min = 0;
    unsigned value = 0;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        min = 0x80;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        min = 0x800;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        min = 0x10000;
        value = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) != 0x80) {
            return 0;
        }
        value = value << 6 | (c & 0x3F);
    }
    // Overlong forms, surrogates and numbers past the last character are not UTF-8.
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    return length;
}

std::string windows1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (const char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            out += ch;
        } else if (b < 0xA0) {
            // Bytes without a character in Windows-1252, such as 0x81, stand in the table as their
            // own number, so no input byte is dropped or refused.
            appendUtf8(out, HighControls[b - 0x80]);
        } else {
            // From 0xA0 up the byte is already the code point: E9 becomes C3 A9.
            appendUtf8(out, b);
        }
    }
    return out;
}

// Drops only an incomplete sequence at the very end and doesn't validate the rest. The result
// views the caller's memory, so it lives no longer than that.
std::string_view withoutCutSequence(std::string_view text) {
    // Look back over at most three continuation bytes for the lead byte of the last sequence.
    std::size_t start = text.size();
    for (std::size_t back = 0; back < 4 && start > 0; ++back) {
        --start;
        const auto b = static_cast<unsigned char>(text[start]);
        if (!isContinuation(b)) {
            const std::size_t len = sequenceLength(b);
            // For 61 E2 82 the lead E2 is found at 1 and announces three bytes where two remain,
            // so only 61 is kept. A byte that can't lead has length 0 and never counts as cut.
            if (len > text.size() - start) {
                return text.substr(0, start);
            }
            return text;
        }
    }
    return text;
}

std::string printableText(std::string_view text) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    // Decided once for the whole text: a single bad byte makes every byte from 0x80 up appear as
    // an escape, even those of well-formed characters.
    const bool utf8 = isValidUtf8(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        // U+0080 to U+009F, the second set of control characters, is C2 80 to C2 9F in UTF-8.
        const bool highControl = utf8 && b == 0xC2 && i + 1 < text.size() &&
                                 static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (b < 0x20 || b == 0x7F || (!utf8 && b >= 0x80) || highControl) {
            // The increment consumes the second byte too, so C2 85 is shown as one \x85; in text
            // that isn't UTF-8 it becomes \xC2\x85.
            const unsigned char shown = highControl ? static_cast<unsigned char>(text[++i]) : b;
            out += "\\x";
            out += Hex[shown >> 4];
            out += Hex[shown & 0xF];
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

}  // namespace varnel
