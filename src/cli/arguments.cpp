/*
 * Turns the words of a command line into positional arguments and options, and checks single
 * values such as cells, promotion letters and titles. Refusals are returned as text or as an empty
 * optional, so the subcommand decides how to report them.
 */
#include "arguments.h"

#include <algorithm>
#include <charconv>

#include "core/textencoding.h"
#include "core/types.h"

namespace varnel::cli {

namespace {

// The pointer leads into the caller's span and is good only as long as that is; null means the
// option is not known.
const KnownOption* findOption(std::span<const KnownOption> known, std::string_view name) {
    const auto it = std::find_if(known.begin(), known.end(),
                                 [name](const KnownOption& o) { return o.name == name; });
    return it == known.end() ? nullptr : &*it;
}

ParseResult refused(std::string error) {
    return {std::nullopt, std::move(error)};
}

}  // namespace

std::string ParsedArguments::value(std::string_view option, std::string fallback) const {
    const auto it = options.find(option);
    // An option given with an empty value returns that empty value, not the fallback.
    return it == options.end() ? fallback : it->second;
}

ParseResult parseArguments(const std::vector<std::string>& args, std::span<const KnownOption> known,
                           std::size_t positionalCount) {
    ParsedArguments parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        // An empty word and a lone "-" are too short to be options and count as positional.
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            parsed.positional.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        const KnownOption* option = findOption(known, word);
        if (option == nullptr) {
            return refused("unknown option " + word);
        }
        if (parsed.has(word)) {
            return refused("option " + word + " given twice");
        }
        std::string value;
        if (option->takesValue) {
            if (i + 1 >= args.size()) {
                return refused("option " + word + " needs a value");
            }
            // The next word is taken whatever it looks like: "--at --json" gives --at the value
            // "--json". Moving i on keeps that word from being read again as an option.
            value = args[++i];
        }
        parsed.options.emplace(word, std::move(value));
    }
    if (parsed.positional.size() != positionalCount) {
        return refused("expected " + std::to_string(positionalCount) + " argument" +
                       (positionalCount == 1 ? "" : "s") + ", got " +
                       std::to_string(parsed.positional.size()));
    }
    return {std::move(parsed), {}};
}

std::optional<Cell> parseCell(std::string_view text, Orientation orientation) {
    // Digits alone are read as an index, so "12" does not reach the square names, while "e2" does.
    // The empty text also goes on to cellOfSquareName.
    if (!text.empty() &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        int index = -1;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
        // Only digits get here, so what can still fail is a number too big for int.
        if (error != std::errc{} || end != text.data() + text.size()) {
            return std::nullopt;
        }
        return Cell::fromIndex(index);
    }
    return cellOfSquareName(text, orientation);
}

std::optional<PieceKind> parsePromotionPiece(std::string_view text) {
    if (text.size() != 1) {
        return std::nullopt;
    }
    switch (text[0]) {
        case 'Q':
        case 'q':
            return PieceKind::Queen;
        case 'R':
        case 'r':
            return PieceKind::Rook;
        case 'B':
        case 'b':
            return PieceKind::Bishop;
        case 'N':
        case 'n':
            return PieceKind::Knight;
        default:
            return std::nullopt;
    }
}

std::string titleProblem(std::string_view title) {
    if (title.find('"') != std::string_view::npos) {
        return "a title cannot hold a double quote";
    }
    // Without the cast, bytes of UTF-8 letters could be negative as char and would be taken for
    // control characters.
    if (std::any_of(title.begin(), title.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; })) {
        return "a title is one line of text without control characters";
    }
    if (!isValidUtf8(title)) {
        return "a title must be UTF-8 text";
    }
    return {};
}

}  // namespace varnel::cli
