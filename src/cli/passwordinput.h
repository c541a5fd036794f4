// The password of a mail account as the tool takes it with --password-stdin.
#pragma once

#include <optional>
#include <string>

namespace varnel::cli {

// One line of standard input without its line end; nullopt at once at the end of the input.
std::optional<std::string> passwordFromStdin();

}  // namespace varnel::cli
