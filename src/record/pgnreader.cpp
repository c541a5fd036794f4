#include "record/pgnreader.h"

#include <cstring>

#include "core/textencoding.h"

namespace varnel {

namespace {

constexpr std::size_t BlockSize = 64 * 1024;
constexpr std::size_t MaxTagName = 255;
constexpr std::size_t MaxWord = 64;
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr char DosEndOfFile = '\x1A';

bool isSpace(int c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Characters that end a word of the move text and begin something else.
bool endsWord(int c) {
    return isSpace(c) || c == '{' || c == '}' || c == '(' || c == ')' || c == '[' || c == ']' ||
           c == ';' || c == '$';
}

bool isDigit(int c) {
    return c >= '0' && c <= '9';
}

bool isResult(std::string_view word) {
    return word == "1-0" || word == "0-1" || word == "1/2-1/2" || word == "*";
}

// A tag value's text in UTF-8: files of older programs are in Windows-1252. A character of
// Windows-1252 takes up to three bytes in UTF-8, so the text is cut again to the value's bound.
std::string decoded(const std::string& raw, bool cut) {
    const std::string_view text = cut ? withoutCutSequence(raw) : std::string_view(raw);
    if (isValidUtf8(text)) {
        return std::string(text);
    }
    std::string utf8 = windows1252ToUtf8(raw);
    if (utf8.size() > PgnReader::MaxTagValue) {
        utf8.resize(
            withoutCutSequence(std::string_view(utf8).substr(0, PgnReader::MaxTagValue)).size());
    }
    return utf8;
}

}  // namespace

const std::string* PgnGame::tag(std::string_view name) const {
    for (const PgnTag& t : tags) {
        if (t.name == name) {
            return &t.value;
        }
    }
    return nullptr;
}

PgnReader::PgnReader(ByteSource& in) : m_in(in), m_buffer(BlockSize) {}

void PgnReader::fill() {
    if (m_eof) {
        return;
    }
    m_pos = 0;
    m_end = m_in.read(m_buffer.data(), m_buffer.size());
    if (m_end == 0) {
        m_eof = true;
        return;
    }
    endAtDosEndOfFile();
    if (!m_started) {
        m_started = true;
        // A byte order mark before the first game says UTF-8 and is no part of the text. A
        // source may hand out fewer bytes at a time than the mark has, so the first block is
        // read on until it holds as many, or up to the end mark, after which nothing is text.
        while (m_end < ByteOrderMark.size() && !m_endMarked) {
            const std::size_t more = m_in.read(m_buffer.data() + m_end, m_buffer.size() - m_end);
            if (more == 0) {
                break;
            }
            m_end += more;
            endAtDosEndOfFile();
        }
        if (std::string_view(m_buffer.data(), m_end).substr(0, ByteOrderMark.size()) ==
            ByteOrderMark) {
            m_pos = ByteOrderMark.size();
        }
    }
}

void PgnReader::endAtDosEndOfFile() {
    // Files from DOS and older Windows programs end with Ctrl+Z; what follows it is no text.
    const void* mark = std::memchr(m_buffer.data() + m_pos, DosEndOfFile, m_end - m_pos);
    if (mark != nullptr) {
        m_end = static_cast<std::size_t>(static_cast<const char*>(mark) - m_buffer.data());
        m_eof = true;
        m_endMarked = true;
    }
}

int PgnReader::peek() {
    while (m_pos >= m_end) {
        if (m_eof) {
            return -1;
        }
        fill();
    }
    return static_cast<unsigned char>(m_buffer[m_pos]);
}

int PgnReader::get() {
    const int c = peek();
    if (c >= 0) {
        ++m_pos;
        m_last = c;
        m_atLineStart = c == '\n';
        if (c == '\n') {
            ++m_line;
        }
    }
    return c;
}

void PgnReader::skipLine() {
    for (int c = get(); c >= 0 && c != '\n'; c = get()) {
    }
}

bool PgnReader::skipComment() {
    for (int c = get(); c >= 0; c = get()) {
        if (c == '}') {
            return true;
        }
    }
    return false;
}

bool PgnReader::readString(std::string& value) {
    bool cut = false;
    std::string raw;
    // A string of PGN never spans lines: the line end is left for the caller to skip to.
    for (int c = peek(); c >= 0 && c != '\n'; c = peek()) {
        get();
        if (c == '"') {
            value = decoded(raw, cut);
            return true;
        }
        if (c == '\\') {
            c = peek();
            if (c < 0 || c == '\n') {
                return false;
            }
            get();
        }
        if (raw.size() < PgnReader::MaxTagValue) {
            raw += static_cast<char>(c);
        } else {
            cut = true;
        }
    }
    return false;
}

bool PgnReader::readTag(PgnGame& game) {
    const auto take = [this](int expected) {
        if (peek() != expected) {
            return false;
        }
        get();
        return true;
    };
    const auto skipSpaces = [this] {
        while (peek() == ' ' || peek() == '\t') {
            get();
        }
    };
    skipSpaces();
    std::string name;
    for (int c = peek(); (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isDigit(c) || c == '_';
         c = peek()) {
        get();
        if (name.size() < MaxTagName) {
            name += static_cast<char>(c);
        }
    }
    skipSpaces();
    std::string value;
    if (name.empty() || !take('"') || !readString(value)) {
        return false;
    }
    skipSpaces();
    if (!take(']')) {
        return false;
    }
    if (game.tags.size() < MaxTags) {
        game.tags.push_back(PgnTag{std::move(name), std::move(value)});
    }
    return true;
}

void PgnReader::readWord(std::string& word) {
    word.clear();
    // A character that begins something else and stands where a word should is a word alone.
    if (endsWord(peek())) {
        word += static_cast<char>(get());
        return;
    }
    for (int c = peek(); c >= 0 && !endsWord(c); c = peek()) {
        get();
        if (word.size() < MaxWord) {
            word += static_cast<char>(c);
        }
    }
}

std::string_view PgnReader::moveOf(std::string_view word) {
    // A move number ("12.", "12...") may stand alone or be stuck to the move ("12.e4").
    std::size_t digits = 0;
    while (digits < word.size() && isDigit(word[digits])) {
        ++digits;
    }
    if (digits == word.size()) {
        return {};  // a move number without its dot
    }
    if (digits > 0 && word[digits] == '.') {
        word.remove_prefix(digits);
        while (!word.empty() && word.front() == '.') {
            word.remove_prefix(1);
        }
    }
    // Marks that judge the move before them, the en-passant mark standing alone, and the dots
    // some programs write for a half-move they leave out ("12. ... Nf6").
    if (word.find_first_not_of("!?") == std::string_view::npos ||
        word.find_first_not_of('.') == std::string_view::npos || word == "e.p." || word == "ep") {
        return {};
    }
    return word;
}

bool PgnReader::next(PgnGame& game, bool keepMoves) {
    game = PgnGame{};
    bool begun = false;
    bool inMoves = false;
    bool tagged = false;
    bool tooLong = false;
    int depth = 0;
    std::string word;
    const auto fail = [&game](std::string problem) {
        if (game.problem.empty()) {
            game.problem = std::move(problem);
        }
    };
    for (int c = peek(); c >= 0; c = peek()) {
        if (m_atLineStart && c == '%') {
            skipLine();  // an escaped line, for other programs
            continue;
        }
        if (isSpace(c)) {
            get();
            continue;
        }
        if (!begun) {
            begun = true;
            game.line = m_line;
        }
        if (c == '[') {
            if (inMoves && tagged) {
                // The next game's tags: this one ended without its result, which readers
                // take as the unknown one.
                game.result = "*";
                if (tooLong) {
                    fail("the game has more than 32,767 moves, the most a game file holds");
                }
                return true;
            }
            if (inMoves) {
                // Text before a game's tags that ended in no result (a file's heading
                // comment, a note between games) is no game of its own.
                game = PgnGame{};
                game.line = m_line;
                inMoves = false;
                tooLong = false;
                depth = 0;
            }
            tagged = true;
            get();
            const long long line = m_line;
            if (!readTag(game)) {
                if (peek() < 0) {
                    fail("the file ends inside a tag");
                    return true;
                }
                fail("the tag on line " + std::to_string(line) + " is not written as PGN has it");
                skipLine();
            }
            continue;
        }
        inMoves = true;
        if (c == '{') {
            get();
            if (!skipComment()) {
                fail("the file ends inside a comment");
                return true;
            }
            continue;
        }
        if (c == ';') {
            skipLine();
            continue;
        }
        if (c == '(') {
            get();
            ++depth;
            continue;
        }
        if (c == ')') {
            get();
            depth = depth > 0 ? depth - 1 : 0;
            continue;
        }
        if (c == '$') {
            get();
            while (isDigit(peek())) {
                get();
            }
            continue;
        }
        readWord(word);
        if (depth > 0) {
            continue;  // a variation: not the main line
        }
        if (isResult(word)) {
            game.result = word;
            if (tooLong) {
                fail("the game has more than 32,767 moves, the most a game file holds");
            }
            return true;
        }
        const std::string_view move = moveOf(word);
        if (move.empty()) {
            continue;
        }
        ++game.moveCount;
        if (!keepMoves) {
            continue;
        }
        if (game.moves.size() >= MaxHalfMoves) {
            tooLong = true;
            continue;
        }
        game.moves.emplace_back(move.substr(0, MaxMoveText));
    }
    if (!begun || (!tagged && game.moveCount == 0 && game.problem.empty() && depth == 0)) {
        return false;  // nothing, or only comments, after the last game
    }
    if (tooLong) {
        fail("the game has more than 32,767 moves, the most a game file holds");
    }
    if (depth > 0) {
        fail("the file ends inside a variation");
    } else if (m_endMarked || m_last == '\n') {
        // The file ends as a whole file does, at a line end or its end mark: the game ended
        // without its result, which readers take as the unknown one. A file that stops inside
        // a line was cut short, and its last move may be cut too.
        game.result = "*";
    } else {
        fail("the file ends before the game's result");
    }
    return true;
}

}  // namespace varnel
