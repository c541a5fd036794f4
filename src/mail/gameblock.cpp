#include "mail/gameblock.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <memory>
#include <optional>
#include <utility>

#include "core/types.h"
#include "mail/quotedtext.h"
#include "mail/sha256.h"

namespace varnel {

namespace {

// Written lines stay well below the 76 characters of quoted-printable and of most mail
// programs' wrapping, also once a reply has put a few quote marks before them.
constexpr std::size_t LineWidth = 64;
constexpr std::size_t SumDigits = 16;
constexpr const char* LineEnd = "\r\n";
constexpr std::string_view Hex = "0123456789abcdef";
constexpr std::string_view Spare = "sp";

std::string sha256Prefix(std::string_view content) {
    return sha256Hex(content).substr(0, SumDigits);
}

std::string hexOf(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        out += Hex[u >> 4];
        out += Hex[u & 15];
    }
    return out;
}

std::string cellText(int cell) {
    if (cell >= 0 && cell < SquareCount) {
        return squareName(cell, Orientation::normal());
    }
    assert(cell == SpareIndex);
    return std::string(Spare);
}

bool isPromotionLetter(char c) {
    return c == 'Q' || c == 'R' || c == 'B' || c == 'N';
}

// Lines of at most LineWidth characters: the tag and as many items as fit, the rest on lines
// of their own, which start with an item; separator goes between the tag and the items and
// between the items of one line.
void appendWrapped(std::vector<std::string>& lines, const std::string& tag,
                   const std::vector<std::string>& items, const std::string& separator) {
    std::string line = tag;
    for (const std::string& item : items) {
        if (line.size() + separator.size() + item.size() > LineWidth) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : separator) + item;
    }
    lines.push_back(line);
}

// Hexadecimal in pieces that wrap: the first piece shares its line with the tag.
std::vector<std::string> hexPieces(const std::string& hex) {
    std::vector<std::string> pieces;
    for (std::size_t i = 0; i < hex.size(); i += 16) {
        pieces.push_back(hex.substr(i, 16));
    }
    return pieces;
}

// --- reading ---

// The invisible characters a mail program or a display may put between the characters of a
// block: white space, no-break and zero-width spaces, the soft hyphen, the byte-order mark, the
// picture of a carriage return.
std::size_t invisibleLength(std::string_view s, std::size_t i) {
    const auto u = static_cast<unsigned char>(s[i]);
    if (u == ' ' || u == '\t' || u == '\v' || u == '\f') {
        return 1;
    }
    auto at = [&](std::size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
    if (u == 0xC2 && (at(i + 1) == 0xA0 || at(i + 1) == 0xAD)) {
        return 2;
    }
    if (u == 0xE2 && at(i + 1) == 0x80 &&
        ((at(i + 2) >= 0x80 && at(i + 2) <= 0x8D) || at(i + 2) == 0xA8 || at(i + 2) == 0xA9 ||
         at(i + 2) == 0xAF)) {
        return 3;
    }
    if (u == 0xE2 && at(i + 1) == 0x81 && (at(i + 2) == 0x9F || at(i + 2) == 0xA0)) {
        return 3;
    }
    // U+240D, the picture of a carriage return, which some mail programs show (and quote) in
    // place of a CR they find inside a line.
    if (u == 0xE2 && at(i + 1) == 0x90 && at(i + 2) == 0x8D) {
        return 3;
    }
    if (u == 0xE3 && at(i + 1) == 0x80 && at(i + 2) == 0x80) {
        return 3;
    }
    if (u == 0xEF && at(i + 1) == 0xBB && at(i + 2) == 0xBF) {
        return 3;
    }
    return 0;
}

// The whole text as one run of visible characters, line after line, quote marks taken off;
// with, for each line, where it starts in the run and its quote depth.
struct VisibleRun {
    std::string run;
    std::vector<std::pair<std::size_t, int>> lineStarts;

    // The quote depth of the line that holds the run's character at offset.
    int depthAt(std::size_t offset) const {
        const auto after = std::upper_bound(
            lineStarts.begin(), lineStarts.end(), offset,
            [](std::size_t o, const std::pair<std::size_t, int>& line) { return o < line.first; });
        return after == lineStarts.begin() ? 0 : std::prev(after)->second;
    }
};

VisibleRun visibleRun(std::string_view text) {
    VisibleRun visible;
    std::string& run = visible.run;
    run.reserve(text.size());
    for (const QuotedLine& line : quotedLines(text)) {
        // Empty lines start nowhere; lines of invisible characters alone end up at the start
        // of the next one with content, which is overwritten below.
        if (!visible.lineStarts.empty() && visible.lineStarts.back().first == run.size()) {
            visible.lineStarts.back().second = line.depth;
        } else {
            visible.lineStarts.emplace_back(run.size(), line.depth);
        }
        const std::string_view chars = line.text;
        const std::size_t lineStart = run.size();
        for (std::size_t i = 0; i < chars.size();) {
            const std::size_t skip = invisibleLength(chars, i);
            if (skip > 0) {
                i += skip;
                continue;
            }
            run += chars[i];
            ++i;
        }
        // A backslash that ends a line is a fold some mail programs make in a long quoted line
        // (s-nail's quote-fold); a block holds no backslash.
        if (run.size() > lineStart && run.back() == '\\') {
            run.pop_back();
        }
    }
    return visible;
}

bool isTag(char c) {
    return c >= 'A' && c <= 'Z';
}
bool isValueCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
}

class ContentReader {
  public:
    explicit ContentReader(std::string_view content) : m_s(content) {}

    // The fields up to the checksum; nullopt when the content does not read.
    std::optional<GameBlockContent> fields() {
        GameBlockContent content;
        bool seenTitle = false;
        bool seenAddress = false;
        bool seenMoves = false;
        while (m_i < m_s.size()) {
            const char tag = m_s[m_i++];
            switch (tag) {
                case 'T':
                    if (seenTitle || !hexValue(content.title, true)) {
                        return std::nullopt;
                    }
                    seenTitle = true;
                    break;
                case 'A':
                    if (seenAddress || !hexValue(content.answerTo, false)) {
                        return std::nullopt;
                    }
                    seenAddress = true;
                    break;
                case 'M':
                    if (seenMoves || !moves(content.moves)) {
                        return std::nullopt;
                    }
                    seenMoves = true;
                    break;
                case 'V':
                case 'S':
                case 'Q':
                case 'R':
                case 'B':
                case 'N':
                    return std::nullopt;
                default:
                    // A field of a later version: skipped, and covered by the checksum.
                    if (!isTag(tag)) {
                        return std::nullopt;
                    }
                    while (m_i < m_s.size() && isValueCharacter(m_s[m_i])) {
                        ++m_i;
                    }
                    break;
            }
        }
        if (!seenMoves) {
            return std::nullopt;
        }
        return content;
    }

    // Why fields() found no fields, where it can tell more than that they do not read.
    GameBlockDamage damage() const { return m_damage; }

  private:
    static int hexDigit(char c) {
        const std::size_t k = Hex.find(c);
        return k == std::string_view::npos ? -1 : static_cast<int>(k);
    }

    // addressMayFollow: an A after the digits may be the address field that a copy writes
    // next, so an odd title is told as such rather than as capitals.
    bool hexValue(std::string& out, bool addressMayFollow) {
        while (m_i < m_s.size() && !isTag(m_s[m_i])) {
            if (m_i + 1 >= m_s.size()) {
                m_damage = GameBlockDamage::OddHex;
                return false;
            }
            const int high = hexDigit(m_s[m_i]);
            const int low = hexDigit(m_s[m_i + 1]);
            if (high < 0 || low < 0) {
                // A capital A to F where a digit belongs reads as the next tag; say which of the
                // two faults it most likely is rather than only that the block does not read.
                const char next = m_s[m_i + 1];
                if (high >= 0 && next >= 'A' && next <= 'F' && !(addressMayFollow && next == 'A')) {
                    m_damage = GameBlockDamage::CapitalHex;
                } else if (high >= 0 && isTag(next)) {
                    m_damage = GameBlockDamage::OddHex;
                }
                return false;
            }
            out += static_cast<char>(high * 16 + low);
            m_i += 2;
        }
        return true;
    }

    std::optional<int> cell() {
        if (m_i + 1 >= m_s.size()) {
            return std::nullopt;
        }
        const std::string_view two = m_s.substr(m_i, 2);
        m_i += 2;
        if (two == Spare) {
            return SpareIndex;
        }
        const std::optional<Cell> square = cellOfSquareName(two, Orientation::normal());
        if (!square || two[0] < 'a') {  // upper-case files are not written
            return std::nullopt;
        }
        return square->index();
    }

    bool moves(std::vector<MailMove>& out) {
        while (m_i < m_s.size() && !isTag(m_s[m_i])) {
            const std::optional<int> from = cell();
            const std::optional<int> to = cell();
            if (!from || !to) {
                return false;
            }
            MailMove move{*from, *to, 0};
            if (m_i < m_s.size() && isPromotionLetter(m_s[m_i])) {
                move.promotion = m_s[m_i++];
            }
            out.push_back(move);
        }
        return true;
    }

    std::string_view m_s;
    std::size_t m_i = 0;
    GameBlockDamage m_damage = GameBlockDamage::Unreadable;
};

// The half-moves of the M field of a block that does not read, as far as they read: the first
// "M" of the content (values hold no upper-case letters), then squares two by two.
std::vector<MailMove> legibleMoves(std::string_view content) {
    std::vector<MailMove> moves;
    const std::size_t tag = content.find('M');
    if (tag == std::string_view::npos) {
        return moves;
    }
    std::size_t i = tag + 1;
    auto cell = [&]() -> std::optional<int> {
        if (i + 1 >= content.size()) {
            return std::nullopt;
        }
        const std::string_view two = content.substr(i, 2);
        if (two == Spare) {
            return SpareIndex;
        }
        const std::optional<Cell> square = cellOfSquareName(two, Orientation::normal());
        if (!square || two[0] < 'a') {
            return std::nullopt;
        }
        return square->index();
    };
    for (;;) {
        const std::size_t start = i;
        const std::optional<int> from = cell();
        if (from) {
            i += 2;
        }
        const std::optional<int> to = from ? cell() : std::nullopt;
        if (!from || !to) {
            i = start;
            break;
        }
        i += 2;
        MailMove move{*from, *to, 0};
        if (i < content.size() && isPromotionLetter(content[i])) {
            move.promotion = content[i++];
        }
        moves.push_back(move);
    }
    return moves;
}

bool sameLettersIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

GameBlockReading readContent(std::string_view content) {
    GameBlockReading reading;
    reading.state = GameBlockState::Damaged;
    reading.damage = GameBlockDamage::Unreadable;
    // "V", the version's digits, the fields, "S" and the checksum.
    if (content.empty() || content[0] != 'V') {
        reading.legibleMoves = legibleMoves(content);
        return reading;
    }
    std::size_t i = 1;
    while (i < content.size() && content[i] >= '0' && content[i] <= '9') {
        ++i;
    }
    const auto [end, error] =
        std::from_chars(content.data() + 1, content.data() + i, reading.version);
    if (error != std::errc{} || i == 1) {
        reading.legibleMoves = legibleMoves(content);
        return reading;
    }
    // A later version may sum otherwise: it is told as such, whatever its checksum says.
    if (reading.version > GameBlockVersion) {
        reading.state = GameBlockState::NewerFormat;
        return reading;
    }
    reading.legibleMoves = legibleMoves(content);
    if (content.size() < i + 1 + SumDigits) {
        return reading;
    }
    const std::size_t sumTag = content.size() - SumDigits - 1;
    if (reading.version != GameBlockVersion || sumTag < i || content[sumTag] != 'S') {
        return reading;
    }
    const std::string sum = sha256Prefix(content.substr(0, sumTag));
    const std::string_view written = content.substr(sumTag + 1);
    if (sum != written) {
        reading.damage = sameLettersIgnoringCase(sum, written) ? GameBlockDamage::CapitalHex
                                                               : GameBlockDamage::Checksum;
        return reading;
    }
    ContentReader fields(content.substr(i, sumTag - i));
    std::optional<GameBlockContent> read = fields.fields();
    if (!read) {
        reading.damage = fields.damage();
        return reading;
    }
    reading.state = GameBlockState::Read;
    reading.content = std::move(*read);
    reading.legibleMoves.clear();
    return reading;
}

}  // namespace

std::string gameBlockText(const GameBlockContent& content) {
    std::vector<std::string> lines;
    lines.push_back("V" + std::to_string(GameBlockVersion));
    appendWrapped(lines, "T", hexPieces(hexOf(content.title)), "");
    appendWrapped(lines, "A", hexPieces(hexOf(content.answerTo)), "");
    std::vector<std::string> moves;
    moves.reserve(content.moves.size());
    for (const MailMove& move : content.moves) {
        std::string text = cellText(move.from) + cellText(move.to);
        if (isPromotionLetter(move.promotion)) {
            text += move.promotion;
        }
        moves.push_back(std::move(text));
    }
    appendWrapped(lines, "M", moves, " ");

    std::string covered;
    for (const std::string& line : lines) {
        for (const char c : line) {
            if (c != ' ') {
                covered += c;
            }
        }
    }
    lines.push_back("S" + sha256Prefix(covered));

    std::string text = std::string(GameBlockBegin) + LineEnd;
    for (const std::string& line : lines) {
        text += line + LineEnd;
    }
    text += std::string(GameBlockEnd) + LineEnd;
    return text;
}

std::vector<GameBlockReading> findGameBlocks(std::string_view text) {
    const VisibleRun visible = visibleRun(text);
    const std::string_view all = visible.run;
    const std::string_view begin = GameBlockBegin;
    const std::string_view end = GameBlockEnd;
    std::vector<GameBlockReading> blocks;
    // Both searches only ever move forward, so that a text of many begin markers and no end is
    // read in one pass.
    std::size_t close = 0;
    std::size_t at = all.find(begin);
    while (at != std::string_view::npos) {
        const std::size_t contentStart = at + begin.size();
        if (close < contentStart) {
            close = all.find(end, contentStart);
        }
        const std::size_t next = all.find(begin, contentStart);
        if (close == std::string_view::npos || (next != std::string_view::npos && next < close)) {
            GameBlockReading cut;
            cut.state = GameBlockState::Cut;
            cut.quoteDepth = visible.depthAt(at);
            // What the cut block still shows, up to the next block or the end of the text;
            // only its first M field is read, so that a block of many begin markers costs one
            // look at each.
            const std::size_t stop = next != std::string_view::npos ? next : all.size();
            cut.legibleMoves = legibleMoves(all.substr(contentStart, stop - contentStart));
            blocks.push_back(std::move(cut));
            if (close == std::string_view::npos) {
                break;  // no block after this one can be whole either
            }
            at = next;
            continue;
        }
        GameBlockReading reading = readContent(all.substr(contentStart, close - contentStart));
        reading.quoteDepth = visible.depthAt(at);
        blocks.push_back(std::move(reading));
        at = all.find(begin, close + end.size());
    }
    return blocks;
}

}  // namespace varnel
