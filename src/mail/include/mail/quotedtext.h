// The lines of a received mail text as the sender wrote them: reply quoting taken off.
#pragma once

#include <string_view>
#include <vector>

namespace varnel {

// One line of a mail text without its quote marks, and how many ">" stood before it.
struct QuotedLine {
    std::string_view text;
    int depth = 0;
};

// The lines of text (ended by LF, CR LF or a lone CR; the last may lack an end), each without
// the quote marks a reply put before it: any run of ">" with or without blanks between and
// after them, and blanks before the first. The views point into text.
std::vector<QuotedLine> quotedLines(std::string_view text);

// The same lines without their depths.
std::vector<std::string_view> unquotedLines(std::string_view text);

}  // namespace varnel
