/*
 * Checks how a mail server's answers are read and passed on: one reply line is sorted by kind and
 * code, the enhanced status is picked from the text, the code tells a lasting refusal from a
 * temporary one, and server text is made fit to show. Input that does not match gives code 0 or no
 * value.
 */
#include "mail/smtpreply.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace varnel {
namespace {

TEST(ReplyLine, EndsAReplyOnlyAsTheSmtpLibraryDoes) {
    struct Row {
        const char* name;
        std::string line;
        ReplyLineKind kind;
        int code;
    };
    // Malformed lines keep their first three digits, so "2500 OK" gives 250, while Garbage gives
    // 0. With a line feed alone the length matters: "2500\n" and "250-\n" have five bytes, as
    // "250\r\n" has, and end a reply, but "250\n" has four. The binary row passes its length
    // because a zero byte would otherwise cut the string short.
    const Row rows[] = {
        {"code and text", "250 OK\r\n", ReplyLineKind::Last, 250},
        {"code and text, line feed alone", "553 5.7.1 no\n", ReplyLineKind::Last, 553},
        {"three digits alone", "250\r\n", ReplyLineKind::Last, 250},
        {"code and a blank alone", "221 \r\n", ReplyLineKind::Last, 221},
        {"a line that goes on", "250-mail.example.org\r\n", ReplyLineKind::Continued, 250},
        {"a hyphen and nothing more", "250-\r\n", ReplyLineKind::Continued, 250},
        {"a letter after the code", "250x bogus\r\n", ReplyLineKind::Malformed, 250},
        {"four digits", "2500 OK\r\n", ReplyLineKind::Malformed, 250},
        {"a tab after the code", "250\tOK\r\n", ReplyLineKind::Malformed, 250},
        {"three digits and a line feed alone", "250\n", ReplyLineKind::Malformed, 250},
        {"four digits and a line feed: an end with no code a server sends", "2500\n",
         ReplyLineKind::Garbage, 0},
        {"a hyphen and a line feed: an end as well", "250-\n", ReplyLineKind::Garbage, 0},
        {"words", "hello there\r\n", ReplyLineKind::Garbage, 0},
        {"two digits", "25 OK\r\n", ReplyLineKind::Garbage, 0},
        {"empty line", "\r\n", ReplyLineKind::Garbage, 0},
        {"binary", std::string("\x16\x03\x01\x00\x05", 5), ReplyLineKind::Garbage, 0},
        {"a blank first", " 250 OK\r\n", ReplyLineKind::Garbage, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ReplyLine line = readReplyLine(row.line);
        EXPECT_EQ(line.kind, row.kind);
        EXPECT_EQ(line.code, row.code);
    }
}

TEST(EnhancedStatus, ReadFromTheStartOfTheText) {
    struct Row {
        const char* name;
        int code;
        std::string text;
        std::optional<int> subject;
        int detail;
    };
    // The class must equal the first digit of the reply, so 4.1.1 after 550 is ignored. Subject
    // and detail take one to three digits each, and a blank or the end of the text must follow.
    const Row rows[] = {
        {"unknown user", 550, "5.1.1 <x@example.net>: User unknown", 1, 1},
        {"policy", 553, "5.7.1 <a@example.org>: Sender address rejected", 7, 1},
        {"temporary", 451, "4.7.1 Greylisted", 7, 1},
        {"three-digit parts", 550, "5.123.456 odd", 123, 456},
        {"the code alone", 550, "5.2.2", 2, 2},
        {"no enhanced code", 550, "No such user", std::nullopt, 0},
        {"class other than the reply's", 550, "4.1.1 x", std::nullopt, 0},
        {"a letter after it", 550, "5.1.1x", std::nullopt, 0},
        {"missing detail", 550, "5.1. x", std::nullopt, 0},
        {"four-digit subject", 550, "5.1234.1 x", std::nullopt, 0},
        {"empty", 550, "", std::nullopt, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<EnhancedStatus> status = enhancedStatus(row.code, row.text);
        // Stopping here on a mismatch keeps the comparison below from dereferencing an empty
        // expected subject.
        ASSERT_EQ(status.has_value(), row.subject.has_value());
        if (status) {
            EXPECT_EQ(status->klass, row.code / 100);
            EXPECT_EQ(status->subject, *row.subject);
            EXPECT_EQ(status->detail, row.detail);
        }
    }
}

TEST(RefusalKind, ByTheFirstDigit) {
    EXPECT_EQ(refusalKind(450), RefusalKind::Temporary);
    EXPECT_EQ(refusalKind(421), RefusalKind::Temporary);
    EXPECT_EQ(refusalKind(550), RefusalKind::Permanent);
    EXPECT_EQ(refusalKind(250), RefusalKind::None);
    // 354 asks for the mail data and refuses nothing; only codes from 400 up count as refusals
    // here.
    EXPECT_EQ(refusalKind(354), RefusalKind::None);
}

TEST(QuotableText, SafeToShow) {
    struct Row {
        const char* name;
        std::string text;
        std::size_t limit;
        std::string shown;
    };
    // A blank left at the end by a control character is dropped, as after "b\x07". The two bytes
    // C2 9B are one character and give one blank, whereas FF and a C3 without its second byte give
    // a question mark each. The limit counts characters, not bytes, and the three points come on
    // top: a limit of 2 keeps four bytes of the last row.
    const Row rows[] = {
        {"plain", "550 5.7.1 Rejected as spam", 300, "550 5.7.1 Rejected as spam"},
        {"controls become blanks", "a\x1B[31mb\x07", 300, "a [31mb"},
        {"UTF-8 stays",
         "550 Pr\xC3\xBC"
         "fung",
         300,
         "550 Pr\xC3\xBC"
         "fung"},
        {"C1 controls become blanks",
         "a\xC2\x9B"
         "b",
         300, "a b"},
        {"bytes that are no UTF-8 become question marks",
         "a\xFF\xC3"
         "b",
         300, "a??b"},
        {"cut after the limit", "abcdef", 3, "abc..."},
        {"never inside a character", "\xC3\xA4\xC3\xB6\xC3\xBC", 2, "\xC3\xA4\xC3\xB6..."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(quotableText(row.text, row.limit), row.shown);
    }
}

}  // namespace
}  // namespace varnel
