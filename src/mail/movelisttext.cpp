/*
 * Finds numbered move lists such as "1. e2-e4, e7-e5" anywhere in the text of a mail. wordsOf cuts
 * the unquoted lines into words, and findMoveLists walks over them, with isNumber checking the
 * running number and moveOf reading each half-move. Line ends only separate words, so a list may
 * wrap at any blank. The words are views into the caller's text, while the returned moves hold
 * square indexes and do not depend on it.
 */
#include "mail/movelisttext.h"

#include <charconv>
#include <optional>
#include <string>

#include "core/types.h"
#include "mail/quotedtext.h"

namespace varnel {

namespace {

// The words of the text, quote marks taken off each line. A no-break space separates words
// as a blank does: a mail program may turn the move list's tab into some.
std::vector<std::string_view> wordsOf(std::string_view text) {
    std::vector<std::string_view> words;
    for (const std::string_view line : unquotedLines(text)) {
        std::size_t start = std::string_view::npos;
        for (std::size_t i = 0; i <= line.size(); ++i) {
            std::size_t gap = 0;
            // One step past the end counts as a gap, which closes a word that reaches the end of
            // the line.
            if (i == line.size()) {
                gap = 1;
            } else if (line[i] == ' ' || line[i] == '\t') {
                gap = 1;
            } else if (line[i] == '\xC2' && i + 1 < line.size() && line[i + 1] == '\xA0') {
                gap = 2;
            }
            if (gap == 0) {
                if (start == std::string_view::npos) {
                    start = i;
                }
                continue;
            }
            if (start != std::string_view::npos) {
                words.push_back(line.substr(start, i - start));
                start = std::string_view::npos;
            }
            // The loop adds one itself, so a two-byte no-break space needs one more here.
            i += gap - 1;
        }
    }
    return words;
}

// Capital file letters are turned down here, so "E2-E4" is no move.
std::optional<int> squareOf(std::string_view two) {
    if (two.size() != 2 || two[0] < 'a' || two[0] > 'h') {
        return std::nullopt;
    }
    const std::optional<Cell> cell = cellOfSquareName(two, Orientation::normal());
    if (!cell) {
        return std::nullopt;
    }
    return cell->index();
}

// Gives the capital letter, or 0 for a character that names no promotion piece.
char promotionLetter(char c) {
    switch (c) {
        case 'Q':
        case 'q':
            return 'Q';
        case 'R':
        case 'r':
            return 'R';
        case 'B':
        case 'b':
            return 'B';
        case 'N':
        case 'n':
            return 'N';
        default:
            return 0;
    }
}

// "e2-e4" with an optional promotion after it; White's half carries the comma of the line.
std::optional<MailMove> moveOf(std::string_view word, bool withComma) {
    if (withComma) {
        if (word.empty() || word.back() != ',') {
            return std::nullopt;
        }
        word.remove_suffix(1);
    }
    if (word.size() < 5 || word[2] != '-') {
        return std::nullopt;
    }
    const std::optional<int> from = squareOf(word.substr(0, 2));
    const std::optional<int> to = squareOf(word.substr(3, 2));
    if (!from || !to) {
        return std::nullopt;
    }
    MailMove move{*from, *to, 0};
    std::string_view rest = word.substr(5);
    if (rest.empty()) {
        return move;
    }
    // "e7-e8(Q)", "e7-e8=Q", "e7-e8/Q" and "e7-e8Q" all come down to the single letter Q.
    if (rest.size() == 3 && rest[0] == '(' && rest[2] == ')') {
        rest = rest.substr(1, 1);
    } else if (rest.size() == 2 && (rest[0] == '=' || rest[0] == '/')) {
        rest = rest.substr(1);
    }
    if (rest.size() != 1 || promotionLetter(rest[0]) == 0) {
        return std::nullopt;
    }
    move.promotion = promotionLetter(rest[0]);
    return move;
}

// The digits must reach right up to the dot: "12." matches 12, but "1a." matches nothing. A number
// too large for int is an error and no match.
bool isNumber(std::string_view word, int n) {
    if (word.size() < 2 || word.back() != '.') {
        return false;
    }
    int value = 0;
    const char* end = word.data() + word.size() - 1;
    const auto [stop, error] = std::from_chars(word.data(), end, value);
    return error == std::errc{} && stop == end && value == n;
}

}  // namespace

std::vector<std::vector<MailMove>> findMoveLists(std::string_view text) {
    const std::vector<std::string_view> words = wordsOf(text);
    std::vector<std::vector<MailMove>> lists;
    std::size_t i = 0;
    while (i < words.size()) {
        // A list opens only where "1." is followed by a White move with its comma.
        if (!isNumber(words[i], 1) || i + 1 >= words.size() || !moveOf(words[i + 1], true)) {
            ++i;
            continue;
        }
        std::vector<MailMove> list;
        int n = 1;
        while (i + 1 < words.size() && isNumber(words[i], n)) {
            const std::optional<MailMove> white = moveOf(words[i + 1], true);
            if (!white) {
                break;
            }
            list.push_back(*white);
            i += 2;
            const std::optional<MailMove> black =
                i < words.size() ? moveOf(words[i], false) : std::nullopt;
            // White's move may be the last of the list. The index stays on the word that did not
            // fit, so the outer loop can find a new "1." there.
            if (!black) {
                break;
            }
            list.push_back(*black);
            ++i;
            ++n;
        }
        lists.push_back(std::move(list));
    }
    return lists;
}

}  // namespace varnel
