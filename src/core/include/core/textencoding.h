// Telling UTF-8 text from the older 8-bit Windows text, and converting the latter: the one rule
// of both for the game file, PGN, the settings and the mails.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace varnel {

// True when text is well-formed UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF). Plain ASCII is valid UTF-8.
bool isValidUtf8(std::string_view text);

// The length of the well-formed UTF-8 character at the start of `text` (1 for ASCII), or 0
// when it starts with no well-formed character (also for an empty text).
std::size_t utf8CharacterLength(std::string_view text);

// The UTF-8 form of text read as Windows-1252. The five bytes that code page leaves undefined
// become the control characters of the same number, as Windows itself converts them.
std::string windows1252ToUtf8(std::string_view text);

// text without a UTF-8 sequence cut short at its end (what is left when a long text is cut at
// a byte count).
std::string_view withoutCutSequence(std::string_view text);

// text as a message may show it: control characters (C0, DEL and C1) and, in text that is not
// UTF-8, every byte above ASCII written as "\x1A", so that no byte of outside input reaches a
// message box or a terminal as it was.
std::string printableText(std::string_view text);

}  // namespace varnel
