// SHA-256 (FIPS 180-4) of a text, for the checksum of the game block: a few hundred bytes a mail,
// so a plain implementation serves, and no library needs loading for it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace varnel {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest sha256(std::string_view data);

// The digest in lower-case hexadecimal, 64 digits.
std::string sha256Hex(std::string_view data);

}  // namespace varnel
