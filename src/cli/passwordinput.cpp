/*
 * Tells an empty line, returned as an empty password, from ended input, and drops a trailing CR.
 */
#include "passwordinput.h"

#include <iostream>

namespace varnel::cli {

std::optional<std::string> passwordFromStdin() {
    std::string line;
    if (!std::getline(std::cin, line) && line.empty()) {
        return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

}  // namespace varnel::cli
