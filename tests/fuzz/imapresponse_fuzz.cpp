// The lines of an IMAP server, from anyone: every line is read without reading past it, and what
// the reader makes of it is what it makes of it again when written back in the plain form (the
// kind of line, its tag, status, code and text; the numbers of a SEARCH; the items of a FETCH;
// the UIDVALIDITY of a code). The input is cut into lines at its line feeds.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzzcheck.h"
#include "mail/imapresponse.h"

namespace {

using namespace varnel;
using varnel::fuzzing::check;

bool inside(std::string_view part, std::string_view whole) {
    return part.empty() || (part.data() >= whole.data() &&
                            part.data() + part.size() <= whole.data() + whole.size());
}

const char* statusText(ImapStatus status) {
    switch (status) {
        case ImapStatus::Ok:
            return "OK";
        case ImapStatus::No:
            return "NO";
        case ImapStatus::Bad:
            return "BAD";
        case ImapStatus::Preauth:
            return "PREAUTH";
        case ImapStatus::Bye:
            return "BYE";
        case ImapStatus::None:
            break;
    }
    return "";
}

std::string statusPart(const ImapLine& line) {
    std::string out = statusText(line.status);
    // An empty code is written too where the text would otherwise be read as a code.
    if (!line.code.empty() || line.text.starts_with('[')) {
        out += " [" + std::string(line.code) + "]";
    }
    if (!line.text.empty()) {
        out += " " + std::string(line.text);
    }
    return out;
}

void checkLine(std::string_view text) {
    const ImapLine line = readImapLine(text);
    for (const std::string_view part : {line.tag, line.keyword, line.code, line.text}) {
        check(inside(part, text), "every part of a line lies inside it");
    }
    std::optional<std::string> plain;
    switch (line.kind) {
        case ImapLineKind::Tagged:
            check(!line.tag.empty(), "a tagged line has a tag");
            check(line.status == ImapStatus::Ok || line.status == ImapStatus::No ||
                      line.status == ImapStatus::Bad,
                  "a tagged line ends a command with OK, NO or BAD");
            plain = std::string(line.tag) + " " + statusPart(line);
            break;
        case ImapLineKind::Untagged:
            if (line.status != ImapStatus::None) {
                check(!line.number.has_value() && line.keyword.empty(),
                      "a status response has no number and no keyword");
                plain = "* " + statusPart(line);
            } else if (!line.keyword.empty() && line.keyword.find(' ') == std::string_view::npos) {
                plain = "* " + (line.number ? std::to_string(*line.number) + " " : std::string()) +
                        std::string(line.keyword) +
                        (line.text.empty() ? std::string() : " " + std::string(line.text));
            }
            break;
        case ImapLineKind::Continuation:
        case ImapLineKind::Other:
            break;
    }
    if (plain) {
        const ImapLine again = readImapLine(*plain);
        check(again.kind == line.kind && again.status == line.status && again.tag == line.tag &&
                  again.number == line.number && again.keyword == line.keyword &&
                  again.code == line.code && again.text == line.text,
              "a line written back in the plain form reads the same");
    }

    const std::vector<std::uint32_t> numbers = searchNumbers(line.text, 1000);
    std::string joined;
    for (const std::uint32_t n : numbers) {
        check(n != 0, "a SEARCH number is never 0");
        joined += (joined.empty() ? "" : " ") + std::to_string(n);
    }
    check(searchNumbers(joined, 1000) == numbers, "SEARCH numbers written back read the same");

    ImapFetchItems items = readFetchItems(line.text);
    if (!items.flagsGiven) {
        // Flags of a list that did not close count for nothing written back.
        items.seen = false;
        items.deleted = false;
    }
    std::string written = "(";
    if (items.uid) {
        written += "UID " + std::to_string(*items.uid) + " ";
    }
    if (items.size) {
        written += "RFC822.SIZE " + std::to_string(*items.size) + " ";
    }
    if (items.flagsGiven) {
        written += std::string("FLAGS (") + (items.seen ? "\\Seen " : "") +
                   (items.deleted ? "\\Deleted" : "") + ")";
    }
    written += ")";
    const ImapFetchItems back = readFetchItems(written);
    check(back.uid == items.uid && back.size == items.size && back.flagsGiven == items.flagsGiven &&
              back.seen == items.seen && back.deleted == items.deleted,
          "FETCH items written back read the same");

    if (const std::optional<std::uint32_t> validity = uidValidityOf(line.code)) {
        check(uidValidityOf("UIDVALIDITY " + std::to_string(*validity)) == validity,
              "a UIDVALIDITY written back reads the same");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = fuzzing::bytesOf(data, size);
    while (true) {
        const std::size_t end = input.find('\n');
        std::string_view line = input.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        checkLine(line);
        if (end == std::string_view::npos) {
            break;
        }
        input.remove_prefix(end + 1);
    }
    return 0;
}
