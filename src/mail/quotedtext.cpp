/*
 * Splits mail text into lines and takes the quote marks off each, keeping how deep it was quoted.
 * quotedLines does the splitting and hands every line to withoutQuoteMarks; unquotedLines drops
 * the depths.
 */
#include "mail/quotedtext.h"

namespace varnel {

namespace {

QuotedLine withoutQuoteMarks(std::string_view line) {
    std::size_t i = 0;
    std::size_t afterMarks = 0;
    int depth = 0;
    // Blanks may stand between marks, and depth counts the marks alone: "> >  e4" gives depth 2
    // and, with the blanks after the last mark skipped below, "e4".
    while (i < line.size() && (line[i] == '>' || line[i] == ' ' || line[i] == '\t')) {
        ++i;
        if (line[i - 1] == '>') {
            afterMarks = i;
            ++depth;
        }
    }
    // Blanks that stand before the text of an unquoted line are the sender's, not a quote.
    if (afterMarks == 0) {
        return {line, 0};
    }
    while (afterMarks < line.size() && (line[afterMarks] == ' ' || line[afterMarks] == '\t')) {
        ++afterMarks;
    }
    return {line.substr(afterMarks), depth};
}

}  // namespace

std::vector<QuotedLine> quotedLines(std::string_view text) {
    std::vector<QuotedLine> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') {
            continue;
        }
        lines.push_back(withoutQuoteMarks(text.substr(start, i - start)));
        // CR LF ends one line, not two.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        }
        start = i + 1;
    }
    // Text that ends in a line end gets no empty last line.
    if (start < text.size()) {
        lines.push_back(withoutQuoteMarks(text.substr(start)));
    }
    return lines;
}

std::vector<std::string_view> unquotedLines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (const QuotedLine& line : quotedLines(text)) {
        lines.push_back(line.text);
    }
    return lines;
}

}  // namespace varnel
