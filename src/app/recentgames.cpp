/*
 * Keeps the list of recently used game files, newest first, in numbered settings keys from File1
 * up to Limit. Changes read the list through files(), edit it in memory and hand it whole to
 * write(). Paths are escaped on the way out and unescaped on the way in, because a settings value
 * is a single line that loses the blanks at its ends.
 */
#include "app/recentgames.h"

#include <algorithm>
#include <utility>

namespace varnel {

namespace {

std::string keyOf(int n) {
    return "File" + std::to_string(n);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

// Escapes just what the settings file would alter, and '%' itself so that decoding is exact: "/a
// b" stays as it is, "/a " becomes "/a%20" and "/50%" becomes "/50%25".
std::string RecentGames::encodedPath(const std::string& path) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        // As a signed char, a UTF-8 byte from 0x80 up would be negative, count as below 0x20 and
        // give a wrong index into Digits.
        const auto byte = static_cast<unsigned char>(path[i]);
        const bool atEnd = i == 0 || i + 1 == path.size();
        const bool escaped =
            byte == '%' || byte < 0x20 || byte == 0x7F || (atEnd && (byte == ' ' || byte == '\t'));
        if (escaped) {
            out += '%';
            out += Digits[byte >> 4];
            out += Digits[byte & 15];
        } else {
            out += path[i];
        }
    }
    return out;
}

std::string RecentGames::decodedPath(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A '%' without two hex digits after it is kept as it stands, so an unescaped "/50%" still
        // reads as "/50%".
        if (value[i] == '%' && i + 2 < value.size() && hexValue(value[i + 1]) >= 0 &&
            hexValue(value[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(value[i + 1]) * 16 + hexValue(value[i + 2]));
            i += 2;
        } else {
            out += value[i];
        }
    }
    return out;
}

std::vector<std::string> RecentGames::files() const {
    const SettingsFile::Command oneReading(m_settings);
    std::vector<std::string> out;
    for (int n = 1; n <= Limit; ++n) {
        const std::string path = decodedPath(m_settings.GetProfile(Section, keyOf(n)));
        // Skips gaps, relative paths and a NUL that "%00" can bring in.
        if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) {
            continue;
        }
        if (std::find(out.begin(), out.end(), path) == out.end()) {
            out.push_back(path);
        }
    }
    return out;
}

// A path already listed moves to the front, and the oldest entry drops out once Limit is reached.
void RecentGames::add(const std::string& path) {
    const SettingsFile::Command oneReading(m_settings);
    std::vector<std::string> list;
    list.reserve(Limit);
    list.push_back(path);
    for (std::string& older : files()) {
        if (older != path && list.size() < static_cast<std::size_t>(Limit)) {
            list.push_back(std::move(older));
        }
    }
    write(list);
}

void RecentGames::remove(const std::string& path) {
    const SettingsFile::Command oneReading(m_settings);
    std::vector<std::string> list = files();
    if (std::erase(list, path) > 0) {
        write(list);
    }
}

void RecentGames::clear() {
    const SettingsFile::Command oneReading(m_settings);
    write({});
}

// Goes through all Limit keys, since a shorter list must empty the ones left over: going from
// three files to two blanks File3.
void RecentGames::write(const std::vector<std::string>& files) {
    for (int n = 1; n <= Limit; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        const std::string value = i < files.size() ? encodedPath(files[i]) : std::string();
        // Keys that are not there need not be written empty.
        if (!value.empty() || !m_settings.GetProfile(Section, keyOf(n)).empty()) {
            m_settings.WriteProfile(Section, keyOf(n), value);
        }
    }
}

}  // namespace varnel
