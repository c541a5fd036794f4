#include "record/gamefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/types.h"
#include "record/atomicfile.h"
#include "record/replay.h"
#include "record/textencoding.h"

namespace varnel {

namespace {

constexpr std::string_view StartMarker = "varnel file starts here:";
constexpr std::string_view EndMarker = "varnel file ends here:";
constexpr const char* LineEnd = "\r\n";
constexpr const char* NotValidMessage = "Data file is not valid.";
constexpr const char* PastEnd = "Input past end of file";
constexpr const char* NoFile = "Varnel";

// N is read back as a 16-bit number.
constexpr long long MaxRecordNumber = std::numeric_limits<std::int16_t>::max();
// Reports of missing lines in one load; the rest are counted in one more report, since every
// report waits for the user.
constexpr int MaxPastEndReports = 8;
// Whatever a file holds, a field keeps at most this many bytes (the rest is read past): the
// letters and notation of a half-move are a few bytes, the title and mail texts one line.
constexpr std::size_t HalfFieldLimit = 256;
constexpr std::size_t TextFieldLimit = 64 * 1024;
constexpr std::size_t NumberFieldLimit = 64;

std::string caption(const std::string& path) {
    return "Varnel (" + path + ")";
}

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

void putHalf(std::string& out, const HalfMove& h) {
    putNumber(out, h.FromSquare);
    out += ',';
    putNumber(out, h.ToSquare);
    out += ',';
    putText(out, h.MovedPiece);
    out += ',';
    putText(out, h.TakenPiece);
    out += ',';
    putText(out, h.Promotion);
    out += ',';
    putText(out, h.MoveText);
    out += LineEnd;
}

void putMailOptions(std::string& out, const MailOptions& m) {
    putNumber(out, m.SendMethod);
    out += ',';
    putText(out, m.Recipient);
    out += ',';
    putText(out, m.OutputFile);
    out += ',';
    putNumber(out, m.LaunchApp);
    out += ',';
    putText(out, m.AppPath);
    out += ',';
    putNumber(out, m.IncludeMoveList);
    out += ',';
    putNumber(out, m.IncludeBoard);
    out += ',';
    putNumber(out, m.IncludeData);
    out += LineEnd;
}

// ---- reading

// Fields of a game file, one after another, whatever line they stand on. Reads the file in
// blocks, so any size of file takes bounded memory and one pass.
class FieldReader {
  public:
    explicit FieldReader(int fd) : m_fd(fd) {}

    // The next field, cut to limit bytes (truncated tells whether it was); nothing once the
    // file has ended.
    std::optional<std::string> next(std::size_t limit, bool* truncated = nullptr);
    // True when no further field follows.
    bool atEnd();
    // The description of a read that failed; empty while none did.
    const std::string& readError() const { return m_readError; }

  private:
    int peek();
    void advance() { ++m_pos; }
    void skipSeparatorRest();

    int m_fd;
    std::vector<char> m_buffer = std::vector<char>(64 * 1024);
    std::size_t m_pos = 0;
    std::size_t m_size = 0;
    bool m_eof = false;
    std::string m_readError;
};

int FieldReader::peek() {
    if (m_pos == m_size) {
        if (m_eof) {
            return -1;
        }
        ssize_t n = 0;
        do {
            n = ::read(m_fd, m_buffer.data(), m_buffer.size());
        } while (n < 0 && errno == EINTR);
        if (n < 0) {
            m_readError = std::strerror(errno);
        }
        if (n <= 0) {
            m_eof = true;
            return -1;
        }
        m_pos = 0;
        m_size = static_cast<std::size_t>(n);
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
        skipSeparatorRest();
    } else {
        for (int c = peek(); c >= 0 && c != ',' && !isLineEnd(c); c = peek()) {
            keep(c);
            advance();
        }
        skipSeparatorRest();
    }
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

// What a load read, before any of it reaches the game.
struct ReadGame {
    std::optional<std::string> title;
    std::optional<std::int16_t> flipped;
    std::vector<MoveRecord> records = std::vector<MoveRecord>(1);
    MailOptions mail;
    // Layout lines (after the start marker, the end marker not counted) not read in full.
    long long missingLines = 0;
};

enum class ReadOutcome { Read, NotValid };

// Reads one layout line of count fields, handing each to store(field index, text); a line whose
// fields run out is a missing line, and so is every line after it.
template <typename Store>
void readLine(FieldReader& in, ReadGame& game, int count, std::size_t limit, Store store) {
    if (game.missingLines > 0) {
        ++game.missingLines;
        return;
    }
    for (int k = 0; k < count; ++k) {
        bool truncated = false;
        std::optional<std::string> field = in.next(limit, &truncated);
        if (!field) {
            ++game.missingLines;
            return;
        }
        if (truncated) {
            *field = std::string(withoutCutSequence(*field));
        }
        store(k, std::move(*field));
    }
}

ReadOutcome readGame(FieldReader& in, ReadGame& game) {
    bool found = false;
    while (!found) {
        std::optional<std::string> field = in.next(StartMarker.size() + 1);
        if (!field) {
            return ReadOutcome::NotValid;
        }
        found = *field == StartMarker;
    }
    if (in.atEnd()) {
        return ReadOutcome::NotValid;
    }

    readLine(in, game, 1, TextFieldLimit, [&](int, std::string f) { game.title = std::move(f); });
    readLine(in, game, 1, NumberFieldLimit,
             [&](int, std::string f) { game.flipped = shortValue(f); });
    long long n = 0;
    readLine(in, game, 1, NumberFieldLimit, [&](int, std::string f) { n = numberValue(f); });
    if (n < 0 || n > MaxRecordNumber) {
        return ReadOutcome::NotValid;
    }

    game.records.assign(static_cast<std::size_t>(n) + 1, MoveRecord{});
    for (std::size_t r = 1; r < game.records.size(); ++r) {
        for (HalfMove& h : game.records[r].Half) {
            readLine(in, game, 6, HalfFieldLimit, [&](int k, std::string f) {
                switch (k) {
                    case 0:
                        h.FromSquare = shortValue(f);
                        break;
                    case 1:
                        h.ToSquare = shortValue(f);
                        break;
                    case 2:
                        h.MovedPiece = std::move(f);
                        break;
                    case 3:
                        h.TakenPiece = std::move(f);
                        break;
                    case 4:
                        h.Promotion = std::move(f);
                        break;
                    default:
                        h.MoveText = std::move(f);
                        break;
                }
            });
        }
    }

    MailOptions& m = game.mail;
    readLine(in, game, 8, TextFieldLimit, [&](int k, std::string f) {
        switch (k) {
            case 0:
                m.SendMethod = shortValue(f);
                break;
            case 1:
                m.Recipient = std::move(f);
                break;
            case 2:
                m.OutputFile = std::move(f);
                break;
            case 3:
                m.LaunchApp = shortValue(f);
                break;
            case 4:
                m.AppPath = std::move(f);
                break;
            case 5:
                m.IncludeMoveList = shortValue(f);
                break;
            case 6:
                m.IncludeBoard = shortValue(f);
                break;
            default:
                m.IncludeData = shortValue(f);
                break;
        }
    });
    return ReadOutcome::Read;
}

// Every text the load keeps, so that the file's character set is judged and converted once.
template <typename Visit>
void forEachText(ReadGame& game, Visit visit) {
    if (game.title) {
        visit(*game.title);
    }
    for (MoveRecord& record : game.records) {
        for (HalfMove& h : record.Half) {
            visit(h.MovedPiece);
            visit(h.TakenPiece);
            visit(h.Promotion);
            visit(h.MoveText);
        }
    }
    visit(game.mail.Recipient);
    visit(game.mail.OutputFile);
    visit(game.mail.AppPath);
}

void toUtf8(ReadGame& game) {
    // Files written before the program spoke UTF-8 hold Windows text; one byte that is not
    // UTF-8 marks the whole file as such.
    bool utf8 = true;
    forEachText(game, [&](const std::string& t) { utf8 = utf8 && isValidUtf8(t); });
    if (!utf8) {
        forEachText(game, [](std::string& t) { t = windows1252ToUtf8(t); });
    }
}

void leaveWithoutFile(Game& game, GameFileView& view) {
    view.setCaption(NoFile);
    game.GamePath.clear();
    view.setSaveEnabled(false);
}

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

  private:
    int m_fd;
};

// Opens path for reading; only a regular file will do (a pipe or a device could block or never
// end). On failure, error says why.
int openGameFile(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = "Cannot open \"" + path + "\": " + std::strerror(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = "Cannot open \"" + path + "\": it is not a file";
        return -1;
    }
    // Back to blocking reads for an ordinary file.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace

std::string gameFileText(const Game& game, const std::string& title) {
    std::string out;
    const auto& records = game.history.records();
    out.reserve(128 + records.size() * 2 * 40);
    putText(out, StartMarker);
    out += LineEnd;
    putText(out, title);
    out += LineEnd;
    putNumber(out, game.core.BoardFlipped);
    out += LineEnd;
    putNumber(out, game.history.lastIndex());
    out += LineEnd;
    for (std::size_t n = 1; n < records.size(); ++n) {
        putHalf(out, records[n].Half[0]);
        putHalf(out, records[n].Half[1]);
    }
    putMailOptions(out, game.MailOptions);
    putText(out, EndMarker);
    out += LineEnd;
    return out;
}

bool SaveGame(Game& game, GameFileView& view, const std::string& path) {
    BoardView& board = game.core.view;
    board.setBusyPointer(true);
    game.GamePath = path;

    AtomicFile file(path);
    view.setCaption(caption(path));
    view.setSaveEnabled(true);
    if (game.history.lastIndex() > MaxRecordNumber) {
        // The file could be written but never opened again.
        board.reportError("The game has more than " + std::to_string(MaxRecordNumber) +
                              " moves and cannot be saved",
                          "SaveGame");
    } else {
        file.write(gameFileText(game, view.titleText()));
        if (!file.commit()) {
            board.reportError(file.error(), "SaveGame");
        }
    }

    const bool saved = game.history.lastIndex() <= MaxRecordNumber && file.ok();
    if (saved) {
        game.core.GameDirty = FalseValue;
    }
    board.setBusyPointer(false);
    return saved;
}

bool LoadGame(Game& game, GameFileView& view, const std::string& path) {
    BoardView& board = game.core.view;
    board.setBusyPointer(true);

    std::string openError;
    const FileDescriptor fd(openGameFile(path, openError));
    if (fd.get() < 0) {
        board.reportError(openError, "LoadGame");
        leaveWithoutFile(game, view);
        board.setBusyPointer(false);
        return false;
    }
    game.GamePath = path;
    view.setCaption(caption(path));
    view.setSaveEnabled(true);

    // Nothing reaches the game before the file has been judged, so a file that is not valid
    // leaves the title, orientation, history and mail options exactly as they were.
    FieldReader in(fd.get());
    ReadGame read;
    read.mail = game.MailOptions;
    const ReadOutcome outcome = readGame(in, read);
    if (!in.readError().empty()) {
        board.reportError(in.readError(), "LoadGame");
    }
    if (outcome == ReadOutcome::NotValid) {
        view.showWarning(NotValidMessage);
        leaveWithoutFile(game, view);
        board.setBusyPointer(false);
        return false;
    }
    toUtf8(read);

    if (read.title) {
        // The title box never holds a double quote; an unquoted title field could bring one.
        std::string title;
        appendUnquoted(title, *read.title);
        view.setTitleText(title);
    }
    if (read.flipped) {
        game.core.BoardFlipped = *read.flipped;
    }
    game.history.replace(std::move(read.records));
    game.MailOptions = read.mail;

    const long long reported = std::min<long long>(read.missingLines, MaxPastEndReports);
    for (long long k = 0; k < reported; ++k) {
        board.reportError(PastEnd, "LoadGame");
    }
    if (read.missingLines > reported) {
        board.reportError(std::string(PastEnd) + ": " +
                              std::to_string(read.missingLines - reported) +
                              " more lines are missing",
                          "LoadGame");
    }

    ReplayGame(game);
    game.core.GameDirty = FalseValue;
    board.setBusyPointer(false);
    game.MailOptionsSet = TrueValue;
    return true;
}

}  // namespace varnel
