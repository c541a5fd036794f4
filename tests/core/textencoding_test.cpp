/*
 * Runs tables of named rows through the four text functions: the UTF-8 check, the conversion from
 * Windows-1252, the cut of an unfinished last sequence and the escaping of control characters.
 * SCOPED_TRACE puts the row's name into a failure, and EXPECT lets the later rows run after one
 * fails. The conversion tests pass their output back through isValidUtf8, so they rest on the
 * first test holding.
 */
#include "core/textencoding.h"

#include <gtest/gtest.h>

#include <string>

namespace varnel {
namespace {

struct Utf8Case {
    const char* name;
    std::string text;
    bool valid;
};

// Some literals are split because a hex escape takes in every hex digit that follows: in
// "\xE9checs" the c would join the escape and make \xE9c, too large for a char.
const Utf8Case Utf8Cases[] = {
    {"empty", "", true},
    {"plain ASCII", "Club game, move 2", true},
    {"two-byte letters", "Zürich", true},
    {"three-byte letters", "d’échecs €", true},
    {"four-byte letters", "\xF0\x9F\x98\x80", true},
    {"the last code point", "\xF4\x8F\xBF\xBF", true},
    {"a Windows-1252 e acute",
     "d'\xE9"
     "checs",
     false},
    {"a Windows-1252 euro sign", "\x80", false},
    {"a lone continuation byte",
     "a\x80"
     "b",
     false},
    {"a sequence cut at the end", "abc\xC3", false},
    {"an overlong slash", "\xC0\xAF", false},
    {"an overlong three-byte form", "\xE0\x80\xAF", false},
    {"a surrogate", "\xED\xA0\x80", false},
    {"past the last code point", "\xF4\x90\x80\x80", false},
    {"a lead byte without continuation",
     "\xE2\x82"
     "x",
     false},
};

TEST(IsValidUtf8, TellsWellFormedText) {
    for (const auto& row : Utf8Cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(isValidUtf8(row.text), row.valid);
    }
}

struct Cp1252Case {
    const char* name;
    std::string bytes;
    std::string utf8;
};

// A byte may grow to two or three: 0xE9 is U+00E9 and becomes C3 A9, while 0x80 stands for U+20AC
// and becomes E2 82 AC.
const Cp1252Case Cp1252Cases[] = {
    {"ASCII is kept", "Club game", "Club game"},
    {"Latin-1 letters",
     "d'\xE9"
     "checs \xFC\xDF",
     "d'échecs üß"},
    {"the euro sign", "\x80", "€"},
    {"curly quotes and dashes", "\x93x\x94 \x96 \x97", "“x” – —"},
    {"the trade mark sign", "\x99", "™"},
    {"an undefined byte becomes its control character", "\x81", "\xC2\x81"},
    {"no-break space", "\xA0", "\xC2\xA0"},
    {"y with diaeresis", "\xFF", "ÿ"},
};

TEST(Windows1252ToUtf8, ConvertsEveryByte) {
    for (const auto& row : Cp1252Cases) {
        SCOPED_TRACE(row.name);
        const std::string out = windows1252ToUtf8(row.bytes);
        EXPECT_EQ(out, row.utf8);
        EXPECT_TRUE(isValidUtf8(out));
    }
}

TEST(Windows1252ToUtf8, AlwaysGivesValidUtf8) {
    std::string all;
    // The counter is an int because an 8-bit one could not reach 256 to end the loop.
    for (int b = 1; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    EXPECT_TRUE(isValidUtf8(windows1252ToUtf8(all)));
}

struct CutCase {
    const char* name;
    std::string text;
    std::string kept;
};

// Only an unfinished sequence at the very end goes. In E9 E9 the last byte announces three bytes
// and has one, so it is dropped; the first E9 stays although it is not valid UTF-8 either.
const CutCase CutCases[] = {
    {"nothing to cut", "abc", "abc"},
    {"a whole two-byte letter stays", "aé", "aé"},
    {"half a two-byte letter goes", "a\xC3", "a"},
    {"two thirds of a euro sign go", "a\xE2\x82", "a"},
    {"three quarters of a four-byte letter go", "a\xF0\x9F\x98", "a"},
    {"a whole four-byte letter stays", "a\xF0\x9F\x98\x80", "a\xF0\x9F\x98\x80"},
    {"empty", "", ""},
    {"a last byte that begins a longer sequence goes", "\xE9\xE9", "\xE9"},
    {"stray continuation bytes stay", "ab\x80", "ab\x80"},
};

TEST(WithoutCutSequence, DropsOnlyASequenceCutShort) {
    for (const auto& row : CutCases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(withoutCutSequence(row.text), row.kept);
    }
}

TEST(PrintableText, WritesControlCharactersAsText) {
    // The row with the NUL byte gives its length, 4, because a string made from a bare literal
    // would end at the NUL. C2 9B is the one character U+009B and is shown as one escape, \x9B,
    // not as two bytes.
    const struct {
        const char* name;
        std::string text;
        std::string shown;
    } rows[] = {
        {"plain text", "Nf3", "Nf3"},
        {"C0 and DEL", std::string("a\x00\x1A\x7F", 4), "a\\x00\\x1A\\x7F"},
        {"an escape sequence", "\x1B[2J", "\\x1B[2J"},
        {"C1 in UTF-8", "x\xC2\x9By", "x\\x9By"},
        {"letters of UTF-8 stay", "Caf\xC3\xA9 \xC2\xA0", "Caf\xC3\xA9 \xC2\xA0"},
        {"bytes that are not UTF-8", "Caf\xE9", "Caf\\xE9"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(printableText(row.text), row.shown);
    }
}

}  // namespace
}  // namespace varnel
