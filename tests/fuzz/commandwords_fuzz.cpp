// The command line of the program a mail starts, from anyone: splitting never fails on what it
// was given but by refusing it, and words quoted by quoteCommandWord and joined by blanks split
// back into the same words. Both the input as a command line and the input as words (cut at its
// NUL bytes) are tried.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/commandwords.h"
#include "fuzzcheck.h"

namespace {

using namespace varnel;
using varnel::fuzzing::check;

std::string quotedLine(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& word : words) {
        if (!line.empty()) {
            line += ' ';
        }
        line += quoteCommandWord(word);
    }
    return line;
}

void checkRoundTrip(const std::vector<std::string>& words) {
    const std::optional<std::vector<std::string>> back = splitCommandWords(quotedLine(words));
    check(back.has_value(), "quoted words split");
    check(*back == words, "quoted words split back into the same words");
    for (const std::string& word : words) {
        const std::optional<std::vector<std::string>> alone =
            splitCommandWords(quoteCommandWord(word));
        check(alone && alone->size() == 1 && alone->front() == word,
              "a quoted word splits back into that one word");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzzing::bytesOf(data, size);

    if (const std::optional<std::vector<std::string>> words =
            splitCommandWords(std::string(input))) {
        checkRoundTrip(*words);
    }

    std::vector<std::string> words;
    std::size_t start = 0;
    for (std::size_t nul = input.find('\0'); nul != std::string_view::npos;
         nul = input.find('\0', start)) {
        words.emplace_back(input.substr(start, nul - start));
        start = nul + 1;
    }
    words.emplace_back(input.substr(start));
    checkRoundTrip(words);
    return 0;
}
