/*
 * Splits a line into words by the quoting rules of a POSIX shell, and quotes a single word so that
 * the splitter gives it back unchanged. Nothing is expanded: outside quotes a dollar sign, a star
 * or a pipe is an ordinary character. The splitter walks the text once, and a word ends at
 * unquoted white space only, so quoted and bare pieces that touch form one word.
 */
#include "app/commandwords.h"

#include <algorithm>
#include <string_view>

namespace varnel {

namespace {

// Characters that stand for themselves in a shell word wherever they stand.
bool plainWordCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::string_view("_/.+,:@%=-").find(c) != std::string_view::npos;
}

}  // namespace

std::optional<std::vector<std::string>> splitCommandWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    // A word exists once anything of it was seen, so that '' and "" give an empty argument.
    bool inWord = false;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) {
                words.push_back(std::move(word));
                // A moved-from string has no specified content, so it is emptied before the next
                // word is built in it.
                word.clear();
                inWord = false;
            }
            ++i;
        } else if (c == '\\') {
            if (i + 1 >= n) {
                return std::nullopt;
            }
            // A backslash before a line break joins the lines: both characters vanish and no word
            // is begun or ended.
            if (text[i + 1] != '\n') {
                word += text[i + 1];
                inWord = true;
            }
            i += 2;
        } else if (c == '\'') {
            const auto close = text.find('\'', i + 1);
            if (close == std::string::npos) {
                return std::nullopt;
            }
            word.append(text, i + 1, close - i - 1);
            inWord = true;
            i = close + 1;
        } else if (c == '"') {
            inWord = true;
            ++i;
            bool closed = false;
            while (i < n) {
                const char d = text[i];
                if (d == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                if (d == '\\' && i + 1 < n) {
                    const char e = text[i + 1];
                    // Between double quotes a backslash escapes only these four and a line break;
                    // before another character it stays, so "a\n" gives a, backslash, n.
                    if (e == '$' || e == '`' || e == '"' || e == '\\') {
                        word += e;
                        i += 2;
                        continue;
                    }
                    if (e == '\n') {
                        i += 2;
                        continue;
                    }
                }
                word += d;
                ++i;
            }
            if (!closed) {
                return std::nullopt;
            }
        } else {
            word += c;
            inWord = true;
            ++i;
        }
    }
    if (inWord) {
        words.push_back(std::move(word));
    }
    return words;
}

std::string quoteCommandWord(const std::string& word) {
    // An empty word must be quoted, or it would vanish when split.
    if (!word.empty() && std::all_of(word.begin(), word.end(), plainWordCharacter)) {
        return word;
    }
    std::string quoted = "'";
    for (const char c : word) {
        if (c == '\'') {
            // Closes the quotes, adds an escaped quote and opens them again: it's becomes
            // 'it'\''s'.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    quoted += '\'';
    return quoted;
}

}  // namespace varnel
