// Text as a JSON string, for the subcommands that print JSON.
#pragma once

#include <string>
#include <string_view>

namespace varnel::cli {

// A JSON string: quotes, backslashes and control characters escaped; bytes that are not UTF-8
// (a file name or an engine's name may hold any) become U+FFFD, so that the output is always
// valid JSON.
std::string jsonString(std::string_view text);

}  // namespace varnel::cli
