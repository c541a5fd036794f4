// A settings file from anyone, and one value written into it by WriteProfile: the value reads
// back (as one line, without blanks at its ends), every other key of every section keeps its
// value, and a name the file cannot hold is refused with the file left byte for byte as it was.
// The input is the section, the key and the value, each ended by a NUL byte, then the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/settingsfile.h"
#include "fuzzcheck.h"
#include "scratchfolder.h"

namespace {

using namespace varnel;
using varnel::fuzzing::check;
using Entries = std::vector<std::pair<std::string, std::string>>;

const testing::ScratchFolder& folder() {
    static const testing::ScratchFolder scratch;
    return scratch;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isBlank(s.back())) {
        s.remove_suffix(1);
    }
    return std::string(s);
}

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Names match as the file matches them, without regard to ASCII case; callers trim them first.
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

// The names of the sections the file may hold: the text between "[" and "]" of every line, as
// the file shows it and trimmed, and the section written to.
std::vector<std::string> sectionNames(const std::string& content, const std::string& section) {
    std::vector<std::string> names = {section};
    std::size_t start = 0;
    while (start <= content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos) {
            end = content.size();
        }
        const std::string_view line = std::string_view(content).substr(start, end - start);
        const std::size_t open = line.find('[');
        const std::size_t close = line.find(']', open == std::string_view::npos ? 0 : open);
        if (open != std::string_view::npos && close != std::string_view::npos) {
            const std::string_view name = line.substr(open + 1, close - open - 1);
            names.emplace_back(name);
            names.push_back(trimmed(name));
        }
        start = end + 1;
    }
    return names;
}

// The entries without the first one named key: the one a write changes or adds.
Entries without(Entries entries, const std::string& key) {
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (sameName(it->first, trimmed(key))) {
            entries.erase(it);
            break;
        }
    }
    return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> parts = fuzzing::fields(fuzzing::bytesOf(data, size), 4);
    const std::string& section = parts[0];
    const std::string& key = parts[1];
    const std::string& value = parts[2];
    const std::string& content = parts[3];

    const std::string path = folder().file("varnel.ini");
    testing::writeBytes(path, content);
    struct Failures : ErrorSink {
        std::vector<std::string> texts;
        void ReportError(const std::string& text, const std::string&) override {
            texts.push_back(text);
        }
    } failures;
    SettingsFile settings(path, &failures);

    const std::vector<std::string> sections = sectionNames(content, section);
    std::vector<Entries> before;
    for (const std::string& name : sections) {
        before.push_back(settings.sectionEntries(name));
    }
    check(failures.texts.empty(), "a readable file reads without a failure");

    settings.WriteProfile(section, key, value);
    if (!failures.texts.empty()) {
        check(testing::readBytes(path) == content, "a refused write leaves the file as it was");
        return 0;
    }

    std::string stored = value;
    for (char& c : stored) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    check(settings.GetProfile(section, key) == trimmed(stored), "the value written reads back");
    for (std::size_t k = 0; k < sections.size(); ++k) {
        const Entries after = settings.sectionEntries(sections[k]);
        if (sameName(trimmed(sections[k]), trimmed(section))) {
            check(without(after, key) == without(before[k], key),
                  "the other keys of the section keep their values");
        } else {
            check(after == before[k], "the keys of other sections keep their values");
        }
    }
    check(failures.texts.empty(), "a written file reads without a failure");
    return 0;
}
