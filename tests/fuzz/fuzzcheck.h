// What every fuzz target shares: the entry point libFuzzer calls, the check that stops at the
// first broken property, and the way an input is cut into the fields of a target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// One input; returns 0. Defined once per target, called by libFuzzer or by the inputs runner.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace varnel::fuzzing {

// Stops the run at a broken property, so that libFuzzer keeps the input and a test fails.
inline void check(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "fuzz property broken: %s\n", property);
        std::abort();
    }
}

inline std::string_view bytesOf(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The input cut at its first count - 1 NUL bytes into count fields; the last field keeps the
// rest, NUL bytes included, and fields the input does not reach are empty.
inline std::vector<std::string> fields(std::string_view input, std::size_t count) {
    std::vector<std::string> out;
    out.reserve(count);
    while (out.size() + 1 < count) {
        const std::size_t nul = input.find('\0');
        if (nul == std::string_view::npos) {
            break;
        }
        out.emplace_back(input.substr(0, nul));
        input.remove_prefix(nul + 1);
    }
    out.emplace_back(input);
    out.resize(count);
    return out;
}

}  // namespace varnel::fuzzing
