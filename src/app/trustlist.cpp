/*
 * Keeps the programs and output files that the user has confirmed as numbered entries of one
 * settings section, and words the questions that ask for a confirmation. trust() adds an entry
 * under the number after the highest, entries() reads one kind back in number order, and
 * isTrusted() searches that list. Values pass through encoded() on the way in and decoded() on the
 * way out, so the two must stay exact inverses.
 */
#include "app/trustlist.h"

#include <algorithm>
#include <cstdio>

namespace varnel {

namespace {

constexpr const char* Section = "trusted";

// Keep these words in lower case: entryNumber() lowers the key but not the prefix. They are part
// of the stored keys, so a changed word would leave earlier entries unread.
const char* prefixOf(TrustKind kind) {
    return kind == TrustKind::Program ? "program" : "file";
}

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The number n of a key "<prefix>n" (keys match without regard to case); 0 for other keys.
int entryNumber(const std::string& key, const std::string& prefix) {
    // One to six digits must follow the prefix, which keeps n within 999999 and far from overflow.
    // "Program12" gives 12, while "program" and "program1a" give 0.
    if (key.size() <= prefix.size() || key.size() > prefix.size() + 6) {
        return 0;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (lowerAscii(key[i]) != prefix[i]) {
            return 0;
        }
    }
    int n = 0;
    for (std::size_t i = prefix.size(); i < key.size(); ++i) {
        if (key[i] < '0' || key[i] > '9') {
            return 0;
        }
        n = n * 10 + (key[i] - '0');
    }
    return n;
}

// The settings file drops blanks at either end of a value and holds one line; the entry must
// come back exactly, so those characters and the escape character itself are written as %XX.
std::string encoded(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool edgeBlank =
            (c == ' ' || c == '\t') && (first == std::string::npos || i < first || i > last);
        // Bytes from 0x80 up pass unchanged, so UTF-8 text stays as it is. "100% " becomes
        // "100%25%20": the percent sign is escaped anywhere, the blank because it is last.
        if (c == '%' || c < 0x20 || c == 0x7F || edgeBlank) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = lowerAscii(c);
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

std::string decoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A percent sign without two hex digits after it, as in "50%" or "%zz", is kept as it
        // stands.
        if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 &&
            hexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> TrustList::entries(TrustKind kind) const {
    const std::string prefix = prefixOf(kind);
    std::vector<std::pair<int, std::string>> numbered;
    for (const auto& [key, value] : m_settings.sectionEntries(Section)) {
        if (const int n = entryNumber(key, prefix); n > 0 && !value.empty()) {
            numbered.emplace_back(n, decoded(value));
        }
    }
    // Keys such as "file1" and "file01" share a number; the stable sort leaves them in the order
    // of the section.
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    out.reserve(numbered.size());
    for (auto& entry : numbered) {
        out.push_back(std::move(entry.second));
    }
    return out;
}

// The comparison is byte for byte, so a path that differs in case counts as another entry.
bool TrustList::isTrusted(TrustKind kind, const std::string& text) const {
    if (text.empty()) {
        return false;
    }
    const auto all = entries(kind);
    return std::find(all.begin(), all.end(), text) != all.end();
}

void TrustList::trust(TrustKind kind, const std::string& text) {
    if (text.empty()) {
        return;
    }
    const SettingsFile::Command oneReading(m_settings);
    const std::string prefix = prefixOf(kind);
    int highest = 0;
    for (const auto& [key, value] : m_settings.sectionEntries(Section)) {
        if (const int n = entryNumber(key, prefix); n > 0) {
            if (decoded(value) == text) {
                return;
            }
            // Gaps are not refilled: with entries 1 and 4 the new one becomes 5. An entry with an
            // empty value still occupies its number, although entries() skips it.
            highest = std::max(highest, n);
        }
    }
    m_settings.WriteProfile(Section, prefix + std::to_string(highest + 1), encoded(text));
}

std::string programQuestion(const std::string& command) {
    // Asked before anything is sent, so it speaks of what is to come and of what No does.
    return "The mail options of this game start this program along with the mail:\n\n" + command +
           "\n\nThey came with the game file and you have not confirmed this program on this "
           "computer before. Start it? If you answer No, the mail is not sent.";
}

std::string outputFileQuestion(const std::string& path) {
    return "The mail options of this game write the mail to this file, replacing what it "
           "holds:\n\n" +
           path +
           "\n\nThey came with the game file and you have not confirmed this file on this "
           "computer before. Write it? If you answer No, the mail is not sent.";
}

}  // namespace varnel
