/*
 * Takes single lines of an IMAP server apart without copying text: the results of readImapLine are
 * views into the caller's buffer, which must outlive them. That function sorts a line by kind and
 * splits off its status, number, keyword and text; the other public functions then read those
 * pieces further, such as the text of a FETCH or SEARCH response or a response code. Input that
 * does not fit gives an empty or partial result.
 */
#include "mail/imapresponse.h"

#include <cstddef>

namespace varnel {

namespace {

// Lists nested deeper than this are no FETCH response this program asked for.
constexpr int MaxListDepth = 32;

// Changes only a to z, whatever the locale; bytes of UTF-8 text pass through unchanged.
char upperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool sameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upperAscii(a[i]) != upperAscii(b[i])) {
            return false;
        }
    }
    return true;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The word at the start of `text`: up to the first blank.
std::string_view firstWord(std::string_view text) {
    // Without a blank, find gives npos and substr takes the whole text. A text that starts with a
    // blank has an empty first word.
    return text.substr(0, text.find(' '));
}

// What follows the first word and the one blank after it.
std::string_view afterFirstWord(std::string_view text) {
    // Only one blank is dropped, so a second one stays at the front of the result and makes the
    // next first word empty.
    const std::size_t blank = text.find(' ');
    return blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
}

ImapStatus statusWord(std::string_view word) {
    if (sameWord(word, "OK")) {
        return ImapStatus::Ok;
    }
    if (sameWord(word, "NO")) {
        return ImapStatus::No;
    }
    if (sameWord(word, "BAD")) {
        return ImapStatus::Bad;
    }
    if (sameWord(word, "PREAUTH")) {
        return ImapStatus::Preauth;
    }
    if (sameWord(word, "BYE")) {
        return ImapStatus::Bye;
    }
    // None also stands for plain data keywords, which is how readImapLine tells "* SEARCH 4" from
    // a status response.
    return ImapStatus::None;
}

// The code and the text of a status response, from what follows its status word.
void readStatusText(std::string_view rest, ImapLine& line) {
    while (!rest.empty() && rest.front() == ' ') {
        rest.remove_prefix(1);
    }
    if (!rest.empty() && rest.front() == '[') {
        // The code ends at the first closing bracket: "[UIDVALIDITY 7] Ok" has it at index 14,
        // giving the 13 characters "UIDVALIDITY 7" as the code and "Ok" as the text. Without a
        // closing bracket everything stays in the text.
        const std::size_t close = rest.find(']');
        if (close != std::string_view::npos) {
            line.code = rest.substr(1, close - 1);
            rest.remove_prefix(close + 1);
            while (!rest.empty() && rest.front() == ' ') {
                rest.remove_prefix(1);
            }
        }
    }
    line.text = rest;
}

// A tag is an atom of printable ASCII without the signs IMAP gives a meaning.
bool plausibleTag(std::string_view tag) {
    if (tag.empty() || tag.size() > 64) {
        return false;
    }
    for (const char c : tag) {
        // Where char is signed, bytes from 0x80 up would be negative and the comparison with 0x7F
        // would miss them.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F || c == '(' || c == ')' || c == '{' || c == '%' || c == '*' ||
            c == '"' || c == '\\' || c == '+' || c == ']') {
            return false;
        }
    }
    return true;
}

// Reads the parenthesised FETCH items one by one.
class FetchItemReader {
  public:
    explicit FetchItemReader(std::string_view text) : m_text(text) {}

    // Walks over name and value pairs, and each way out returns what has been gathered so far.
    // From "(UID 7 BODY[] {342}" the UID 7 is kept, although the literal ends the reading.
    ImapFetchItems read() {
        skipBlanks();
        if (!take('(')) {
            return m_items;
        }
        while (true) {
            skipBlanks();
            if (atEnd() || peek() == ')') {
                return m_items;
            }
            const std::string_view name = itemName();
            // An empty name means that no progress was made, for instance at a stray quote, or
            // that a bracket was left open; going on could loop forever.
            if (name.empty()) {
                return m_items;
            }
            skipBlanks();
            if (sameWord(name, "UID")) {
                // imapNumber refuses 0, so a UID that is set is at least 1, while a size may be 0.
                const std::optional<std::uint32_t> uid = imapNumber(atom());
                if (!uid) {
                    return m_items;
                }
                m_items.uid = uid;
            } else if (sameWord(name, "RFC822.SIZE")) {
                const std::optional<std::uint64_t> size = sizeNumber(atom());
                if (!size) {
                    return m_items;
                }
                m_items.size = size;
            } else if (sameWord(name, "FLAGS")) {
                if (!flags()) {
                    return m_items;
                }
            } else if (!skipValue(0)) {
                return m_items;
            }
        }
    }

  private:
    bool atEnd() const { return m_at >= m_text.size(); }
    // Must not be called at the end of the text; callers test atEnd first.
    char peek() const { return m_text[m_at]; }
    bool take(char c) {
        if (!atEnd() && peek() == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    void skipBlanks() {
        while (!atEnd() && peek() == ' ') {
            ++m_at;
        }
    }

    static bool atomChar(char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > 0x20 && u < 0x7F && c != '(' && c != ')' && c != '{' && c != '"' && c != ' ';
    }

    std::string_view atom() {
        const std::size_t start = m_at;
        // Stops at brackets too, so a number directly followed by one is read up to it.
        while (!atEnd() && atomChar(peek()) && peek() != '[' && peek() != ']') {
            ++m_at;
        }
        return m_text.substr(start, m_at - start);
    }

    // An item's name with its section and partial, as in BODY[HEADER]<0.100>.
    std::string_view itemName() {
        const std::size_t start = m_at;
        while (!atEnd() && atomChar(peek()) && peek() != '[') {
            ++m_at;
        }
        if (take('[')) {
            // Everything up to the closing bracket belongs to the name, blanks and parentheses
            // included, so "BODY[HEADER.FIELDS (FROM)]" is one name and its list is not taken for
            // a value.
            while (!atEnd() && peek() != ']') {
                ++m_at;
            }
            if (!take(']')) {
                return {};
            }
            if (take('<')) {
                while (!atEnd() && peek() != '>') {
                    ++m_at;
                }
                if (!take('>')) {
                    return {};
                }
            }
        }
        return m_text.substr(start, m_at - start);
    }

    static std::optional<std::uint64_t> sizeNumber(std::string_view text) {
        // Eighteen digits stay below 10^18, which fits in 64 bits, so the sum below cannot
        // overflow.
        if (text.empty() || text.size() > 18) {
            return std::nullopt;
        }
        std::uint64_t n = 0;
        for (const char c : text) {
            if (!isDigit(c)) {
                return std::nullopt;
            }
            n = n * 10 + static_cast<std::uint64_t>(c - '0');
        }
        return n;
    }

    // Sets flagsGiven only at the closing parenthesis. A list that breaks off may already have set
    // seen or deleted, so those two describe a complete list only when flagsGiven is true.
    bool flags() {
        if (!take('(')) {
            return false;
        }
        while (true) {
            skipBlanks();
            if (take(')')) {
                m_items.flagsGiven = true;
                return true;
            }
            const std::size_t start = m_at;
            // A flag is an atom, possibly after a backslash ("\Seen", "\*").
            take('\\');
            while (!atEnd() && atomChar(peek()) && peek() != '\\') {
                ++m_at;
            }
            const std::string_view flag = m_text.substr(start, m_at - start);
            // Refusing an empty flag also ends the loop at the end of the text or at a character
            // that no flag may hold, where m_at would no longer move.
            if (flag.empty() || flag == "\\") {
                return false;
            }
            m_items.seen = m_items.seen || sameWord(flag, "\\Seen");
            m_items.deleted = m_items.deleted || sameWord(flag, "\\Deleted");
        }
    }

    bool quoted() {
        if (!take('"')) {
            return false;
        }
        while (!atEnd()) {
            const char c = m_text[m_at++];
            if (c == '\\') {
                if (atEnd()) {
                    return false;
                }
                // Steps over the escaped character, so that \" does not end the string.
                ++m_at;
            } else if (c == '"') {
                return true;
            }
        }
        return false;
    }

    // Passes over one value: an atom, a number, NIL, a quoted string or a list. A literal cannot
    // be passed over on one line.
    bool skipValue(int depth) {
        if (atEnd()) {
            return false;
        }
        if (peek() == '"') {
            return quoted();
        }
        if (peek() == '(') {
            // Bounds the recursion, and with it the stack, whatever the line holds. The outermost
            // list has depth 0, so 32 nested lists are read and a 33rd is refused.
            if (depth >= MaxListDepth) {
                return false;
            }
            ++m_at;
            while (true) {
                skipBlanks();
                if (take(')')) {
                    return true;
                }
                if (!skipValue(depth + 1)) {
                    return false;
                }
            }
        }
        if (peek() == '{') {
            return false;
        }
        const std::size_t start = m_at;
        while (!atEnd() && atomChar(peek())) {
            ++m_at;
        }
        // False when nothing was consumed, as at a closing parenthesis where a value should stand;
        // this keeps the list loop above from standing still.
        return m_at > start;
    }

    std::string_view m_text;
    // Only moves forward and never passes the end of m_text, so the substr calls stay in range.
    std::size_t m_at = 0;
    ImapFetchItems m_items;
};

}  // namespace

// Tries the untagged form, then the continuation, then the tagged one. "* 12 FETCH (UID 7)" gives
// number 12, keyword "FETCH" and text "(UID 7)"; "a1 OK done" gives tag "a1", status Ok and text
// "done". A line that fits none keeps the kind Other and empty fields.
ImapLine readImapLine(std::string_view text) {
    ImapLine line;
    if (text.size() >= 2 && text[0] == '*' && text[1] == ' ') {
        line.kind = ImapLineKind::Untagged;
        std::string_view rest = text.substr(2);
        std::string_view word = firstWord(rest);
        // A message number may be 0 where it counts ("* 0 EXISTS"), unlike a UID.
        if (const std::optional<std::uint32_t> number =
                word == "0" ? std::optional<std::uint32_t>(0) : imapNumber(word)) {
            line.number = number;
            rest = afterFirstWord(rest);
            word = firstWord(rest);
        } else if (!word.empty() && isDigit(word.front())) {
            // A message number that is none (0, too large): the line says nothing usable.
            line.kind = ImapLineKind::Other;
            return line;
        }
        // After a message number the word is data, even if it is spelled like a status.
        const ImapStatus status = line.number ? ImapStatus::None : statusWord(word);
        if (status != ImapStatus::None) {
            line.status = status;
            readStatusText(afterFirstWord(rest), line);
            return line;
        }
        line.keyword = word;
        line.text = afterFirstWord(rest);
        return line;
    }
    if (!text.empty() && text[0] == '+' && (text.size() == 1 || text[1] == ' ')) {
        line.kind = ImapLineKind::Continuation;
        // A lone "+" is one character long, and substr(2) would throw on it.
        line.text = text.size() > 2 ? text.substr(2) : std::string_view();
        return line;
    }
    const std::string_view tag = firstWord(text);
    const std::string_view rest = afterFirstWord(text);
    const ImapStatus status = statusWord(firstWord(rest));
    // PREAUTH and BYE end no command, so a line with either of them after a tag stays Other.
    if (plausibleTag(tag) && tag.size() < text.size() &&
        (status == ImapStatus::Ok || status == ImapStatus::No || status == ImapStatus::Bad)) {
        line.kind = ImapLineKind::Tagged;
        line.tag = tag;
        line.status = status;
        readStatusText(afterFirstWord(rest), line);
    }
    return line;
}

std::optional<std::uint32_t> imapNumber(std::string_view text) {
    if (text.empty() || text.size() > 10 || text.front() == '0') {
        return std::nullopt;
    }
    std::uint64_t n = 0;
    for (const char c : text) {
        if (!isDigit(c)) {
            return std::nullopt;
        }
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // Ten digits can exceed 32 bits but not the 64-bit sum, so one check at the end is enough:
    // 4294967295 passes and 4294967296 is refused.
    if (n > 0xFFFFFFFFull) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(n);
}

// Keeps order and duplicates. "3 5 x 9" gives 3 and 5, since the reading stops at "x"; a limit of
// 0 gives an empty list.
std::vector<std::uint32_t> searchNumbers(std::string_view text, std::size_t limit) {
    std::vector<std::uint32_t> numbers;
    while (numbers.size() < limit) {
        // Extra blanks are dropped here because firstWord would return an empty word for them and
        // end the reading early.
        while (!text.empty() && text.front() == ' ') {
            text.remove_prefix(1);
        }
        if (text.empty()) {
            break;
        }
        const std::optional<std::uint32_t> number = imapNumber(firstWord(text));
        if (!number) {
            break;
        }
        numbers.push_back(*number);
        text = afterFirstWord(text);
    }
    return numbers;
}

ImapFetchItems readFetchItems(std::string_view text) {
    return FetchItemReader(text).read();
}

std::optional<std::uint32_t> uidValidityOf(std::string_view code) {
    if (!sameWord(firstWord(code), "UIDVALIDITY")) {
        return std::nullopt;
    }
    // All that follows the first blank must be the number, so a second blank or a further word
    // gives nullopt.
    return imapNumber(afterFirstWord(code));
}

bool hasCapability(std::string_view words, std::string_view name) {
    while (!words.empty()) {
        // Compares whole words: "IMAP4" is not found in "IMAP4rev1". Each pass drops a word and
        // its blank, so the loop ends once the last word is gone.
        if (sameWord(firstWord(words), name)) {
            return true;
        }
        words = afterFirstWord(words);
    }
    return false;
}

}  // namespace varnel
