/*
 * Converts the endings and identities of games to text and back. Both directions for an ending
 * walk the same table, so a name given out by one is understood by the other. Identities are
 * handled as fixed-width hexadecimal.
 */
#include "desk/deskgame.h"

#include <array>
#include <charconv>
#include <utility>

namespace varnel {

namespace {

constexpr std::array<std::pair<GameEnd, std::string_view>, 5> EndNames{{
    {GameEnd::None, ""},
    {GameEnd::Mate, "mate"},
    {GameEnd::Stalemate, "stalemate"},
    {GameEnd::Resignation, "resignation"},
    {GameEnd::Agreement, "agreement"},
}};

}  // namespace

std::string_view gameEndName(GameEnd end) {
    for (const auto& [value, name] : EndNames) {
        if (value == end) {
            return name;
        }
    }
    return "";
}

std::optional<GameEnd> gameEndNamed(std::string_view name) {
    for (const auto& [value, text] : EndNames) {
        if (text == name) {
            return value;
        }
    }
    return std::nullopt;
}

std::string gameIdText(std::uint64_t id) {
    std::array<char, 16> digits{};
    // Filled from the last digit backwards, four bits at a time, so that leading zeros stay: 0x2a
    // gives fourteen zeros and "2a".
    for (int k = 15; k >= 0; --k) {
        digits[static_cast<std::size_t>(k)] = "0123456789abcdef"[id & 0xf];
        id >>= 4;
    }
    return std::string(digits.data(), digits.size());
}

std::optional<std::uint64_t> gameIdOfText(std::string_view text) {
    if (text.size() != 16) {
        return std::nullopt;
    }
    std::uint64_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id, 16);
    // from_chars stops quietly at the first character that is no digit, so the end must be
    // compared too.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return id;
}

}  // namespace varnel
