/*
 * Collects one line in a fixed buffer, then judges its length, drops a carriage return and hands
 * out a single copy.
 */
#include "passwordinput.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace varnel::cli {

PasswordLine passwordFromStdin() {
    PasswordLine line;
    // Two bytes over the limit: 4096 characters and a carriage return fill 4097, and the loop
    // still has a turn to read the newline. A full buffer without a newline is therefore too long.
    std::array<char, MaxPasswordBytes + 2> buffer{};
    std::size_t size = 0;
    bool ended = false;
    bool any = false;
    while (size < buffer.size()) {
        char c = 0;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        any = true;
        if (c == '\n') {
            ended = true;
            break;
        }
        buffer[size++] = c;
        c = '\0';
    }
    if (!ended && size == buffer.size()) {
        line.tooLong = true;
    } else {
        if (size > 0 && buffer[size - 1] == '\r') {
            --size;
        }
        if (size > MaxPasswordBytes) {
            line.tooLong = true;
        } else if (any) {
            line.password.emplace(buffer.data(), size);
        }
    }
    ::explicit_bzero(buffer.data(), buffer.size());
    return line;
}

}  // namespace varnel::cli
