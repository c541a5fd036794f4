/*
 * Trims and upper-cases server lines byte by byte, without the locale; the trimmed view points
 * into the caller's text, which must outlive it.
 */
#include "curl/sessiontext.h"

#include <algorithm>

namespace varnel {

std::string_view withoutLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    return line;
}

std::string asciiUpper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return out;
}

}  // namespace varnel
