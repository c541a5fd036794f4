// The password of a mail account as the tool takes it with --password-stdin.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace varnel::cli {

// No password is longer than this; a longer line is refused rather than read on without end.
inline constexpr std::size_t MaxPasswordBytes = 4096;

struct PasswordLine {
    // One line of standard input without its line end; none at the end of the input at once,
    // or for a line longer than MaxPasswordBytes.
    std::optional<std::string> password;
    bool tooLong = false;
};

// Reads the line byte by byte from the descriptor itself, so that no buffer of the C or C++
// library keeps a copy, and reads nothing after its line end; the bytes it used are wiped.
PasswordLine passwordFromStdin();

}  // namespace varnel::cli
