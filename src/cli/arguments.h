// The words after the subcommand: positional arguments and options, and the values that the
// subcommands take (cells, promotion pieces, titles). Nothing here trusts its input.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/types.h"

namespace varnel::cli {

struct KnownOption {
    std::string_view name;  // with its dashes: "--title"
    bool takesValue = false;
};

struct ParsedArguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string, std::less<>> options;  // a flag maps to ""

    bool has(std::string_view option) const { return options.find(option) != options.end(); }
    // The option's value, or fallback when it was not given.
    std::string value(std::string_view option, std::string fallback = {}) const;
};

struct ParseResult {
    std::optional<ParsedArguments> arguments;  // empty when the words were refused
    std::string error;                         // why, as one line
};

// Splits args into exactly positionalCount positional words and the options in known. Options
// may stand anywhere; "--" ends them, so a later word starting with "-" is positional. Unknown
// options, an option given twice, a missing value and a wrong number of positional words are
// refused.
ParseResult parseArguments(const std::vector<std::string>& args, std::span<const KnownOption> known,
                           std::size_t positionalCount);

// A cell a press or a drop can reach, given as a cell index (0 to 63 the squares in screen
// order, 65 the SpareCell) or as a chess square ("e2") in the orientation. Index 64, the hand,
// is not a place a mouse can press or drop on, so it is refused with the rest.
std::optional<Cell> parseCell(std::string_view text, Orientation orientation);

// The piece a promotion letter names (Q, R, B or N, either case).
std::optional<PieceKind> parsePromotionPiece(std::string_view text);

// Why a text cannot be a game title, or empty when it can: the game file carries no double
// quote, the title box holds one line, and stored text is UTF-8.
std::string titleProblem(std::string_view title);

}  // namespace varnel::cli
