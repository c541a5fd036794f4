/*
 * Turns a reading of a game into PGN text: the tags, a blank line, the moves in SAN and the
 * result. pgnText plays the moves on a fresh position to get each one's notation and hands them as
 * words to LineFiller, which breaks the lines. Where the game leaves chess, departureWords puts
 * the remaining half-moves into a brace comment. One result string serves both the Result tag and
 * the end of the moves, so the two agree.
 */
#include "record/pgnwriter.h"

#include <string_view>

#include "core/chessnotation.h"

namespace varnel {

namespace {

constexpr std::size_t MaxLine = 79;

// Joins words into lines of at most MaxLine characters (a longer word stands alone).
class LineFiller {
  public:
    explicit LineFiller(std::string& out) : m_out(out) {}
    // Ends the last line, so the text is complete only once the filler is gone.
    ~LineFiller() {
        if (m_length > 0) {
            m_out += '\n';
        }
    }
    LineFiller(const LineFiller&) = delete;
    LineFiller& operator=(const LineFiller&) = delete;

    void word(std::string_view w) {
        // The 1 is the blank before the word: at length 75 a word of 3 makes 79 and stays, one of
        // 4 would make 80 and starts a new line.
        if (m_length > 0 && m_length + 1 + w.size() > MaxLine) {
            m_out += '\n';
            m_length = 0;
        }
        if (m_length > 0) {
            m_out += ' ';
            ++m_length;
        }
        m_out += w;
        m_length += w.size();
    }

  private:
    std::string& m_out;
    std::size_t m_length = 0;
};

void tag(std::string& out, const char* name, const std::string& value) {
    out += '[';
    out += name;
    out += " \"";
    out += pgnTagValue(value);
    out += "\"]\n";
}

// "12." or "12...".
bool isMoveNumber(std::string_view w) {
    // In "12..." the first non-digit is at 2 and only dots follow; "12" has none and "Nf3" has it
    // at 0, so both fail.
    const std::size_t digits = w.find_first_not_of("0123456789");
    return digits != 0 && digits != std::string_view::npos &&
           w.find_first_not_of('.', digits) == std::string_view::npos;
}

// The comment after the last chess move: in words, each a word of the line, braces attached.
std::vector<std::string> departureWords(const ChessReading& reading) {
    const ChessDeparture& d = *reading.departure;
    std::string text = "Here the game leaves chess with " +
                       moveNumberText(d.halfMove.number, d.halfMove.side) + " " +
                       d.halfMove.coordinates + ": " + d.reason +
                       ". The moves from there on, as Varnel recorded them:";
    // 0 differs from the first move's number, so a rest that starts with Black's half still opens
    // with its number; Black's reply to a White half just written goes without.
    int number = 0;
    for (const RecordedHalfMove& h : reading.rest) {
        text += ' ';
        if (h.number != number || h.side == Side::White) {
            text += moveNumberText(h.number, h.side) + ' ';
            number = h.number;
        }
        text += h.coordinates;
    }
    std::vector<std::string> words;
    std::size_t start = 0;
    bool afterNumber = false;
    while (start < text.size()) {
        const std::size_t space = text.find(' ', start);
        const std::size_t end = space == std::string::npos ? text.size() : space;
        std::string w = text.substr(start, end - start);
        // A move number and its move are one word of the line, as in the move text.
        if (afterNumber) {
            words.back() += ' ' + w;
        } else {
            words.push_back(w);
        }
        afterNumber = isMoveNumber(w);
        start = end + 1;
    }
    words.front().insert(0, "{");
    words.back() += '}';
    return words;
}

}  // namespace

std::string pgnResultOf(const ChessReading& reading) {
    switch (reading.position.outcome()) {
        case ChessOutcome::Checkmate:
            // The side to move is the one mated: White to move means Black has won.
            return reading.position.sideToMove() == Side::White ? "0-1" : "1-0";
        case ChessOutcome::Stalemate:
            return "1/2-1/2";
        case ChessOutcome::Ongoing:
            break;
    }
    return "*";
}

// Drops control characters, line ends among them, since a PGN string cannot span lines. A quote or
// backslash gets a backslash before it, which PgnReader::readString takes off again.
std::string pgnTagValue(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // As a signed char, a UTF-8 byte above 0x7F would be negative and be dropped as a control
        // character.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            continue;
        }
        if (c == '\\' || c == '"') {
            out += '\\';
        }
        out += c;
    }
    return out;
}

std::string pgnText(const PgnTags& tags, const ChessReading& reading) {
    const std::string result = pgnResultOf(reading);
    std::string out;
    out.reserve(64 * 7 + reading.moves.size() * 8 + reading.rest.size() * 8);
    tag(out, "Event", tags.event);
    tag(out, "Site", tags.site);
    tag(out, "Date", tags.date);
    tag(out, "Round", tags.round);
    tag(out, "White", tags.white);
    tag(out, "Black", tags.black);
    tag(out, "Result", result);
    out += '\n';
    {
        // The filler lives only in this block: its destructor must end the last line before the
        // closing blank line is added.
        LineFiller lines(out);
        ChessPosition p = ChessPosition::initial();
        for (const ChessMove& move : reading.moves) {
            // A move number stays on the line of its move: other readers and people read a
            // number at a line's end as the move left out.
            if (p.sideToMove() == Side::White) {
                lines.word(moveNumberText(p.fullmoveNumber(), Side::White) + " " + sanOf(p, move));
            } else {
                lines.word(sanOf(p, move));
            }
            // Played only after sanOf, which needs the position the move is made from.
            p.play(move);
        }
        if (reading.departure) {
            for (const std::string& w : departureWords(reading)) {
                lines.word(w);
            }
        }
        lines.word(result);
    }
    out += '\n';
    return out;
}

}  // namespace varnel
