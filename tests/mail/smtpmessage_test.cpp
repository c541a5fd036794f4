/*
 * Checks the text of an outgoing mail from its pieces up to the whole: body encoding, address and
 * subject headers, date, message id and mailer, then the assembled message. Expected values are
 * mostly compared byte for byte, because line ends, folds and soft breaks are part of the result.
 * Two rules run through the cases: a CR LF inside a header part must not start another header, and
 * a body goes unencoded only if it can travel unchanged as 7-bit lines.
 */
#include "mail/mailmessage.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace varnel {
namespace {

// CR LF pairs pass through as line ends, while a CR or LF on its own is data and is encoded. A
// body that does not end in CR LF gets a closing "=\r\n", a soft break the decoder removes, so the
// reader's text gains no line end it did not have.
TEST(QuotedPrintable, KeepsLinesAndEncodesWhatCannotTravel) {
    struct Row {
        const char* name;
        std::string body;
        std::string encoded;
    };
    // An encoded line holds at most 76 characters, the "=" of a soft break included: 80 letters
    // split into 75 plus "=" and then 5. After 74 letters "=3D" would reach column 77, so the
    // break comes before it. "From " at the start of a line is encoded because mailbox files use
    // it to mark a new mail; the row with 75 letters shows that a line begun by a soft break
    // counts too.
    const Row rows[] = {
        {"plain lines stay", "1. e4 e5\r\n2. Nf3\r\n", "1. e4 e5\r\n2. Nf3\r\n"},
        {"a line of one point stays for the SMTP layer to stuff", "a\r\n.\r\nb\r\n",
         "a\r\n.\r\nb\r\n"},
        {"equals sign", "x=y\r\n", "x=3Dy\r\n"},
        {"blank before a line end", "end \r\n", "end=20\r\n"},
        {"tab at the very end", "end\t", "end=09=\r\n"},
        {"blank inside a line stays", "a b\tc\r\n", "a b\tc\r\n"},
        {"UTF-8 bytes", "\xC3\x85 and \xE2\x99\x9E\r\n", "=C3=85 and =E2=99=9E\r\n"},
        {"bare LF and bare CR are kept as bytes", "a\nb\rc\r\n", "a=0Ab=0Dc\r\n"},
        {"no last line end: soft break", "abc", "abc=\r\n"},
        {"empty body", "", ""},
        {"CR at the very end", "a\r", "a=0D=\r\n"},
        {"long line: soft break after 75", std::string(80, 'a') + "\r\n",
         std::string(75, 'a') + "=\r\n" + std::string(5, 'a') + "\r\n"},
        {"an encoded byte is never split", std::string(74, 'a') + "=\r\n",
         std::string(74, 'a') + "=\r\n=3D\r\n"},
        {"empty lines stay", "\r\n\r\nx\r\n", "\r\n\r\nx\r\n"},
        {"From at the start of the body", "From me\r\n", "=46rom me\r\n"},
        {"From at the start of a later line", "x\r\nFrom me\r\n", "x\r\n=46rom me\r\n"},
        {"From inside a line and Fromage stay", "x From\r\nFromage\r\n", "x From\r\nFromage\r\n"},
        {"From after a soft break", std::string(75, 'a') + "From me\r\n",
         std::string(75, 'a') + "=\r\n=46rom me\r\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(quotedPrintable(row.body), row.encoded);
    }
}

TEST(QuotedPrintable, NoLineLongerThan76) {
    // Bytes that grow to three characters each (=E4) are followed by plain ones that stay single,
    // and there is no final line end, so breaks are tried at both widths and at the end of the
    // body.
    const std::string body = std::string(5000, '\xE4') + "\r\n" + std::string(3000, 'x');
    std::istringstream lines(quotedPrintable(body));
    std::string line;
    while (std::getline(lines, line)) {
        // getline removes the LF but leaves the CR, which is why the length below is taken less
        // one. This check has to come first, as back() on an empty string is undefined.
        ASSERT_FALSE(line.empty()) << "every line ends in CR LF";
        EXPECT_EQ(line.back(), '\r');
        EXPECT_LE(line.size() - 1, 76u);
    }
}

TEST(MailboxHeader, DisplayNameAsItNeeds) {
    struct Row {
        const char* name;
        std::string userName;
        std::string address;
        std::string value;
    };
    // The name goes bare if it can, in quotes if its punctuation or blanks demand it, and as an
    // encoded word otherwise. Quotes and encoded words exclude each other because readers do not
    // decode inside quotes. In the long row the name has 69 characters and the address with its
    // blank 19; the 88 together pass 78, so the line folds before the address.
    const Row rows[] = {
        {"plain name", "Anna Lund", "anna@example.org", "Anna Lund <anna@example.org>"},
        {"no name", "", "anna@example.org", "<anna@example.org>"},
        {"comma and point need quotes", "Lund, A.", "a@x.org", "\"Lund, A.\" <a@x.org>"},
        {"quote and backslash escaped", "Al \"Bo\" \\x", "a@x.org",
         "\"Al \\\"Bo\\\" \\\\x\" <a@x.org>"},
        {"double blank needs quotes", "Anna  Lund", "a@x.org", "\"Anna  Lund\" <a@x.org>"},
        {"what looks encoded is encoded, never quoted", "=?x?=", "a@x.org",
         "=?UTF-8?B?PT94Pz0=?= <a@x.org>"},
        {"non-ASCII with a comma is encoded, never quoted", "Lund, \xC3\x85sa", "a@x.org",
         "=?UTF-8?B?THVuZCwgw4VzYQ==?= <a@x.org>"},
        {"a long name folds before the address", std::string(60, 'a') + " " + std::string(8, 'b'),
         "anna@example.org",
         std::string(60, 'a') + " " + std::string(8, 'b') + "\r\n <anna@example.org>"},
        {"non-ASCII encoded", "\xC3\x85sa", "a@x.org", "=?UTF-8?B?w4VzYQ==?= <a@x.org>"},
        {"a line end cannot start a header", "A\r\nBcc: x", "a@x.org",
         "=?UTF-8?B?QQ0KQmNjOiB4?= <a@x.org>"},
        {"control characters leave the address", "A", "a@x.org\r\nBcc: e@v", "A <a@x.orgBcc: e@v>"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(mailboxHeaderValue(row.userName, row.address), row.value);
    }
}

TEST(UnstructuredHeader, PlainOrEncodedAndFolded) {
    const std::string e40 = [] {
        std::string s;
        for (int i = 0; i < 40; ++i) {
            s += "\xC3\xA9";
        }
        return s;
    }();
    struct Row {
        const char* name;
        std::string text;
        std::string value;
    };
    // In the e40 row 21 characters are 42 bytes, or 56 in base64; with 12 for the frame and 9 for
    // "Subject: " that makes 77, and one character more would pass 78. In the championship row the
    // first line has 67 characters, 76 with the header name, and " of" would make it 79. With 68
    // letters and two blanks, the first blank fills column 78 and the second starts the next line.
    const Row rows[] = {
        {"plain ASCII", "Game 12 vs Bob", "Game 12 vs Bob"},
        {"empty", "", ""},
        {"non-ASCII", "Partie \xE2\x80\x93 e4", "=?UTF-8?B?UGFydGllIOKAkyBlNA==?="},
        {"leading blank would be lost", " x", "=?UTF-8?B?IHg=?="},
        {"line end cannot split the header", "A\r\nBcc: x", "=?UTF-8?B?QQ0KQmNjOiB4?="},
        {"long text folds between characters, the first line within 78 with its name", e40,
         "=?UTF-8?B?w6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOp?=\r\n "
         "=?UTF-8?B?w6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6k=?="},
        {"long plain text folds at its blanks",
         "Club championship 2025, round 4: Anna Lund against Bob Berg, game 2 of 2, the decider",
         "Club championship 2025, round 4: Anna Lund against Bob Berg, game 2\r\n"
         " of 2, the decider"},
        {"double blanks stay where the fold is", std::string(68, 'a') + "  b",
         std::string(68, 'a') + " \r\n b"},
        {"what looks encoded is encoded", "=?x?=", "=?UTF-8?B?PT94Pz0=?="},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The 7 is the length of the header name "Subject"; with the colon and the blank it takes
        // 9 columns from the first line only.
        EXPECT_EQ(unstructuredHeaderValue(row.text, 7), row.value);
    }
}

TEST(UnstructuredHeader, TextTooLongForOneLineIsFoldedIntoShortWords) {
    // A thousand letters without a blank offer no place to fold, so the text has to be encoded
    // although it is plain ASCII.
    const std::string value = unstructuredHeaderValue(std::string(1000, 'x'), 7);
    std::istringstream lines(value);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        SCOPED_TRACE(count);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // The old count is tested and then raised: only later lines must begin with the blank of
        // the fold, yet count is already 1 when the first line is measured below. That line is
        // charged 9 for "Subject: ", the others 1 for the blank erased here.
        if (count++ > 0) {
            ASSERT_EQ(line.front(), ' ');
            line.erase(0, 1);
        }
        EXPECT_TRUE(line.starts_with("=?UTF-8?B?") && line.ends_with("?=")) << line;
        EXPECT_LE(line.size(), 75u);
        EXPECT_LE(line.size() + (count == 1 ? 9 : 1), 78u) << "with \"Subject: \" or the fold";
    }
    EXPECT_GT(count, 1);
}

TEST(MailDate, EnglishNamesAndOffset) {
    struct Row {
        const char* name;
        int year, month, day, weekday, hour, minute, second;
        long offset;
        const char* text;
    };
    // The offset is in seconds east of UTC: 19800 is 5 * 3600 + 30 * 60 and gives +0530, and -9000
    // is two and a half hours west and gives -0230.
    const Row rows[] = {
        {"summer time east of UTC", 2025, 7, 1, 2, 9, 5, 3, 7200,
         "Tue, 01 Jul 2025 09:05:03 +0200"},
        {"west of UTC", 2024, 12, 31, 2, 23, 59, 59, -18000, "Tue, 31 Dec 2024 23:59:59 -0500"},
        {"half hour east", 2024, 2, 29, 4, 0, 0, 0, 19800, "Thu, 29 Feb 2024 00:00:00 +0530"},
        {"half hour west", 2023, 1, 1, 0, 12, 30, 0, -9000, "Sun, 01 Jan 2023 12:30:00 -0230"},
        {"UTC", 2000, 5, 15, 1, 7, 8, 9, 0, "Mon, 15 May 2000 07:08:09 +0000"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::tm tm{};
        // std::tm counts years from 1900 and months from 0. No mktime call fills in the weekday,
        // so each row has to supply one that fits its date, with 0 for Sunday.
        tm.tm_year = row.year - 1900;
        tm.tm_mon = row.month - 1;
        tm.tm_mday = row.day;
        tm.tm_wday = row.weekday;
        tm.tm_hour = row.hour;
        tm.tm_min = row.minute;
        tm.tm_sec = row.second;
        EXPECT_EQ(formatMailDate(tm, row.offset), row.text);
    }
}

TEST(MessageId, HostFromTheSenderOrTheDomain) {
    struct Row {
        const char* name;
        const char* address;
        const char* domain;
        const char* ending;
    };
    // The host after the @ comes first, then the account's domain, then localhost. A blank makes a
    // host unusable, so "anna@exa mple" falls through to the domain and "bad domain" to localhost.
    const Row rows[] = {
        {"sender's host", "anna@example.org", "player.example.net", "@example.org>"},
        {"no host in the address", "anna", "player.example.net", "@player.example.net>"},
        {"unusable host", "anna@exa mple", "player.example.net", "@player.example.net>"},
        {"nothing usable", "anna", "bad domain", "@localhost>"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string id = newMessageId(row.address, row.domain);
        EXPECT_EQ(id.front(), '<');
        EXPECT_TRUE(id.ends_with(row.ending)) << id;
        EXPECT_EQ(id.find_first_of(" \r\n\t"), std::string::npos);
    }
    // Equal arguments must still give different ids, since an id has to stand for one mail only.
    EXPECT_NE(newMessageId("a@b.c", ""), newMessageId("a@b.c", ""));
}

TEST(MailerText, FixedTextThenLibraryVersion) {
    // The version is asked of the linked libcurl, so the test holds whichever release is
    // installed.
    EXPECT_EQ(mailerText(),
              std::string("Varnel Mail v") + curl_version_info(CURLVERSION_NOW)->version);
}

TEST(BuildMailMessage, HeadersInOrderThenBody) {
    MailMessageParts parts;
    parts.fromName = "\xC3\x85sa Lund";
    parts.fromAddress = "asa@example.org";
    parts.to = "bob@example.net";
    parts.subject = "Game 7";
    parts.body = "Your move.\r\n.\r\n1. e4\r\n";
    parts.date = "Tue, 01 Jul 2025 09:05:03 +0200";
    parts.messageId = "<1.2@example.org>";
    parts.mailer = "Varnel Mail v7";
    EXPECT_EQ(buildMailMessage(parts),
              "Date: Tue, 01 Jul 2025 09:05:03 +0200\r\n"
              "From: =?UTF-8?B?w4VzYSBMdW5k?= <asa@example.org>\r\n"
              "To: <bob@example.net>\r\n"
              "Subject: Game 7\r\n"
              "Message-ID: <1.2@example.org>\r\n"
              "MIME-Version: 1.0\r\n"
              "Content-Type: text/plain; charset=UTF-8\r\n"
              "Content-Transfer-Encoding: 7bit\r\n"
              "X-Mailer: Varnel Mail v7\r\n"
              "\r\n"
              "Your move.\r\n.\r\n1. e4\r\n");

    // The other parts keep their values from above; only the body changes. One non-ASCII letter
    // switches the whole body to quoted-printable, and then its "=" has to become =3D, or a
    // decoder would take it for the start of an escape.
    SCOPED_TRACE("a body that cannot go as it is");
    parts.body = "L\xC3\xA4ufer=Bauer\r\n";
    const std::string message = buildMailMessage(parts);
    EXPECT_NE(message.find("\r\nContent-Transfer-Encoding: quoted-printable\r\n"),
              std::string::npos);
    EXPECT_TRUE(message.ends_with("\r\n\r\nL=C3=A4ufer=3DBauer\r\n"));
}

TEST(BodyEncoding, SevenBitOnlyWhatTravelsAsItIs) {
    struct Row {
        const char* name;
        std::string body;
        BodyEncoding encoding;
    };
    // The limit of 998 leaves out the CR LF. A missing last line end also asks for
    // quoted-printable, as only a soft break can show that the text stops there. "From " counts
    // with its blank and only at a line start, so "Fromage" still travels as it is.
    const Row rows[] = {
        {"board picture", " 7 | p p p p = p p p | 7\r\n 6 | - = - = - = - = | 6\r\n",
         BodyEncoding::SevenBit},
        {"tabs and blanks at line ends", "1. e2-e4,\te7-e5 \r\n", BodyEncoding::SevenBit},
        {"empty", "", BodyEncoding::SevenBit},
        {"a line of 998", std::string(998, 'x') + "\r\n", BodyEncoding::SevenBit},
        {"a line of 999", std::string(999, 'x') + "\r\n", BodyEncoding::QuotedPrintable},
        {"UTF-8", "L\xC3\xA4ufer\r\n", BodyEncoding::QuotedPrintable},
        {"no last line end", "x\r\ny", BodyEncoding::QuotedPrintable},
        {"bare line feed", "x\ny\r\n", BodyEncoding::QuotedPrintable},
        {"bare carriage return", "x\ry\r\n", BodyEncoding::QuotedPrintable},
        {"control character", "x\x1By\r\n", BodyEncoding::QuotedPrintable},
        {"From at the start", "From me\r\n", BodyEncoding::QuotedPrintable},
        {"From at a later line start", "x\r\nFrom me\r\n", BodyEncoding::QuotedPrintable},
        {"From inside a line", "x From me\r\nFromage\r\n", BodyEncoding::SevenBit},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(bodyEncoding(row.body), row.encoding);
    }
}

// The parts that stand in the header as they are cannot end a header line early either.
TEST(BuildMailMessage, NoPartAddsAHeader) {
    struct Row {
        const char* name;
        // A pointer to member lets each row choose which field the loop overwrites while the
        // others stay valid.
        std::string MailMessageParts::*part;
        std::string header;  // the header line the part makes
    };
    const std::vector<Row> rows = {
        {"the date", &MailMessageParts::date, "Date: Tue, 01 Jul 2025Bcc: eve@example.org\r\n"},
        {"the recipient", &MailMessageParts::to, "To: <Tue, 01 Jul 2025Bcc: eve@example.org>\r\n"},
        {"the message id", &MailMessageParts::messageId,
         "Message-ID: Tue, 01 Jul 2025Bcc: eve@example.org\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MailMessageParts parts;
        parts.fromAddress = "asa@example.org";
        parts.to = "bob@example.net";
        parts.date = "Tue, 01 Jul 2025 09:05:03 +0200";
        parts.messageId = "<1.2@example.org>";
        // The CR LF has to vanish and the rest stay on the same line, so "2025\r\nBcc:" ends up as
        // "2025Bcc:". The second search below would find the text if it had begun a line of its
        // own.
        parts.*row.part = "Tue, 01 Jul 2025\r\nBcc: eve@example.org";
        const std::string message = buildMailMessage(parts);
        EXPECT_NE(message.find(row.header), std::string::npos) << message;
        EXPECT_EQ(message.find("\r\nBcc:"), std::string::npos) << message;
    }
}

}  // namespace
}  // namespace varnel
