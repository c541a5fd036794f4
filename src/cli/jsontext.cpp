/*
 * Builds the escaped string in one pass over the bytes, where each branch decides how many bytes
 * it consumes.
 */
#include "jsontext.h"

#include <algorithm>

#include "core/textencoding.h"

namespace varnel::cli {

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    std::size_t k = 0;
    while (k < text.size()) {
        const auto c = static_cast<unsigned char>(text[k]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            static constexpr char Hex[] = "0123456789abcdef";
            out += "\\u00";
            out += Hex[c >> 4];
            out += Hex[c & 0xf];
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // The lead byte announces the length, cut to what is left of the text. A text ending
            // in 0xe2 0x82 gets length 2, fails the check and advances by one byte, so it ends as
            // two U+FFFD.
            std::size_t length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
            length = std::min(length, text.size() - k);
            const std::string_view sequence = text.substr(k, length);
            if (length > 1 && isValidUtf8(sequence)) {
                out += sequence;
            } else {
                out += "\\ufffd";
                length = 1;
            }
            k += length;
            continue;
        }
        ++k;
    }
    return out + "\"";
}

}  // namespace varnel::cli
