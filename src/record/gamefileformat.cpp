#include "record/gamefileformat.h"

#include <array>
#include <limits>
#include <span>
#include <string_view>
#include <utility>

#include "record/textencoding.h"

namespace varnel {

namespace {

constexpr std::string_view StartMarker = "varnel file starts here:";
constexpr std::string_view EndMarker = "varnel file ends here:";
constexpr std::string_view LineEnd = "\r\n";

// Whatever a file holds, a field keeps at most this many bytes (the rest is read past): the
// letters and notation of a half-move are a few bytes, the title and mail texts one line.
constexpr std::size_t HalfFieldLimit = 256;
constexpr std::size_t TextFieldLimit = 64 * 1024;
constexpr std::size_t NumberFieldLimit = 64;

// ---- the fields, described once for the writer and the reader

// One field of a line: a 16-bit number or a text member of Record.
template <typename Record>
struct Field {
    std::int16_t Record::*number = nullptr;
    std::string Record::*text = nullptr;
};

template <typename Record>
constexpr Field<Record> numberField(std::int16_t Record::*member) {
    return {member, nullptr};
}
template <typename Record>
constexpr Field<Record> textField(std::string Record::*member) {
    return {nullptr, member};
}

// A half-move line, in file order.
constexpr std::array<Field<HalfMove>, 6> HalfMoveFields{{
    numberField(&HalfMove::FromSquare),
    numberField(&HalfMove::ToSquare),
    textField(&HalfMove::MovedPiece),
    textField(&HalfMove::TakenPiece),
    textField(&HalfMove::Promotion),
    textField(&HalfMove::MoveText),
}};

// The mail options line, in file order.
constexpr std::array<Field<MailOptions>, 8> MailOptionFields{{
    numberField(&MailOptions::SendMethod),
    textField(&MailOptions::Recipient),
    textField(&MailOptions::OutputFile),
    numberField(&MailOptions::LaunchApp),
    textField(&MailOptions::AppPath),
    numberField(&MailOptions::IncludeMoveList),
    numberField(&MailOptions::IncludeBoard),
    numberField(&MailOptions::IncludeData),
}};

// ---- writing

// The format has no escape and a reader ends a text at its next double quote, so no text
// field ever holds one.
void appendUnquoted(std::string& out, std::string_view text) {
    for (const char c : text) {
        if (c != '"') {
            out += c;
        }
    }
}

void putText(std::string& out, std::string_view text) {
    out += '"';
    appendUnquoted(out, text);
    out += '"';
}

void putNumber(std::string& out, long long value) {
    out += std::to_string(value);
}

template <typename Record, std::size_t N>
void putLine(std::string& out, const Record& record, const std::array<Field<Record>, N>& fields) {
    bool first = true;
    for (const Field<Record>& f : fields) {
        if (!first) {
            out += ',';
        }
        first = false;
        if (f.number != nullptr) {
            putNumber(out, record.*f.number);
        } else {
            putText(out, record.*f.text);
        }
    }
    out += LineEnd;
}

// ---- reading

// Fields of a game file, one after another, whatever line they stand on.
class FieldReader {
  public:
    explicit FieldReader(ByteSource& in) : m_in(in) {}

    // The next field, cut to limit bytes (truncated tells whether it was); nothing once the
    // input has ended.
    std::optional<std::string> next(std::size_t limit, bool* truncated = nullptr);
    // True when no further field follows.
    bool atEnd();

  private:
    int peek();
    void advance() { ++m_pos; }
    void skipSeparatorRest();

    ByteSource& m_in;
    std::vector<char> m_buffer = std::vector<char>(64 * 1024);
    std::size_t m_pos = 0;
    std::size_t m_size = 0;
    bool m_ended = false;
};

int FieldReader::peek() {
    if (m_pos == m_size) {
        if (m_ended) {
            return -1;
        }
        const std::size_t n = m_in.read(m_buffer.data(), m_buffer.size());
        if (n == 0) {
            m_ended = true;
            return -1;
        }
        m_pos = 0;
        m_size = n;
    }
    return static_cast<unsigned char>(m_buffer[m_pos]);
}

bool isBlank(int c) {
    return c == ' ' || c == '\t';
}
bool isLineEnd(int c) {
    return c == '\r' || c == '\n';
}

bool FieldReader::atEnd() {
    // Blanks before a field are skipped, and so are line ends: a field may go on the next line
    // and an empty line holds no field.
    for (int c = peek(); isBlank(c) || isLineEnd(c); c = peek()) {
        advance();
    }
    return peek() < 0;
}

void FieldReader::skipSeparatorRest() {
    for (int c = peek(); c >= 0; c = peek()) {
        advance();
        if (c == ',' || c == '\n') {
            return;
        }
        if (c == '\r') {
            if (peek() == '\n') {
                advance();
            }
            return;
        }
    }
}

std::optional<std::string> FieldReader::next(std::size_t limit, bool* truncated) {
    if (atEnd()) {
        return std::nullopt;
    }
    std::string field;
    bool cut = false;
    auto keep = [&](int c) {
        if (field.size() < limit) {
            field += static_cast<char>(c);
        } else {
            cut = true;
        }
    };
    if (peek() == '"') {
        // A text runs to the next double quote, line ends included; what follows the closing
        // quote up to the separator is dropped.
        advance();
        for (int c = peek(); c >= 0 && c != '"'; c = peek()) {
            keep(c);
            advance();
        }
        if (peek() == '"') {
            advance();
        }
    } else {
        for (int c = peek(); c >= 0 && c != ',' && !isLineEnd(c); c = peek()) {
            keep(c);
            advance();
        }
    }
    skipSeparatorRest();
    if (truncated != nullptr) {
        *truncated = cut;
    }
    return field;
}

// The value of a number field: decimal digits with an optional sign and blanks around them.
// Anything else is no number and reads as 0; a number too long for any field saturates.
long long numberValue(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return 0;
    }
    constexpr long long Saturated = 1'000'000'000;
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return 0;
        }
        value = value < Saturated ? value * 10 + (c - '0') : Saturated;
    }
    return negative ? -value : value;
}

// A 16-bit field: a number outside its range is no 16-bit number and reads as 0.
std::int16_t shortValue(std::string_view text) {
    const long long v = numberValue(text);
    if (v < std::numeric_limits<std::int16_t>::min() ||
        v > std::numeric_limits<std::int16_t>::max()) {
        return 0;
    }
    return static_cast<std::int16_t>(v);
}

// Reads the fields of one layout line, handing each to store(field index, text); a line whose
// fields run out is a missing line, and so is every line after it.
template <typename Store>
void readLine(FieldReader& in, GameFileReading& out, std::size_t count, std::size_t limit,
              Store store) {
    if (out.missingLines > 0) {
        ++out.missingLines;
        return;
    }
    for (std::size_t k = 0; k < count; ++k) {
        bool truncated = false;
        std::optional<std::string> field = in.next(limit, &truncated);
        if (!field) {
            ++out.missingLines;
            return;
        }
        if (truncated) {
            *field = std::string(withoutCutSequence(*field));
        }
        store(k, std::move(*field));
    }
}

template <typename Record, std::size_t N>
void readRecordLine(FieldReader& in, GameFileReading& out, Record& record,
                    const std::array<Field<Record>, N>& fields, std::size_t limit) {
    readLine(in, out, N, limit, [&](std::size_t k, std::string text) {
        const Field<Record>& f = fields[k];
        if (f.number != nullptr) {
            record.*f.number = shortValue(text);
        } else {
            record.*f.text = std::move(text);
        }
    });
}

// Every text the reading keeps, with the most bytes its field keeps, so that the file's
// character set is judged and converted once.
template <typename Visit>
void forEachText(GameFileReading& reading, Visit visit) {
    if (reading.title) {
        visit(*reading.title, TextFieldLimit);
    }
    for (MoveRecord& record : reading.records) {
        for (HalfMove& h : record.Half) {
            for (const Field<HalfMove>& f : HalfMoveFields) {
                if (f.text != nullptr) {
                    visit(h.*f.text, HalfFieldLimit);
                }
            }
        }
    }
    for (const Field<MailOptions>& f : MailOptionFields) {
        if (f.text != nullptr) {
            visit(reading.mail.*f.text, TextFieldLimit);
        }
    }
}

void toUtf8(GameFileReading& reading) {
    bool utf8 = true;
    forEachText(reading, [&](const std::string& t, std::size_t) { utf8 = utf8 && isValidUtf8(t); });
    if (!utf8) {
        // A Windows character can take up to three bytes in UTF-8: the converted text is cut to
        // its field's limit again, or the saved file would not read back as it was saved.
        forEachText(reading, [](std::string& t, std::size_t limit) {
            t = windows1252ToUtf8(t);
            if (t.size() > limit) {
                t = std::string(withoutCutSequence(std::string_view(t).substr(0, limit)));
            }
        });
    }
}

bool readFields(FieldReader& in, GameFileReading& out) {
    bool found = false;
    while (!found) {
        std::optional<std::string> field = in.next(StartMarker.size() + 1);
        if (!field) {
            return false;
        }
        found = *field == StartMarker;
    }
    if (in.atEnd()) {
        return false;
    }

    readLine(in, out, 1, TextFieldLimit, [&](std::size_t, std::string f) {
        // The title box never holds a double quote; an unquoted title field could bring one.
        std::string title;
        appendUnquoted(title, f);
        out.title = std::move(title);
    });
    readLine(in, out, 1, NumberFieldLimit,
             [&](std::size_t, std::string f) { out.boardFlipped = shortValue(f); });
    long long n = 0;
    readLine(in, out, 1, NumberFieldLimit, [&](std::size_t, std::string f) { n = numberValue(f); });
    if (n < 0 || n > MaxRecordNumber) {
        return false;
    }

    out.records.assign(static_cast<std::size_t>(n) + 1, MoveRecord{});
    for (std::size_t r = 1; r < out.records.size(); ++r) {
        for (HalfMove& h : out.records[r].Half) {
            readRecordLine(in, out, h, HalfMoveFields, HalfFieldLimit);
        }
    }
    readRecordLine(in, out, out.mail, MailOptionFields, TextFieldLimit);
    return true;
}

}  // namespace

std::string gameFileText(const GameFileContent& content) {
    std::string out;
    const auto& records = content.records;
    out.reserve(128 + records.size() * 2 * 40);
    putText(out, StartMarker);
    out += LineEnd;
    putText(out, content.title);
    out += LineEnd;
    putNumber(out, content.boardFlipped);
    out += LineEnd;
    putNumber(out, records.empty() ? 0 : static_cast<long long>(records.size()) - 1);
    out += LineEnd;
    for (std::size_t n = 1; n < records.size(); ++n) {
        putLine(out, records[n].Half[0], HalfMoveFields);
        putLine(out, records[n].Half[1], HalfMoveFields);
    }
    putLine(out, content.mail, MailOptionFields);
    putText(out, EndMarker);
    out += LineEnd;
    return out;
}

GameFileReading readGameFile(ByteSource& in, const MailOptions& mailBefore) {
    FieldReader fields(in);
    GameFileReading reading;
    reading.mail = mailBefore;
    reading.valid = readFields(fields, reading);
    if (!reading.valid) {
        return GameFileReading{};
    }
    toUtf8(reading);
    return reading;
}

}  // namespace varnel
