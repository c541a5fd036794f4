// Small readings of the lines a mail server sends, shared by the sessions that follow libcurl's
// conversations (SMTP and IMAP).
#pragma once

#include <string>
#include <string_view>

namespace varnel {

// The line without the CR and LF at its end.
std::string_view withoutLineEnd(std::string_view line);
// The text with its ASCII letters in upper case: protocol words compare so.
std::string asciiUpper(std::string_view text);

}  // namespace varnel
