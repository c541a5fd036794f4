#include "app/settingsfile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>

#include "record/atomicfile.h"

namespace varnel {

namespace {

constexpr const char* FileName = "varnel.ini";
constexpr const char* FolderName = "varnel";

// A settings file is a few hundred bytes; anything far larger is not ours, and rewriting it
// would mean holding all of it in memory for every value written.
constexpr std::uintmax_t MaxFileSize = 4 * 1024 * 1024;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Names are matched without regard to case, as the Windows settings service matches them, and
// without blanks at their ends, since the file's own names are read without them.
bool sameName(std::string_view a, std::string_view b) {
    a = trimmed(a);
    b = trimmed(b);
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// One line of the file as it lies in the bytes: where it begins, where its text ends (before
// the line end) and where the next line begins, and what it holds. Names and values are views
// into the bytes, so reading a file makes no copy per line.
struct LineView {
    std::size_t begin = 0;
    std::size_t textEnd = 0;
    std::size_t end = 0;
    enum class Kind { Other, Section, Key } kind = Kind::Other;
    std::string_view name;
    std::string_view value;
    bool blank = true;
};

LineView classify(std::string_view content, std::size_t begin, std::size_t textEnd,
                  std::size_t end) {
    LineView line;
    line.begin = begin;
    line.textEnd = textEnd;
    line.end = end;
    std::string_view text = content.substr(begin, textEnd - begin);
    // A byte order mark left by an editor belongs to no line's text.
    if (begin == 0 && text.starts_with(ByteOrderMark)) {
        text.remove_prefix(ByteOrderMark.size());
    }
    const std::string_view t = trimmed(text);
    line.blank = t.empty();
    if (t.empty() || t.front() == ';' || t.front() == '#') {
        return line;
    }
    if (t.front() == '[') {
        const auto close = t.find(']');
        if (close != std::string_view::npos) {
            line.kind = LineView::Kind::Section;
            line.name = trimmed(t.substr(1, close - 1));
        }
        return line;
    }
    const auto eq = t.find('=');
    if (eq == std::string_view::npos) {
        return line;
    }
    const std::string_view key = trimmed(t.substr(0, eq));
    if (key.empty()) {
        return line;
    }
    line.kind = LineView::Kind::Key;
    line.name = key;
    line.value = trimmed(t.substr(eq + 1));
    return line;
}

// Calls visit(line) for each line in file order until it returns false.
template <typename Visit>
void forEachLine(std::string_view content, Visit visit) {
    std::size_t pos = 0;
    while (pos < content.size()) {
        const auto nl = content.find('\n', pos);
        const std::size_t end = nl == std::string_view::npos ? content.size() : nl + 1;
        std::size_t textEnd = nl == std::string_view::npos ? content.size() : nl;
        if (nl != std::string_view::npos && textEnd > pos && content[textEnd - 1] == '\r') {
            --textEnd;
        }
        if (!visit(classify(content, pos, textEnd, end))) {
            return;
        }
        pos = end;
    }
}

// A name the file could not hold as one: empty, or containing what would end it early.
bool validSectionName(std::string_view name) {
    return !trimmed(name).empty() && name.find_first_of("[]\r\n") == std::string_view::npos;
}

bool validKeyName(std::string_view name) {
    const std::string_view t = trimmed(name);
    return !t.empty() && name.find_first_of("=\r\n") == std::string_view::npos &&
           t.front() != '[' && t.front() != ';' && t.front() != '#';
}

enum class ReadResult { Read, Missing, Failed };

ReadResult readFile(const std::string& path, std::string& content, std::string& error) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        if (ec && ec != std::errc::no_such_file_or_directory) {
            error = "Cannot read the settings file \"" + path + "\": " + ec.message();
            return ReadResult::Failed;
        }
        return ReadResult::Missing;
    }
    if (!std::filesystem::is_regular_file(status)) {
        error = "The settings file \"" + path + "\" is not a file";
        return ReadResult::Failed;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        error = "Cannot read the settings file \"" + path + "\": " + std::strerror(err);
        return ReadResult::Failed;
    }
    content.clear();
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            error = "Cannot read the settings file \"" + path + "\": " + std::strerror(err);
            return ReadResult::Failed;
        }
        if (n == 0) {
            break;
        }
        content.append(chunk, static_cast<std::size_t>(n));
        if (content.size() > MaxFileSize) {
            ::close(fd);
            error = "The settings file \"" + path + "\" is too large to be a settings file";
            return ReadResult::Failed;
        }
    }
    ::close(fd);
    return ReadResult::Read;
}

// Creates the folder (and any missing folder above it) private to the user, as configuration
// folders are.
bool makeFolder(const std::filesystem::path& folder, std::string& error) {
    if (folder.empty()) {
        return true;
    }
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) {
        return true;
    }
    if (folder.has_parent_path() && folder.parent_path() != folder &&
        !makeFolder(folder.parent_path(), error)) {
        return false;
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        const int err = errno;
        error =
            "Cannot create the settings folder \"" + folder.string() + "\": " + std::strerror(err);
        return false;
    }
    return true;
}

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        return home;
    }
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        return pw->pw_dir;
    }
    return {};
}

constexpr const char* NoFolderText = "There is no folder for the settings file (HOME is not set)";

std::string oneLine(std::string value) {
    for (char& c : value) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return value;
}

// Where a key goes in a file's content: its line when the file has it (in any section of that
// name, since reading finds it in any), else below the last line that is not blank of the first
// such section; and the line end the file uses.
struct KeyPlace {
    std::optional<LineView> keyLine;
    std::optional<LineView> lastInSection;
    std::optional<LineView> lastLine;
    std::string lineEnd = "\n";
};

KeyPlace placeOf(std::string_view content, const std::string& section, const std::string& key) {
    KeyPlace place;
    bool firstLine = true;
    bool inSection = false;
    bool inFirstSection = false;
    forEachLine(content, [&](const LineView& line) {
        if (firstLine && line.end > line.textEnd + 1) {
            place.lineEnd = "\r\n";
        }
        firstLine = false;
        place.lastLine = line;
        if (place.keyLine) {
            return true;
        }
        if (line.kind == LineView::Kind::Section) {
            inSection = sameName(line.name, section);
            inFirstSection = inSection && !place.lastInSection;
            if (inFirstSection) {
                place.lastInSection = line;
            }
        } else if (inSection && line.kind == LineView::Kind::Key && sameName(line.name, key)) {
            place.keyLine = line;
        } else if (inFirstSection && !line.blank) {
            place.lastInSection = line;
        }
        return true;
    });
    return place;
}

// The content with the key's value `stored` put at its place.
std::string withValue(std::string_view content, const KeyPlace& place, const std::string& section,
                      const std::string& key, const std::string& stored) {
    std::string out;
    if (place.keyLine) {
        // Rewritten in place under the spelling the file already uses for the key.
        const LineView& keyLine = *place.keyLine;
        out.reserve(content.size() + stored.size() + key.size() + 2);
        out.append(content.substr(0, keyLine.begin));
        if (keyLine.begin == 0 && content.starts_with(ByteOrderMark)) {
            out.append(ByteOrderMark);
        }
        out.append(keyLine.name).append("=").append(stored);
        out.append(content.substr(keyLine.textEnd));
        return out;
    }
    // Written as the file will read the names back: without blanks at their ends.
    const std::string& lineEnd = place.lineEnd;
    const std::string keyText = std::string(trimmed(key)) + "=" + stored + lineEnd;
    out.reserve(content.size() + keyText.size() + section.size() + 8);
    out.append(content);
    // A last line without a line end gets one before anything follows it.
    const std::optional<LineView>& lastLine = place.lastLine;
    if (lastLine && lastLine->end == lastLine->textEnd) {
        out.append(lineEnd);
    }
    if (const std::optional<LineView>& last = place.lastInSection) {
        const std::size_t at = last->end == last->textEnd ? out.size() : last->end;
        out.insert(at, keyText);
    } else {
        if (lastLine && !lastLine->blank) {
            out.append(lineEnd);
        }
        out.append("[").append(trimmed(section)).append("]").append(lineEnd).append(keyText);
    }
    return out;
}

}  // namespace

std::string settingsFilePath() {
    std::filesystem::path base;
    // Only an absolute XDG_CONFIG_HOME counts; a relative one would tie the settings to the
    // current folder.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else {
        const std::string home = homeFolder();
        if (home.empty()) {
            return {};
        }
        base = std::filesystem::path(home) / ".config";
    }
    return (base / FolderName / FileName).string();
}

SettingsFile::SettingsFile(std::string path, ErrorSink* errors)
    : m_path(std::move(path)), m_errors(errors) {}

SettingsFile::Command::Command(const SettingsFile& settings) : m_settings(settings) {
    ++m_settings.m_commandDepth;
}

SettingsFile::Command::~Command() {
    if (--m_settings.m_commandDepth == 0) {
        m_settings.m_commandReading.reset();
        m_settings.m_reportedInCommand.clear();
    }
}

const SettingsFile::Reading& SettingsFile::reading(Reading& fresh) const {
    Reading* target = &fresh;
    if (m_commandDepth > 0) {
        if (m_commandReading) {
            return *m_commandReading;
        }
        target = &m_commandReading.emplace();
    }
    switch (readFile(m_path, target->content, target->error)) {
        case ReadResult::Read:
            target->state = State::Read;
            break;
        case ReadResult::Missing:
            target->state = State::Missing;
            target->content.clear();
            break;
        case ReadResult::Failed:
            target->state = State::Failed;
            target->content.clear();
            break;
    }
    return *target;
}

void SettingsFile::report(const std::string& description, const char* procedure) const {
    if (m_errors == nullptr) {
        return;
    }
    if (m_commandDepth > 0) {
        if (std::find(m_reportedInCommand.begin(), m_reportedInCommand.end(), description) !=
            m_reportedInCommand.end()) {
            return;
        }
        m_reportedInCommand.push_back(description);
    }
    m_errors->ReportError(description, procedure);
}

std::string SettingsFile::GetProfile(const std::string& section, const std::string& key) const {
    try {
        if (m_path.empty()) {
            report(NoFolderText, "GetProfile");
            return {};
        }
        if (!validSectionName(section)) {
            return {};
        }
        Reading fresh;
        const Reading& r = reading(fresh);
        if (r.state == State::Failed) {
            report(r.error, "GetProfile");
            return {};
        }
        bool inSection = false;
        std::string found;
        forEachLine(r.content, [&](const LineView& line) {
            if (line.kind == LineView::Kind::Section) {
                inSection = sameName(line.name, section);
            } else if (inSection && line.kind == LineView::Kind::Key && sameName(line.name, key)) {
                found = std::string(line.value);
                return false;
            }
            return true;
        });
        return found;
    } catch (const std::exception& e) {
        // Nothing escapes towards the caller, not even running out of memory.
        report(e.what(), "GetProfile");
    }
    return {};
}

std::vector<std::pair<std::string, std::string>> SettingsFile::entriesOf(
    const std::string& section) const {
    std::vector<std::pair<std::string, std::string>> entries;
    if (m_path.empty()) {
        report(NoFolderText, "GetProfile");
        return entries;
    }
    if (!validSectionName(section)) {
        return entries;
    }
    Reading fresh;
    const Reading& r = reading(fresh);
    if (r.state == State::Failed) {
        report(r.error, "GetProfile");
        return entries;
    }
    bool inSection = false;
    forEachLine(r.content, [&](const LineView& line) {
        if (line.kind == LineView::Kind::Section) {
            inSection = sameName(line.name, section);
        } else if (inSection && line.kind == LineView::Kind::Key) {
            entries.emplace_back(std::string(line.name), std::string(line.value));
        }
        return true;
    });
    return entries;
}

std::vector<std::pair<std::string, std::string>> SettingsFile::sectionEntries(
    const std::string& section) const {
    try {
        return entriesOf(section);
    } catch (const std::exception& e) {
        report(e.what(), "GetProfile");
    }
    return {};
}

std::string SettingsFile::writeValue(const std::string& section, const std::string& key,
                                     const std::string& value) {
    if (m_path.empty()) {
        return NoFolderText;
    }
    if (!validSectionName(section) || !validKeyName(key)) {
        return "The settings name [" + oneLine(section) + "] " + oneLine(key) +
               " cannot be stored in the settings file";
    }

    Reading fresh;
    const Reading& r = reading(fresh);
    if (r.state == State::Failed) {
        // Writing now would lose whatever the unreadable file holds.
        return r.error;
    }
    const std::string_view content = r.content;
    std::string out =
        withValue(content, placeOf(content, section, key), section, key, oneLine(value));

    if (out.size() > MaxFileSize) {
        return "The settings file \"" + m_path + "\" would grow larger than " +
               std::to_string(MaxFileSize / (1024 * 1024)) +
               " MB, more than can be read back, so [" + section + "] " + key + " was not written";
    }
    if (r.state == State::Read && out == content) {
        return std::string();  // the file holds the value already
    }
    std::string error;
    if (!makeFolder(std::filesystem::path(m_path).parent_path(), error)) {
        return error;
    }
    AtomicFile file(m_path);
    file.write(out);
    if (!file.commit()) {
        return file.error();
    }
    // The command's reading follows what is now in the file.
    if (m_commandDepth > 0 && m_commandReading) {
        m_commandReading->state = State::Read;
        m_commandReading->content = std::move(out);
    }
    return std::string();
}

void SettingsFile::WriteProfile(const std::string& section, const std::string& key,
                                const std::string& value) {
    try {
        if (const std::string failure = writeValue(section, key, value); !failure.empty()) {
            report(failure, "WriteProfile");
        }
    } catch (const std::exception& e) {
        report(e.what(), "WriteProfile");
    }
}

std::string SettingsFile::writeProfileOrSay(const std::string& section, const std::string& key,
                                            const std::string& value) {
    try {
        return writeValue(section, key, value);
    } catch (const std::exception& e) {
        return e.what();
    }
}

int profileNumber(const std::string& value) {
    std::size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) {
        ++i;
    }
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) {
        negative = value[i] == '-';
        ++i;
    }
    // Worked out digit by digit: the number must not depend on the locale's decimal point.
    constexpr long long Limit = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    long long whole = 0;
    bool anyDigit = false;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        anyDigit = true;
        whole = std::min(Limit, whole * 10 + (value[i] - '0'));
    }
    // The fraction only decides the rounding: below a half, exactly a half, above it.
    int fraction = -1;  // -1 below, 0 exactly a half, 1 above
    if (i < value.size() && value[i] == '.') {
        ++i;
        bool first = true;
        for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
            anyDigit = true;
            const int d = value[i] - '0';
            if (first) {
                fraction = d < 5 ? -1 : (d == 5 ? 0 : 1);
                first = false;
            } else if (fraction == 0 && d != 0) {
                fraction = 1;
            }
        }
    }
    if (!anyDigit) {
        return 0;
    }
    // Halves go to the even neighbour, as the conversion of a number to a whole number does
    // where the settings come from; beyond the range of int the nearest end is taken.
    if (fraction == 1 || (fraction == 0 && whole % 2 == 1)) {
        whole = std::min(Limit, whole + 1);
    }
    const long long signedWhole = negative ? -whole : whole;
    return static_cast<int>(std::clamp(signedWhole,
                                       static_cast<long long>(std::numeric_limits<int>::min()),
                                       static_cast<long long>(std::numeric_limits<int>::max())));
}

std::string profileNumberText(int n) {
    // The blank holds the place of the sign.
    return n < 0 ? std::to_string(n) : " " + std::to_string(n);
}

}  // namespace varnel
