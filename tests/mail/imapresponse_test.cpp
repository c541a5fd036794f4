// Reading IMAP server lines: the kinds of response, the pieces of data a fetch needs, and what
// a server that sends nonsense gets out of the reader.
#include "mail/imapresponse.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace varnel {
namespace {

// Each row gives one server line without its CR LF and the parts readImapLine must split it into.
// A status word such as OK or BYE goes to status and leaves keyword empty; a word such as SEARCH
// or FETCH goes to keyword and leaves status None. A line of kind Other has no part filled, so
// nothing half-read from it can be mistaken for an answer.
TEST(ImapResponse, LinesAreToldApart) {
    struct Row {
        const char* name;
        const char* line;
        ImapLineKind kind;
        ImapStatus status;
        const char* tag;
        // Only a number standing before the keyword lands here. "* 0 EXISTS" gives 0, which is not
        // the same as no number, while the numbers of "* SEARCH 2 84 882" follow the keyword and
        // stay in text.
        std::optional<std::uint32_t> number;
        const char* keyword;
        // The code is expected without its brackets. When the closing bracket is missing, as in "*
        // OK [UIDVALIDITY 5", code stays empty and the bracket with all after it stays in text, so
        // no cut-off value passes for a code.
        const char* code;
        const char* text;
    };
    const Row rows[] = {
        {"greeting with capabilities", "* OK [CAPABILITY IMAP4rev1 STARTTLS] Dovecot ready.",
         ImapLineKind::Untagged, ImapStatus::Ok, "", std::nullopt, "",
         "CAPABILITY IMAP4rev1 STARTTLS", "Dovecot ready."},
        {"bye", "* BYE Server shutting down", ImapLineKind::Untagged, ImapStatus::Bye, "",
         std::nullopt, "", "", "Server shutting down"},
        {"uidvalidity", "* OK [UIDVALIDITY 3857529045] UIDs valid", ImapLineKind::Untagged,
         ImapStatus::Ok, "", std::nullopt, "", "UIDVALIDITY 3857529045", "UIDs valid"},
        {"search result", "* SEARCH 2 84 882", ImapLineKind::Untagged, ImapStatus::None, "",
         std::nullopt, "SEARCH", "", "2 84 882"},
        {"empty search", "* SEARCH", ImapLineKind::Untagged, ImapStatus::None, "", std::nullopt,
         "SEARCH", "", ""},
        {"fetch with a message number", "* 12 FETCH (UID 40 FLAGS (\\Seen))",
         ImapLineKind::Untagged, ImapStatus::None, "", 12u, "FETCH", "", "(UID 40 FLAGS (\\Seen))"},
        {"no mails", "* 0 EXISTS", ImapLineKind::Untagged, ImapStatus::None, "", 0u, "EXISTS", "",
         ""},
        {"tagged refusal with a code", "A004 NO [AUTHENTICATIONFAILED] Authentication failed.",
         ImapLineKind::Tagged, ImapStatus::No, "A004", std::nullopt, "", "AUTHENTICATIONFAILED",
         "Authentication failed."},
        {"tagged success in lower case", "a1 ok done", ImapLineKind::Tagged, ImapStatus::Ok, "a1",
         std::nullopt, "", "", "done"},
        {"tagged bad", "B7 BAD Error in IMAP command", ImapLineKind::Tagged, ImapStatus::Bad, "B7",
         std::nullopt, "", "", "Error in IMAP command"},
        {"continuation", "+ Ready for literal data", ImapLineKind::Continuation, ImapStatus::None,
         "", std::nullopt, "", "", "Ready for literal data"},
        {"bare continuation", "+", ImapLineKind::Continuation, ImapStatus::None, "", std::nullopt,
         "", "", ""},
        {"the end of a fetch after its literal", " FLAGS (\\Seen))", ImapLineKind::Other,
         ImapStatus::None, "", std::nullopt, "", "", ""},
        {"an SMTP greeting", "220 mail.example.org ESMTP", ImapLineKind::Other, ImapStatus::None,
         "", std::nullopt, "", "", ""},
        {"a tag with a word that is no status", "A1 HELLO there", ImapLineKind::Other,
         ImapStatus::None, "", std::nullopt, "", "", ""},
        {"a message number too large", "* 99999999999 EXISTS", ImapLineKind::Other,
         ImapStatus::None, "", std::nullopt, "", "", ""},
        {"an unclosed code", "* OK [UIDVALIDITY 5", ImapLineKind::Untagged, ImapStatus::Ok, "",
         std::nullopt, "", "", "[UIDVALIDITY 5"},
        {"empty line", "", ImapLineKind::Other, ImapStatus::None, "", std::nullopt, "", "", ""},
        {"a star alone", "*", ImapLineKind::Other, ImapStatus::None, "", std::nullopt, "", "", ""},
    };
    for (const Row& row : rows) {
        // The trace puts the row's name into each failure, as the line numbers of the checks are
        // the same for all rows.
        SCOPED_TRACE(row.name);
        const ImapLine line = readImapLine(row.line);
        EXPECT_EQ(line.kind, row.kind);
        EXPECT_EQ(line.status, row.status);
        EXPECT_EQ(line.tag, row.tag);
        EXPECT_EQ(line.number, row.number);
        EXPECT_EQ(line.keyword, row.keyword);
        EXPECT_EQ(line.code, row.code);
        EXPECT_EQ(line.text, row.text);
    }
}

// The whole text must be a number from 1 to 4294967295, written without sign or leading zero. Zero
// is refused here although readImapLine accepts it in "* 0 EXISTS", so the two readings cannot
// simply replace each other.
TEST(ImapResponse, NumbersAreImapNumbers) {
    struct Row {
        const char* name;
        const char* text;
        std::optional<std::uint32_t> number;
    };
    // Both overflow rows matter. In 32 bits 4294967296 would wrap to 0, which is refused anyway,
    // but 10000000000 would wrap to 1410065408 and look like a good number.
    const Row rows[] = {
        {"one", "1", 1u},
        {"the largest", "4294967295", 4294967295u},
        {"one more than the largest", "4294967296", std::nullopt},
        {"eleven digits", "10000000000", std::nullopt},
        {"zero", "0", std::nullopt},
        {"a leading zero", "07", std::nullopt},
        {"a sign", "+5", std::nullopt},
        {"a letter after", "5a", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(imapNumber(row.text), row.number);
    }
}

// The text is what readImapLine leaves after the keyword SEARCH. Reading ends at the first word
// that is not a number by imapNumber's rule, and the numbers before it are kept: "3 0 4" gives
// only 3, since the zero ends the list instead of being skipped.
TEST(ImapResponse, SearchNumbersStopAtTheFirstWordThatIsNone) {
    struct Row {
        const char* name;
        const char* text;
        // The most numbers returned. With limit 2, "1 2 3 4" gives 1 and 2, and nothing in the
        // result tells that more followed.
        std::size_t limit;
        std::vector<std::uint32_t> numbers;
    };
    const Row rows[] = {
        {"three", "2 84 882", 100, {2, 84, 882}},
        {"double blanks", "2  84", 100, {2, 84}},
        {"a modification sequence after them", "4 5 (MODSEQ 917162500)", 100, {4, 5}},
        {"a zero", "3 0 4", 100, {3}},
        {"the limit", "1 2 3 4", 2, {1, 2}},
        {"nothing", "", 100, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(searchNumbers(row.text, row.limit), row.numbers);
    }
}

// Items may come in any order, and unknown ones are passed over with their whole value, be it a
// list, a quoted string or both nested. An item that cannot be read ends the reading: in "(UID x
// RFC822.SIZE 3)" the size is not reached, and what was read before such a point is kept.
TEST(ImapResponse, FetchItemsAreReadAndTheRestPassedOver) {
    struct Row {
        const char* name;
        const char* text;
        std::optional<std::uint32_t> uid;
        std::optional<std::uint64_t> size;
        // Set only once the flag list has closed. "FLAGS ()" gives true with no flag set, which
        // differs from a response without FLAGS; "(UID 2 FLAGS (\Seen" leaves it false although
        // seen is already true.
        bool flagsGiven;
        bool seen;
        bool deleted;
    };
    // A literal such as {531} announces bytes that follow the line, so the reading stops there
    // without needing the closing bracket. Flags sent after the body arrive in a later line, the
    // one readImapLine calls Other in the first table. The oversized size has twenty digits, more
    // than 64 bits hold.
    const Row rows[] = {
        {"what is asked for", "(UID 1 FLAGS () RFC822.SIZE 531)", 1u, 531u, true, false, false},
        {"seen and deleted", "(FLAGS (\\Seen \\Deleted $Junk) UID 9)", 9u, std::nullopt, true, true,
         true},
        {"flags in lower case", "(UID 3 FLAGS (\\seen))", 3u, std::nullopt, true, true, false},
        {"items passed over",
         "(MODSEQ (12) X-GM-LABELS (\"a b\" c) INTERNALDATE \"1-Jan-2024\" UID 4)", 4u,
         std::nullopt, false, false, false},
        {"the body's literal ends the reading", "(UID 1 FLAGS (\\Seen) BODY[] {531}", 1u,
         std::nullopt, true, true, false},
        {"the body's literal first", "(BODY[] {531}", std::nullopt, std::nullopt, false, false,
         false},
        {"a UID that is no number", "(UID x RFC822.SIZE 3)", std::nullopt, std::nullopt, false,
         false, false},
        {"an unclosed flag list", "(UID 2 FLAGS (\\Seen", 2u, std::nullopt, false, true, false},
        {"no list", "UID 2", std::nullopt, std::nullopt, false, false, false},
        {"a size too large to be one", "(RFC822.SIZE 99999999999999999999 UID 2)", std::nullopt,
         std::nullopt, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ImapFetchItems items = readFetchItems(row.text);
        EXPECT_EQ(items.uid, row.uid);
        EXPECT_EQ(items.size, row.size);
        EXPECT_EQ(items.flagsGiven, row.flagsGiven);
        EXPECT_EQ(items.seen, row.seen);
        EXPECT_EQ(items.deleted, row.deleted);
    }
}

TEST(ImapResponse, DeeplyNestedListsEndTheReading) {
    // The brackets balance, so only the depth can keep UID 5 from being found.
    const std::string deep = "(X " + std::string(10000, '(') + std::string(10000, ')') + " UID 5)";
    EXPECT_EQ(readFetchItems(deep).uid, std::nullopt);
    // Eight inner lists must still be passed over. The bound lies somewhere between the two
    // depths, and this test does not fix where.
    const std::string shallow = "(X " + std::string(8, '(') + std::string(8, ')') + " UID 5)";
    EXPECT_EQ(readFetchItems(shallow).uid, 5u);
}

// Both functions ignore case. uidValidityOf takes a code as readImapLine gives it, without
// brackets, and wants both the right word and a nonzero number after it.
TEST(ImapResponse, CodesAndCapabilities) {
    // This value is above 2147483647, so it would not survive a signed 32-bit integer.
    EXPECT_EQ(uidValidityOf("UIDVALIDITY 3857529045"), 3857529045u);
    EXPECT_EQ(uidValidityOf("uidvalidity 7"), 7u);
    EXPECT_EQ(uidValidityOf("UIDVALIDITY 0"), std::nullopt);
    EXPECT_EQ(uidValidityOf("UIDNEXT 7"), std::nullopt);
    EXPECT_EQ(uidValidityOf("UIDVALIDITY"), std::nullopt);
    EXPECT_TRUE(hasCapability("IMAP4rev1 STARTTLS AUTH=PLAIN", "STARTTLS"));
    EXPECT_TRUE(hasCapability("imap4rev1 starttls", "STARTTLS"));
    // Names are compared as whole words; a plain substring search would find STARTTLS inside
    // STARTTLSX.
    EXPECT_FALSE(hasCapability("IMAP4rev1 STARTTLSX", "STARTTLS"));
    EXPECT_FALSE(hasCapability("", "STARTTLS"));
}

}  // namespace
}  // namespace varnel
