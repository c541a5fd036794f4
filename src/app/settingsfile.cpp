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

// Names are matched without regard to case, as the Windows settings service matches them.
bool sameName(std::string_view a, std::string_view b) {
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

// One line of the file with its line end, as read, so that lines we do not change are written
// back byte for byte.
struct Line {
    std::string text;  // without the line end
    std::string end;   // "\n", "\r\n" or "" for a last line without one

    enum class Kind { Other, Section, Key } kind = Kind::Other;
    std::string_view name() const { return m_name; }
    std::string_view value() const { return m_value; }

    void classify() {
        kind = Kind::Other;
        const std::string_view t = trimmed(text);
        if (t.empty() || t.front() == ';' || t.front() == '#') {
            return;
        }
        if (t.front() == '[') {
            const auto close = t.find(']');
            if (close != std::string_view::npos) {
                kind = Kind::Section;
                m_name = std::string(trimmed(t.substr(1, close - 1)));
            }
            return;
        }
        const auto eq = t.find('=');
        if (eq == std::string_view::npos) {
            return;
        }
        const std::string_view key = trimmed(t.substr(0, eq));
        if (key.empty()) {
            return;
        }
        kind = Kind::Key;
        m_name = std::string(key);
        m_value = std::string(trimmed(t.substr(eq + 1)));
    }

  private:
    std::string m_name;
    std::string m_value;
};

std::vector<Line> splitLines(const std::string& content) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    // A byte order mark left by an editor belongs to no line's text; it stays in front of the
    // first line when the file is written back.
    std::string bom;
    if (content.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        bom = content.substr(0, 3);
        pos = 3;
    }
    while (pos < content.size()) {
        const auto nl = content.find('\n', pos);
        Line line;
        if (nl == std::string::npos) {
            line.text = content.substr(pos);
            pos = content.size();
        } else {
            line.text = content.substr(pos, nl - pos);
            line.end = "\n";
            pos = nl + 1;
        }
        if (!line.end.empty() && !line.text.empty() && line.text.back() == '\r') {
            line.text.pop_back();
            line.end = "\r\n";
        }
        lines.push_back(std::move(line));
    }
    for (auto& line : lines) {
        line.classify();
    }
    if (!bom.empty()) {
        if (lines.empty()) {
            lines.emplace_back();
        }
        lines.front().text.insert(0, bom);
    }
    return lines;
}

std::string joinLines(const std::vector<Line>& lines) {
    std::string out;
    for (const auto& line : lines) {
        out += line.text;
        out += line.end;
    }
    return out;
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

std::string oneLine(std::string value) {
    for (char& c : value) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return value;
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

SettingsFile::SettingsFile(std::string path, SettingsErrorSink onError)
    : m_path(std::move(path)), m_onError(std::move(onError)) {}

std::string SettingsFile::GetProfile(const std::string& section, const std::string& key) const {
    const std::string_view wanted = trimmed(key);
    for (const auto& [name, value] : sectionEntries(section)) {
        if (sameName(name, wanted)) {
            return value;
        }
    }
    return {};
}

namespace {

std::vector<std::pair<std::string, std::string>> entriesOf(const std::string& path,
                                                           const SettingsErrorSink& onError,
                                                           const std::string& section) {
    std::vector<std::pair<std::string, std::string>> entries;
    auto report = [&onError](const std::string& text) {
        if (onError) {
            onError(text, "GetProfile");
        }
    };
    if (path.empty()) {
        report("There is no folder for the settings file (HOME is not set)");
        return entries;
    }
    if (!validSectionName(section)) {
        return entries;
    }
    std::string content;
    std::string error;
    switch (readFile(path, content, error)) {
        case ReadResult::Missing:
            return entries;
        case ReadResult::Failed:
            report(error);
            return entries;
        case ReadResult::Read:
            break;
    }
    // The file's names are read without blanks at their ends, and so are the names asked for.
    const std::string_view wanted = trimmed(section);
    bool inSection = false;
    for (const auto& line : splitLines(content)) {
        if (line.kind == Line::Kind::Section) {
            inSection = sameName(line.name(), wanted);
        } else if (inSection && line.kind == Line::Kind::Key) {
            entries.emplace_back(std::string(line.name()), std::string(line.value()));
        }
    }
    return entries;
}

void writeValue(const std::string& path, const SettingsErrorSink& onError,
                const std::string& section, const std::string& key, const std::string& value) {
    auto report = [&onError](const std::string& text) {
        if (onError) {
            onError(text, "WriteProfile");
        }
    };
    if (path.empty()) {
        report("There is no folder for the settings file (HOME is not set)");
        return;
    }
    if (!validSectionName(section) || !validKeyName(key)) {
        report("The settings name [" + oneLine(section) + "] " + oneLine(key) +
               " cannot be stored in the settings file");
        return;
    }

    std::string content;
    std::string error;
    const ReadResult read = readFile(path, content, error);
    if (read == ReadResult::Failed) {
        // Writing now would lose whatever the unreadable file holds.
        report(error);
        return;
    }
    std::vector<Line> lines = splitLines(content);
    const std::string lineEnd = (!lines.empty() && lines.front().end == "\r\n") ? "\r\n" : "\n";
    const std::string stored = oneLine(value);
    // The names as the file will read them back: without blanks at their ends.
    const std::string sectionName(trimmed(section));
    const std::string keyName(trimmed(key));

    // A key is looked for in every section of that name, since reading finds it in any; a
    // missing key goes below the last line that is not blank of the first such section.
    std::optional<std::size_t> keyLine;
    std::optional<std::size_t> sectionLine;
    std::size_t lastInSection = 0;
    bool inSection = false;
    bool inFirstSection = false;
    for (std::size_t i = 0; i < lines.size() && !keyLine; ++i) {
        const Line& line = lines[i];
        if (line.kind == Line::Kind::Section) {
            inSection = sameName(line.name(), sectionName);
            inFirstSection = inSection && !sectionLine;
            if (inFirstSection) {
                sectionLine = i;
                lastInSection = i;
            }
            continue;
        }
        if (inSection && line.kind == Line::Kind::Key && sameName(line.name(), keyName)) {
            keyLine = i;
        } else if (inFirstSection && !trimmed(line.text).empty()) {
            lastInSection = i;
        }
    }

    if (keyLine) {
        // Rewritten in place under the spelling the file already uses for the key.
        Line& line = lines[*keyLine];
        line.text = std::string(line.name()) + "=" + stored;
    } else {
        if (!lines.empty() && lines.back().end.empty()) {
            lines.back().end = lineEnd;
        }
        Line keyText;
        keyText.text = keyName + "=" + stored;
        keyText.end = lineEnd;
        if (sectionLine) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastInSection + 1),
                         std::move(keyText));
        } else {
            if (!lines.empty() && !trimmed(lines.back().text).empty()) {
                Line blank;
                blank.end = lineEnd;
                lines.push_back(std::move(blank));
            }
            Line header;
            header.text = "[" + sectionName + "]";
            header.end = lineEnd;
            lines.push_back(std::move(header));
            lines.push_back(std::move(keyText));
        }
    }

    if (!makeFolder(std::filesystem::path(path).parent_path(), error)) {
        report(error);
        return;
    }
    AtomicFile file(path);
    file.write(joinLines(lines));
    if (!file.commit()) {
        report(file.error());
    }
}

}  // namespace

std::vector<std::pair<std::string, std::string>> SettingsFile::sectionEntries(
    const std::string& section) const {
    // Nothing escapes towards the caller, not even running out of memory.
    try {
        return entriesOf(m_path, m_onError, section);
    } catch (const std::exception& e) {
        if (m_onError) {
            m_onError(e.what(), "GetProfile");
        }
    }
    return {};
}

void SettingsFile::WriteProfile(const std::string& section, const std::string& key,
                                const std::string& value) {
    try {
        writeValue(m_path, m_onError, section, key, value);
    } catch (const std::exception& e) {
        if (m_onError) {
            m_onError(e.what(), "WriteProfile");
        }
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
