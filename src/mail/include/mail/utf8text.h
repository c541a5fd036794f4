// Small readers of UTF-8 text, for the texts that come from outside (server replies, typed
// addresses).
#pragma once

#include <cstddef>
#include <string_view>

namespace varnel {

// The length of the well-formed UTF-8 character at the start of `text` (1 for ASCII), or 0
// when it starts with no well-formed character (also for an empty text).
std::size_t utf8CharacterLength(std::string_view text);

// True when the whole text is well-formed UTF-8.
bool validUtf8(std::string_view text);

}  // namespace varnel
