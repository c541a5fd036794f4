// Reading the lines an IMAP server sends (RFC 3501): which kind of response a line is, and the
// few pieces of data fetching a reply needs from it. Pure and bounded, so that a fuzzer can call
// it as it is; it never trusts the server.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace varnel {

enum class ImapLineKind {
    Untagged,      // "* ..."
    Tagged,        // "<tag> OK|NO|BAD ...", the end of a command
    Continuation,  // "+ ...", the server waits for more of a command
    Other,         // anything else: the rest of a response after a literal, or no IMAP at all
};

enum class ImapStatus { None, Ok, No, Bad, Preauth, Bye };

struct ImapLine {
    ImapLineKind kind = ImapLineKind::Other;
    // Tagged: the tag.
    std::string_view tag;
    // Tagged: OK, NO or BAD (a tagged line with any other word is Other). Untagged: OK, NO,
    // BAD, PREAUTH or BYE when the line is a status response; None for data such as SEARCH.
    ImapStatus status = ImapStatus::None;
    // Untagged data: the message number before the keyword ("* 12 FETCH ..."), if any.
    std::optional<std::uint32_t> number;
    // Untagged data: the keyword ("SEARCH", "FETCH", "CAPABILITY", "EXISTS"), as it came.
    std::string_view keyword;
    // A status response: the response code between brackets, without them ("UIDVALIDITY 7").
    std::string_view code;
    // A status response: the text after the status word and the code. Untagged data: what
    // follows the keyword.
    std::string_view text;
};

// Reads one line without its line end. Every view points into `line`.
ImapLine readImapLine(std::string_view line);

// A number as IMAP writes one (RFC 3501 nz-number): 1 to 4294967295, digits only, no leading
// zero. nullopt for anything else.
std::optional<std::uint32_t> imapNumber(std::string_view text);

// The numbers of a SEARCH response (the text after "SEARCH"), in the order they came, at most
// `limit` of them; a word that is no number ends the reading.
std::vector<std::uint32_t> searchNumbers(std::string_view text, std::size_t limit);

// What a FETCH response (the text after "FETCH") says of a mail, of the items this program
// asks for.
struct ImapFetchItems {
    std::optional<std::uint32_t> uid;
    std::optional<std::uint64_t> size;  // RFC822.SIZE
    bool flagsGiven = false;            // a FLAGS list was read
    bool seen = false;                  // \Seen among the flags
    bool deleted = false;               // \Deleted among the flags
};
// Reads the parenthesised list of items; items it does not know are passed over as long as they
// are atoms, numbers, quoted strings or lists. A list it cannot read gives what was read before.
ImapFetchItems readFetchItems(std::string_view text);

// The UIDVALIDITY a response code names ("UIDVALIDITY 3857529045"), if it is one.
std::optional<std::uint32_t> uidValidityOf(std::string_view code);

// Whether the words of a CAPABILITY response (or of a CAPABILITY response code) hold `name`,
// compared without regard to ASCII case.
bool hasCapability(std::string_view words, std::string_view name);

}  // namespace varnel
