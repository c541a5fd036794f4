// Received mails as saved files, mbox files and pasted text: MIME parts, transfer encodings,
// charsets, encoded headers, and the bound on what is read at all.
#include "mail/mailreader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "mail/mailmessage.h"
#include "mail/receivedmail.h"

namespace varnel {
namespace {

// Three half-moves in two lines, the second still waiting for Black's reply. Its blank and tab
// before the CR LF are part of the format, and are what a transfer encoding or a trimming reader
// would most easily lose.
const std::string GameLines = " 1. e2-e4, \te7-e5\r\n 2. g1-f3, \t\r\n";

// Reads bytes that are expected to hold exactly one message. The count is checked with EXPECT
// because ASSERT cannot be used in a function that returns a value. The function therefore runs on
// after a failure, and returns an empty message rather than call front() on an empty vector.
MailMessageText onlyMessage(const std::string& bytes) {
    const std::vector<MailMessageText> messages = readMailMessages(bytes);
    EXPECT_EQ(messages.size(), 1u);
    return messages.empty() ? MailMessageText{} : messages.front();
}

// A message as the program itself sends it: quoted-printable, UTF-8, CR LF.
std::string ownMessage(const std::string& body, const std::string& subject) {
    MailMessageParts parts;
    parts.fromName = "Ann Lee";
    parts.fromAddress = "ann@example.org";
    parts.to = "bob@example.org";
    parts.subject = subject;
    parts.body = body;
    parts.date = "Tue, 01 Jul 2025 09:05:03 +0200";
    parts.messageId = "<1@example.org>";
    parts.mailer = "Varnel Mail v8";
    return buildMailMessage(parts);
}

TEST(MailReader, ReadsTheProgramsOwnMessage) {
    // Each piece of the body strains quoted-printable in its own way: the letters outside ASCII
    // and the "=" must be escaped, the blank and tab at a line's end must be protected, and the 90
    // x's exceed the 76 characters a line may have, so they need a soft line break that reading
    // takes out again.
    const std::string body =
        "Dein Zug, J\xc3\xbcrgen = \xe2\x82\xac 5.\r\n" + GameLines + std::string(90, 'x') + "\r\n";
    const MailMessageText m = onlyMessage(ownMessage(body, "Partie \xc3\xa0 deux"));
    EXPECT_EQ(m.text, body);
    EXPECT_EQ(m.subject, "Partie \xc3\xa0 deux");
    // The name "Ann Lee" that was sent along is not part of the result; from holds the bare
    // address.
    EXPECT_EQ(m.from, "ann@example.org");
    EXPECT_EQ(m.replyTo, "");
    // Tue, 01 Jul 2025 09:05:03 +0200
    EXPECT_EQ(m.date, 1751353503);
}

TEST(MailReader, TheDateIsReadWhereThereIsOne) {
    struct Row {
        const char* name;
        std::string bytes;
        std::optional<std::int64_t> date;
    };
    // The result is in seconds since 1970 in UTC, so the zone is subtracted: 10:00 at -0130 is
    // 11:30 UTC, which gives 1704108600. A missing or unreadable date is nullopt and not 0, since
    // 0 would be a real point in time. A weekday in plain text is not taken for a date.
    const std::vector<Row> rows = {
        {"a date with its zone", "From: a@b.c\r\nDate: Mon, 1 Jan 2024 10:00:00 -0130\r\n\r\nx\r\n",
         1704108600},
        {"no date", "From: a@b.c\r\nSubject: x\r\n\r\nx\r\n", std::nullopt},
        {"a date that is none", "From: a@b.c\r\nDate: soon\r\n\r\nx\r\n", std::nullopt},
        {"plain text", "Your move, on Monday.\r\n", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(onlyMessage(row.bytes).date, row.date);
    }
}

TEST(MailReader, DecodesWhatOtherMailersSend) {
    struct Row {
        const char* name;
        std::string bytes;
        std::string text;
        std::string subject;
        std::string from;
        std::string replyTo;
    };
    // The first rows have no usable headers, and their whole text must come back, including first
    // lines such as "Hello: Bob" or "From Ann" that resemble a header or an mbox separator. The
    // later rows have headers and give the decoded body. In format=flowed a line that ends in a
    // blank is joined to the next, except for the signature line "-- ", and a joined quotation
    // loses its second "> ". With delsp=yes that blank goes too, so "VARNEL-GAME- " and "BEGIN"
    // become one word.
    const std::vector<Row> rows = {
        {"plain text without headers", "Your move.\r\n" + GameLines, "Your move.\r\n" + GameLines,
         "", "", ""},
        {"plain text in Windows-1252", "Caf\xe9 \x80 \x81\n", "Caf\xc3\xa9 \xe2\x82\xac \xc2\x81\n",
         "", "", ""},
        {"lines that look like headers but are none", "Hello: Bob\n\nYour move.\n",
         "Hello: Bob\n\nYour move.\n", "", "", ""},
        {"a note that starts like an mbox file", "From Ann, with love\n 1. e2-e4, \t\n",
         "From Ann, with love\n 1. e2-e4, \t\n", "", "", ""},
        {"base64 in ISO-8859-1 with a Q-encoded subject and a Reply-To",
         "From: \"Lee, Ann\" <ann@example.org>\r\nReply-To: Ann <chess@example.org>\r\n"
         "Subject: =?ISO-8859-1?Q?Caf=E9_game?=\r\nMIME-Version: 1.0\r\n"
         "Content-Type: text/plain; charset=ISO-8859-1\r\n"
         "Content-Transfer-Encoding: base64\r\n\r\nQ2Fm6SAxLiBlMi1lNCwgCWU3LWU1Cg==\r\n",
         "Caf\xc3\xa9 1. e2-e4, \te7-e5\n", "Caf\xc3\xa9 game", "ann@example.org",
         "chess@example.org"},
        {"the first text/plain part of a multipart mail",
         "From: ann@example.org\nSubject: Game\nMIME-Version: 1.0\n"
         "Content-Type: multipart/mixed; boundary=\"outer\"\n\n--outer\n"
         "Content-Type: multipart/alternative; boundary=\"inner\"\n\n--inner\n"
         "Content-Type: text/html; charset=utf-8\n\n<p>html</p>\n--inner\n"
         "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n"
         "first =E2=82=AC\n--inner--\n--outer\nContent-Type: text/plain\n\nsecond\n--outer--\n",
         "first \xe2\x82\xac", "Game", "ann@example.org", ""},
        {"a mail without MIME headers", "From: ann@example.org\nSubject: plain\n\nYour move.\n",
         "Your move.\n", "plain", "ann@example.org", ""},
        {"raw 8-bit headers in Windows-1252", "From: ann@example.org\nSubject: Caf\xe9\n\nx\n",
         "x\n", "Caf\xc3\xa9", "ann@example.org", ""},
        {"a charset iconv knows",
         "From: a@b.c\nContent-Type: text/plain; charset=koi8-r\n\n\xf0\xd2\xc9\n",
         "\xd0\x9f\xd1\x80\xd0\xb8\n", "", "a@b.c", ""},
        {"a charset nobody knows",
         "From: a@b.c\nContent-Type: text/plain; charset=x-nothing\n\nok\n", "ok\n", "", "a@b.c",
         ""},
        {"format=flowed joins its soft line breaks",
         "From: a@b.c\nContent-Type: text/plain; charset=utf-8; format=flowed\n\n"
         "Your move, \nBob.\n> quoted \n> on\n-- \nAnn\n",
         "Your move, Bob.\n> quoted on\n-- \nAnn\n", "", "a@b.c", ""},
        {"format=flowed with DelSp",
         "From: a@b.c\nContent-Type: text/plain; format=flowed; delsp=yes\n\nVARNEL-GAME- "
         "\nBEGIN\n",
         "VARNEL-GAME-BEGIN\n", "", "a@b.c", ""},
        {"an HTML mail is read for its text",
         "From: a@b.c\nContent-Type: text/html\n\n<p>1. e2-e4</p>\n", "1. e2-e4\n", "", "a@b.c",
         ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const MailMessageText m = onlyMessage(row.bytes);
        EXPECT_EQ(m.text, row.text);
        EXPECT_EQ(m.subject, row.subject);
        EXPECT_EQ(m.from, row.from);
        EXPECT_EQ(m.replyTo, row.replyTo);
    }
}

TEST(MailReader, ConvertsWindows1252InOnePass) {
    // Every other byte one that Windows-1252 leaves undefined: each becomes its control
    // character, and the text is converted whole.
    std::string text;
    std::string expected;
    // This makes two million bytes with a million undefined ones among them. A converter that
    // began again or moved the rest of the text at each of these would need time that grows with
    // the square of the length.
    for (int i = 0; i < 1000000; ++i) {
        text += "\x81\xe9";
        expected += "\xc2\x81\xc3\xa9";
    }
    EXPECT_EQ(mailTextToUtf8(text, "windows-1252"), expected);
    // 80 and 9F have characters in Windows-1252, the euro sign and a Y with diaeresis, while 8D
    // between them has none and becomes U+008D.
    EXPECT_EQ(mailTextToUtf8("\x80\x8d\x9f", ""), "\xe2\x82\xac\xc2\x8d\xc5\xb8");
    EXPECT_EQ(mailTextToUtf8("caf\xc3\xa9", "UTF-8"), "caf\xc3\xa9");
    // The named charset is not believed blindly: E9 alone is not valid UTF-8, so the text is read
    // as Windows-1252 and gives the same result as the valid bytes above.
    EXPECT_EQ(mailTextToUtf8("caf\xe9", "utf-8"), "caf\xc3\xa9");
}

TEST(MailReader, ConvertsEachCharsetAsNamed) {
    using namespace std::string_literals;
    struct Row {
        const char* name;
        std::string bytes;
        const char* charset;
        std::string text;
    };
    // Falling back to Windows-1252 concerns the whole text, not just the bad byte. In the
    // shift_jis row 82 A0 is a complete character, but the last 82 lacks its second byte, so all
    // three bytes are read again as Windows-1252. The byte A4 tells two similar charsets apart: it
    // is the euro sign in ISO-8859-15 and a currency sign in Windows-1252. The s suffix keeps the
    // NUL and what follows it in the string, where a plain literal would end.
    const Row rows[] = {
        {"KOI8-R", "\xf0\xd2\xc9\xd7\xc5\xd4", "koi8-r",
         "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82"},
        {"ISO-2022-JP, its shifts undone", "\x1b$B$3$s\x1b(B!", "iso-2022-jp",
         "\xe3\x81\x93\xe3\x82\x93!"},
        {"ISO-8859-15 is not Windows-1252", "\xa4", "iso-8859-15", "\xe2\x82\xac"},
        {"a charset nobody knows is read as Windows-1252", "caf\xe9", "x-no-such-charset",
         "caf\xc3\xa9"},
        {"a text that does not convert whole is read as Windows-1252", "\x82\xa0\x82", "shift_jis",
         "\xe2\x80\x9a\xc2\xa0\xe2\x80\x9a"},
        {"a NUL byte makes a text no UTF-8 text", "\xc3\xa9\0x"s, "utf-8", "\xc3\x83\xc2\xa9\0x"s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(mailTextToUtf8(row.bytes, row.charset), row.text);
    }
}

TEST(MailReader, ReadsEveryMessageOfAnMboxFile) {
    // A line with "From ", an address and a date starts a message. The body line ">From the
    // start." is quoted by its ">" and starts none, so three messages are expected and not four.
    const std::string mbox =
        "From ann@example.org Mon Jul  7 10:00:00 2025\nFrom: ann@example.org\nSubject: one\n\n"
        " 1. e2-e4, \t\n\n"
        "From bob@example.org Mon Jul  7 11:00:00 2025\nFrom: bob@example.org\nSubject: two\n\n"
        " 1. e2-e4, \te7-e5\n>From the start.\n\n"
        "From ann@example.org Mon Jul  7 12:00:00 2025\nFrom: ann@example.org\nSubject: three\n\n"
        "Thanks, no move today.\n";
    const std::vector<MailMessageText> messages = readMailMessages(mbox);
    // The elements are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].subject, "one");
    EXPECT_EQ(messages[1].subject, "two");
    EXPECT_EQ(messages[2].subject, "three");

    // The last message that holds a game is the one read.
    const ReceivedMail mail = readReceivedMail(mbox);
    EXPECT_EQ(mail.game.kind, ReceivedGameKind::Game);
    EXPECT_EQ(mail.game.moves.size(), 2u);
    EXPECT_EQ(mail.subject, "two");
    EXPECT_EQ(mail.from, "bob@example.org");
}

TEST(MailReader, ReadsTheOutputFileOfMailSend) {
    // The whole text stands between quotation marks, one directly before the first word and one on
    // a line of its own at the end. Neither may keep the three half-moves from being found.
    const std::string file = "\"Your move.\r\n\r\n" + GameLines + "\r\n\"\r\n";
    const ReceivedMail mail = readReceivedMail(file);
    EXPECT_EQ(mail.game.kind, ReceivedGameKind::Game);
    EXPECT_EQ(mail.game.moves.size(), 3u);
}

TEST(MailReader, RefusesALargeTextBeforeReadingIt) {
    std::string large = "Your move.\r\n" + GameLines;
    // Padding brings the text to exactly MaxMailBytes, which is still accepted: the bound is the
    // largest size allowed. The x's follow the game lines, so the game must still be found.
    large.resize(MaxMailBytes, 'x');
    EXPECT_FALSE(readReceivedMail(large).tooLarge);
    EXPECT_EQ(readReceivedMail(large).game.kind, ReceivedGameKind::Game);
    // One byte more is over the bound. The game lines are still in the text, so NoGame below shows
    // that a refused mail yields no game from its content.
    large += 'x';
    const ReceivedMail refused = readReceivedMail(large);
    EXPECT_TRUE(refused.tooLarge);
    EXPECT_EQ(refused.game.kind, ReceivedGameKind::NoGame);
}

TEST(MailReader, AHostileMailEndsInTime) {
    // Parts nested a hundred thousand deep, and a message of nothing but headers: read to the
    // end (the test's time limit catches a reader that hangs) and found to hold no game.
    std::string nested = "From: a@b.c\nMIME-Version: 1.0\n";
    for (int i = 0; i < 100000; ++i) {
        // Each round ends the current headers, opens a part with the boundary just named and
        // leaves it open, so the next round's header becomes that part's header. The counter keeps
        // the boundaries distinct; none of them is ever closed.
        nested += "Content-Type: multipart/mixed; boundary=\"b" + std::to_string(i) + "\"\n\n--b" +
                  std::to_string(i) + "\n";
    }
    // The innermost part does hold a line with a move, yet the result expected below is NoGame:
    // text nested this deep is not reached.
    nested += "Content-Type: text/plain\n\n 1. e2-e4, \t\n";
    std::string headers = "From: a@b.c\n";
    // A round adds 909 bytes, eight for the name and its blank, 900 letters and the line end.
    // Stopping within 1000 bytes of the bound therefore keeps the text below it, and tooLarge
    // stays false for the right reason.
    while (headers.size() + 1000 < MaxMailBytes) {
        headers += "X-Long: " + std::string(900, 'h') + "\n";
    }
    // Pointers are listed because an initializer list of strings would copy both of these long
    // texts.
    for (const std::string* text : {&nested, &headers}) {
        const ReceivedMail mail = readReceivedMail(*text);
        EXPECT_FALSE(mail.tooLarge);
        EXPECT_EQ(mail.game.kind, ReceivedGameKind::NoGame);
    }
}

TEST(MailReader, ReadsEveryTextPartAndTellsTheAttachedOnes) {
    // Wraps parts into one multipart mail. A part passed in must begin with its own "--m" line and
    // end with CR LF, because a boundary counts only at the start of a line and the closing
    // "--m--" is appended directly.
    auto mixed = [](const std::string& parts) {
        return "From: a@b.c\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; "
               "boundary=\"m\"\r\n\r\n" +
               parts + "--m--\r\n";
    };
    // The two forms say the same thing, so only the plain one may become a part; taking both would
    // give the reader its text twice.
    const std::string alternative =
        "--m\r\nContent-Type: multipart/alternative; boundary=\"a\"\r\n\r\n"
        "--a\r\nContent-Type: text/plain\r\n\r\nplain\r\n"
        "--a\r\nContent-Type: text/html\r\n\r\n<p>html</p>\r\n--a--\r\n";
    // Without a plain form the HTML is turned into text and marked as html. Its &nbsp; becomes
    // U+00A0, the bytes C2 A0, and not an ordinary blank.
    const std::string htmlAlone =
        "--m\r\nContent-Type: multipart/alternative; boundary=\"a\"\r\n\r\n"
        "--a\r\nContent-Type: text/html\r\n\r\n<p>only&nbsp;html</p>\r\n--a--\r\n";
    // A mail within the mail. Its text becomes a part whose attached value is 1, and the headers
    // of the inner mail do not show up in it.
    const std::string attached =
        "--m\r\nContent-Type: message/rfc822\r\n\r\nFrom: d@e.f\r\nContent-Type: "
        "text/plain\r\n\r\ninner\r\n";
    const std::string picture =
        "--m\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n\r\n"
        "iVBORw0KGgo=\r\n";
    // A text file sent as an attachment is listed as a part, but its attached value stays 0: the
    // value tells of text from an attached mail, not of the Content-Disposition header.
    const std::string attachment =
        "--m\r\nContent-Type: text/plain\r\nContent-Disposition: attachment; "
        "filename=move.txt\r\n\r\n2... b8-c6\r\n";
    // A boundary takes the line break before it.
    struct Row {
        const char* name;
        std::string bytes;
        std::vector<MailTextPart> parts;
        std::string text;
    };
    const std::vector<Row> rows = {
        {"of an alternative only the plain part",
         mixed(alternative),
         {{"plain", 0, false}},
         "plain"},
        {"an alternative of HTML alone",
         mixed(htmlAlone),
         {{"only\xc2\xa0html\n", 0, true}},
         "only\xc2\xa0html\n"},
        {"an attached mail, a picture and an attachment",
         mixed(alternative + attached + picture + attachment),
         {{"plain", 0, false}, {"inner", 1, false}, {"2... b8-c6", 0, false}},
         "plain"},
        {"plain text is one part", "2... b8-c6\n", {{"2... b8-c6\n", 0, false}}, "2... b8-c6\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const MailMessageText m = onlyMessage(row.bytes);
        // The loop indexes both vectors by the expected count, so a differing size must end the
        // test first.
        ASSERT_EQ(m.parts.size(), row.parts.size());
        for (std::size_t i = 0; i < row.parts.size(); ++i) {
            EXPECT_EQ(m.parts[i].text, row.parts[i].text);
            EXPECT_EQ(m.parts[i].attached, row.parts[i].attached);
            EXPECT_EQ(m.parts[i].html, row.parts[i].html);
        }
        // The message's text is that of its first part, not all parts joined: in the row with
        // three parts it is "plain" alone.
        EXPECT_EQ(m.text, row.text);
    }
}

}  // namespace
}  // namespace varnel
