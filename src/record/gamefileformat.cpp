#include "record/gamefileformat.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>
#include <utility>

#include "core/textencoding.h"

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
// A text is read a little past its limit: what is longer was cut, and a UTF-8 sequence that the
// reader's cut split can still be told from a Windows byte. The limit itself applies to the text
// as it is kept and saved, after a Windows text became UTF-8, so that saving what was opened and
// opening it again gives the same text.
constexpr std::size_t CutSlack = 4;

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// ---- the fields, described once for the writer and the reader

// One field of a line: a 16-bit number, a check box or a send method (numbers in the file), a
// text member of Record, or a compact text member (the half-move's).
template <typename Record>
struct Field {
    std::int16_t Record::*number = nullptr;
    std::string Record::*text = nullptr;
    RecordText Record::*compact = nullptr;
    bool Record::*flag = nullptr;
    MailMethod Record::*method = nullptr;

    std::string_view textOf(const Record& record) const {
        return text != nullptr ? std::string_view(record.*text) : (record.*compact).view();
    }
    void setText(Record& record, std::string_view value) const {
        if (text != nullptr) {
            (record.*text).assign(value.data(), value.size());
        } else {
            record.*compact = value;
        }
    }
    constexpr bool isText() const { return text != nullptr || compact != nullptr; }

    // A check box is stored as 1 or 0, and any number but 0 read checks it.
    std::int16_t numberOf(const Record& record) const {
        if (number != nullptr) {
            return record.*number;
        }
        if (flag != nullptr) {
            return record.*flag ? 1 : 0;
        }
        return static_cast<std::int16_t>(record.*method);
    }
    void setNumber(Record& record, std::int16_t value) const {
        if (number != nullptr) {
            record.*number = value;
        } else if (flag != nullptr) {
            record.*flag = value != 0;
        } else {
            record.*method = static_cast<MailMethod>(value);
        }
    }
};

template <typename Record>
constexpr Field<Record> numberField(std::int16_t Record::*member) {
    return {member, nullptr, nullptr, nullptr, nullptr};
}
template <typename Record>
constexpr Field<Record> numberField(bool Record::*member) {
    return {nullptr, nullptr, nullptr, member, nullptr};
}
template <typename Record>
constexpr Field<Record> numberField(MailMethod Record::*member) {
    return {nullptr, nullptr, nullptr, nullptr, member};
}
template <typename Record>
constexpr Field<Record> textField(std::string Record::*member) {
    return {nullptr, member, nullptr, nullptr, nullptr};
}
template <typename Record>
constexpr Field<Record> textField(RecordText Record::*member) {
    return {nullptr, nullptr, member, nullptr, nullptr};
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

// Which fields of a line are texts.
template <typename Record, std::size_t N>
constexpr std::array<bool, N> quotedFields(const std::array<Field<Record>, N>& fields) {
    std::array<bool, N> quoted{};
    for (std::size_t k = 0; k < N; ++k) {
        quoted[k] = fields[k].isText();
    }
    return quoted;
}

constexpr std::array<bool, HalfMoveFields.size()> HalfMoveQuoted = quotedFields(HalfMoveFields);
constexpr std::array<bool, MailOptionFields.size()> MailOptionQuoted =
    quotedFields(MailOptionFields);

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
        if (f.isText()) {
            putText(out, f.textOf(record));
        } else {
            putNumber(out, f.numberOf(record));
        }
    }
    out += LineEnd;
}

// ---- reading

// Fields of a game file, one after another, whatever line they stand on, read in one pass over
// blocks of the input: a field's bytes are taken a run at a time, not byte by byte.
class FieldReader {
  public:
    explicit FieldReader(ByteSource& in) : m_in(in) {}

    // Reads the next field, cut to limit bytes, into field(); false once the input has ended.
    // The field stays readable until the next call.
    bool next(std::size_t limit);
    // The field last read; one buffer for every field of the file.
    std::string_view field() const { return m_current; }
    // True when no further field follows.
    bool atEnd();
    // Skips a byte order mark where the next field begins.
    void skipByteOrderMark();
    // The fields of a whole line in the plainest form the writer makes, where it lies in the
    // buffer: a number is a run of bytes that are no blank, quote, comma or line end, a text a
    // quoted run without a line end, each within limit bytes, with a comma between fields and a
    // line end after the last. The line is read past, and lineField(k) gives its fields; false,
    // having read nothing, for a line of any other form, which next() then reads field by field.
    // Either way the fields read the same.
    template <std::size_t N>
    bool nextPlainLine(const std::array<bool, N>& quoted, std::size_t limit);
    // The same where the line lies in the buffer; nothing where it reaches past the buffer.
    template <std::size_t N>
    std::optional<bool> plainLineInBuffer(const std::array<bool, N>& quoted, std::size_t limit);
    std::string_view lineField(std::size_t k) const { return m_line[k]; }
    // The value of a number field of the plain line last read, where it is at most five digits
    // (no sign, no other byte) below 32768; -1 for any other, which its text then tells.
    int lineNumber(std::size_t k) const { return m_numbers[k]; }
    // The texts of the plain line last read are ASCII.
    bool lineAscii() const { return m_lineAscii; }

  private:
    int peek() { return m_pos < m_size ? static_cast<unsigned char>(m_buffer[m_pos]) : refill(); }
    // Reads the next block when the buffer is used up; -1 at the end of the input.
    int refill();
    // At least count bytes ahead in the buffer, unless the input ends first.
    bool fill(std::size_t count);
    void advance() { ++m_pos; }
    // The whole of next() where the field and its separator lie in the buffer, as pointer
    // steps; false, having read nothing, where they may reach past it or the input ends.
    bool nextInBuffer(std::size_t limit);
    void skipSeparatorRest();
    // Appends the bytes up to (not including) the first of the stops, keeping at most limit
    // bytes in field; stops at the end of the input too.
    template <typename IsStop>
    void takeRun(std::string& field, std::size_t limit, IsStop isStop);
    // The same up to the next double quote.
    void takeQuoted(std::string& field, std::size_t limit);

    ByteSource& m_in;
    std::vector<char> m_buffer = std::vector<char>(64 * 1024);
    std::size_t m_pos = 0;
    std::size_t m_size = 0;
    bool m_ended = false;
    // The field last read, taken as one piece; a field crossing a block's end is gathered in
    // m_field first.
    std::string m_field;
    std::string_view m_current;
    // The fields of the plain line last read.
    std::array<std::string_view, 8> m_line;
    std::array<int, 8> m_numbers{};
    bool m_lineAscii = false;
};

int FieldReader::refill() {
    if (m_ended) {
        return -1;
    }
    const std::size_t n = m_in.read(m_buffer.data(), m_buffer.size());
    if (n == 0) {
        m_ended = true;
        m_pos = m_size = 0;
        return -1;
    }
    m_pos = 0;
    m_size = n;
    return static_cast<unsigned char>(m_buffer[0]);
}

bool FieldReader::fill(std::size_t count) {
    while (m_size - m_pos < count && !m_ended) {
        // What is left moves to the front, and the rest of the buffer is filled behind it.
        std::copy(m_buffer.begin() + static_cast<std::ptrdiff_t>(m_pos),
                  m_buffer.begin() + static_cast<std::ptrdiff_t>(m_size), m_buffer.begin());
        m_size -= m_pos;
        m_pos = 0;
        const std::size_t n = m_in.read(m_buffer.data() + m_size, m_buffer.size() - m_size);
        if (n == 0) {
            m_ended = true;
        }
        m_size += n;
    }
    return m_size - m_pos >= count;
}

void FieldReader::skipByteOrderMark() {
    if (atEnd() || !fill(ByteOrderMark.size())) {
        return;
    }
    if (std::string_view(m_buffer.data() + m_pos, ByteOrderMark.size()) == ByteOrderMark) {
        m_pos += ByteOrderMark.size();
    }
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

void FieldReader::takeQuoted(std::string& field, std::size_t limit) {
    while (peek() >= 0) {
        const char* begin = m_buffer.data() + m_pos;
        const auto left = m_size - m_pos;
        const auto* quote = static_cast<const char*>(std::memchr(begin, '"', left));
        const std::size_t run = quote != nullptr ? static_cast<std::size_t>(quote - begin) : left;
        if (field.size() < limit) {
            field.append(begin, std::min(run, limit - field.size()));
        }
        m_pos += run;
        if (quote != nullptr) {
            return;
        }
    }
}

template <typename IsStop>
void FieldReader::takeRun(std::string& field, std::size_t limit, IsStop isStop) {
    while (peek() >= 0) {
        const char* begin = m_buffer.data() + m_pos;
        const char* end = m_buffer.data() + m_size;
        const char* stop = begin;
        while (stop != end && !isStop(static_cast<unsigned char>(*stop))) {
            ++stop;
        }
        const auto run = static_cast<std::size_t>(stop - begin);
        if (field.size() < limit) {
            field.append(begin, std::min(run, limit - field.size()));
        }
        m_pos += run;
        if (stop != end) {
            return;
        }
    }
}

bool FieldReader::nextInBuffer(std::size_t limit) {
    const char* const start = m_buffer.data();
    const char* const end = start + m_size;
    const char* p = start + m_pos;
    while (p != end && (isBlank(*p) || isLineEnd(*p))) {
        ++p;
    }
    if (p == end) {
        return false;
    }
    const char* fieldBegin = p;
    const char* fieldEnd = nullptr;
    const char* q = nullptr;
    if (*p == '"') {
        fieldBegin = p + 1;
        const auto* quote = static_cast<const char*>(
            std::memchr(fieldBegin, '"', static_cast<std::size_t>(end - fieldBegin)));
        if (quote == nullptr) {
            return false;
        }
        fieldEnd = quote;
        q = quote + 1;
    } else {
        q = p;
        while (q != end && *q != ',' && !isLineEnd(*q)) {
            ++q;
        }
        fieldEnd = q;
    }
    // What follows, up to and with the separator: a comma, a line feed, or a carriage return
    // with the line feed after it.
    while (q != end && *q != ',' && !isLineEnd(*q)) {
        ++q;
    }
    if (q == end || (*q == '\r' && q + 1 == end)) {
        return false;
    }
    if (*q == '\r' && q[1] == '\n') {
        ++q;
    }
    ++q;
    m_current = std::string_view(fieldBegin,
                                 std::min(static_cast<std::size_t>(fieldEnd - fieldBegin), limit));
    m_pos = static_cast<std::size_t>(q - start);
    return true;
}

template <std::size_t N>
bool FieldReader::nextPlainLine(const std::array<bool, N>& quoted, std::size_t limit) {
    if (const std::optional<bool> plain = plainLineInBuffer(quoted, limit)) {
        return *plain;
    }
    // A line the block's end cut: what is left of the block moves to the front and the next
    // block follows it, once. A line that already began the block is longer than any plain one.
    if (m_pos == 0 || m_ended) {
        return false;
    }
    return fill(m_size - m_pos + 1) && plainLineInBuffer(quoted, limit).value_or(false);
}

template <std::size_t N>
std::optional<bool> FieldReader::plainLineInBuffer(const std::array<bool, N>& quoted,
                                                   std::size_t limit) {
    static_assert(N <= std::tuple_size_v<decltype(m_line)>);
    const char* const start = m_buffer.data();
    const char* const end = start + m_size;
    const char* p = start + m_pos;
    unsigned char textBits = 0;
    for (std::size_t k = 0; k < N; ++k) {
        const char* fieldBegin = p;
        if (quoted[k]) {
            if (p == end) {
                return std::nullopt;
            }
            if (*p != '"') {
                return false;
            }
            fieldBegin = ++p;
            while (p != end && *p != '"' && !isLineEnd(*p)) {
                textBits |= static_cast<unsigned char>(*p);
                ++p;
            }
            if (p == end) {
                return std::nullopt;
            }
            if (*p != '"') {
                return false;
            }
            m_line[k] = std::string_view(fieldBegin, static_cast<std::size_t>(p - fieldBegin));
            if (++p == end) {
                return std::nullopt;
            }
        } else {
            int value = 0;
            bool digits = true;
            while (p != end && *p != ',' && *p != '"' && !isLineEnd(*p) && !isBlank(*p)) {
                const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
                digits = digits && digit <= 9 && p - fieldBegin < 5;
                if (digits) {
                    value = value * 10 + static_cast<int>(digit);
                }
                ++p;
            }
            m_numbers[k] = digits && value <= std::numeric_limits<std::int16_t>::max() ? value : -1;
            if (p == end) {
                return std::nullopt;
            }
            if (p == fieldBegin) {
                return false;
            }
            m_line[k] = std::string_view(fieldBegin, static_cast<std::size_t>(p - fieldBegin));
        }
        if (m_line[k].size() > limit) {
            return false;
        }
        if (k + 1 < N) {
            if (*p != ',') {
                return false;
            }
            ++p;
        } else if (*p == '\n') {
            ++p;
        } else if (*p == '\r' && p + 1 == end) {
            return std::nullopt;
        } else if (*p == '\r' && p[1] == '\n') {
            p += 2;
        } else {
            return false;
        }
    }
    m_pos = static_cast<std::size_t>(p - start);
    m_lineAscii = (textBits & 0x80) == 0;
    return true;
}

bool FieldReader::next(std::size_t limit) {
    if (nextInBuffer(limit)) {
        return true;
    }
    std::string& field = m_field;
    field.clear();
    m_current = {};
    if (atEnd()) {
        return false;
    }
    if (peek() == '"') {
        // A text runs to the next double quote, line ends included; what follows the closing
        // quote up to the separator is dropped.
        advance();
        takeQuoted(field, limit);
        if (peek() == '"') {
            advance();
        }
    } else {
        takeRun(field, limit, [](int c) { return c == ',' || isLineEnd(c); });
    }
    skipSeparatorRest();
    m_current = field;
    return true;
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
// fields run out is a missing line, and so is every line after it. Texts are read up to limit
// and CutSlack bytes more, and cut to their limit once their character set is known.
template <typename Store>
void readLine(FieldReader& in, GameFileReading& out, std::size_t count, std::size_t limit,
              Store store) {
    if (out.missingLines > 0) {
        ++out.missingLines;
        return;
    }
    for (std::size_t k = 0; k < count; ++k) {
        if (!in.next(limit + CutSlack)) {
            ++out.missingLines;
            return;
        }
        store(k, in.field());
    }
}

// True where the line was plain and its texts ASCII: texts within their limit, which no
// character set changes.
template <typename Record, std::size_t N>
bool readRecordLine(FieldReader& in, GameFileReading& out, Record& record,
                    const std::array<Field<Record>, N>& fields, const std::array<bool, N>& quoted,
                    std::size_t limit) {
    if (out.missingLines == 0 && in.nextPlainLine(quoted, limit)) {
        for (std::size_t k = 0; k < N; ++k) {
            const Field<Record>& f = fields[k];
            if (f.isText()) {
                f.setText(record, in.lineField(k));
            } else {
                const int value = in.lineNumber(k);
                f.setNumber(record, value >= 0 ? static_cast<std::int16_t>(value)
                                               : shortValue(in.lineField(k)));
            }
        }
        return in.lineAscii();
    }
    readLine(in, out, N, limit, [&](std::size_t k, std::string_view text) {
        const Field<Record>& f = fields[k];
        if (f.isText()) {
            f.setText(record, text);
        } else {
            f.setNumber(record, shortValue(text));
        }
    });
    return false;
}

// Every text the reading keeps with its limit, so that the file's character set is judged and
// converted once: visit(text, limit, of a record) returns the text that replaces it, or nothing.
// The records' texts are left out where records is false.
template <typename Visit>
void forEachText(GameFileReading& reading, Visit visit, bool records = true) {
    if (reading.title) {
        if (std::optional<std::string> changed = visit(*reading.title, TextFieldLimit, false)) {
            *reading.title = std::move(*changed);
        }
    }
    for (MoveRecord& record : reading.records) {
        if (!records) {
            break;
        }
        for (HalfMove& h : record.Half) {
            for (const Field<HalfMove>& f : HalfMoveFields) {
                if (f.isText()) {
                    if (std::optional<std::string> changed =
                            visit(f.textOf(h), HalfFieldLimit, true)) {
                        f.setText(h, *changed);
                    }
                }
            }
        }
    }
    for (const Field<MailOptions>& f : MailOptionFields) {
        if (f.isText()) {
            if (std::optional<std::string> changed =
                    visit(f.textOf(reading.mail), TextFieldLimit, false)) {
                f.setText(reading.mail, *changed);
            }
        }
    }
}

// The title as the title box keeps it: a control character, which no key types there, is a
// blank. The C1 controls count, since a Windows text brings its five undefined bytes as them.
void controlsToBlanks(std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            out += ' ';
        } else if (c == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            out += ' ';
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    text = std::move(out);
}

// True where the records' texts stayed as they were read. Texts known to be ASCII within their
// limits, as the records' are where recordsAscii, need no judging and stay as they are.
bool toUtf8(GameFileReading& reading, bool recordsAscii) {
    const bool records = !recordsAscii;
    // A text read past its limit may end in a sequence the reader cut; that part is not judged.
    bool utf8 = true;
    bool overLimit = false;
    forEachText(
        reading,
        [&](std::string_view t, std::size_t limit, bool) -> std::optional<std::string> {
            overLimit = overLimit || t.size() > limit;
            utf8 = utf8 && isValidUtf8(t.size() > limit ? withoutCutSequence(t) : t);
            return std::nullopt;
        },
        records);
    bool recordsAsRead = true;
    if (!utf8) {
        forEachText(
            reading,
            [&](std::string_view t, std::size_t, bool record) -> std::optional<std::string> {
                std::string converted = windows1252ToUtf8(t);
                if (converted == t) {
                    return std::nullopt;
                }
                recordsAsRead = recordsAsRead && !record;
                return converted;
            },
            records);
    }
    if (reading.title) {
        controlsToBlanks(*reading.title);
    }
    // Only a conversion makes a text longer (blanks for controls never do), so a file of UTF-8
    // whose texts all lie within their limits has nothing to cut.
    if (utf8 && !overLimit) {
        return recordsAsRead;
    }
    forEachText(
        reading,
        [&](std::string_view t, std::size_t limit, bool record) -> std::optional<std::string> {
            if (t.size() <= limit) {
                return std::nullopt;
            }
            reading.textsCut = true;
            recordsAsRead = recordsAsRead && !record;
            return std::string(withoutCutSequence(t.substr(0, limit)));
        },
        records);
    return recordsAsRead;
}

// recordsAscii tells whether every record's texts were read plain and ASCII.
bool readFields(FieldReader& in, GameFileReading& out, RecordStream* stream, bool& recordsAscii) {
    bool found = false;
    while (!found) {
        // An editor may put a byte order mark before the marker.
        in.skipByteOrderMark();
        if (!in.next(StartMarker.size() + 1)) {
            return false;
        }
        found = in.field() == StartMarker;
    }
    if (in.atEnd()) {
        return false;
    }

    readLine(in, out, 1, TextFieldLimit, [&](std::size_t, std::string_view f) {
        // The title box never holds a double quote; an unquoted title field could bring one.
        std::string title;
        appendUnquoted(title, f);
        out.title = std::move(title);
    });
    readLine(in, out, 1, NumberFieldLimit,
             [&](std::size_t, std::string_view f) { out.boardFlipped = shortValue(f); });
    long long n = 0;
    readLine(in, out, 1, NumberFieldLimit,
             [&](std::size_t, std::string_view f) { n = numberValue(f); });
    if (n < 0 || n > MaxRecordNumber) {
        return false;
    }

    // Each record is made where it is read; one whose lines are missing stays as made.
    out.records.clear();
    out.records.reserve(static_cast<std::size_t>(n) + 1);
    out.records.emplace_back();
    if (stream != nullptr) {
        stream->recordsBegin(out.boardFlipped);
    }
    for (long long r = 1; r <= n; ++r) {
        MoveRecord& record = out.records.emplace_back();
        for (HalfMove& h : record.Half) {
            const bool ascii =
                readRecordLine(in, out, h, HalfMoveFields, HalfMoveQuoted, HalfFieldLimit);
            recordsAscii = recordsAscii && ascii;
        }
        if (stream != nullptr) {
            stream->recordRead(record);
        }
    }
    readRecordLine(in, out, out.mail, MailOptionFields, MailOptionQuoted, TextFieldLimit);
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

GameFileReading readGameFile(ByteSource& in, const MailOptions& mailBefore, RecordStream* stream) {
    FieldReader fields(in);
    GameFileReading reading;
    reading.mail = mailBefore;
    bool recordsAscii = true;
    reading.valid = readFields(fields, reading, stream, recordsAscii);
    if (!reading.valid) {
        return GameFileReading{};
    }
    const bool unchanged = toUtf8(reading, recordsAscii);
    if (stream != nullptr) {
        stream->recordsEnded(unchanged);
    }
    return reading;
}

}  // namespace varnel
