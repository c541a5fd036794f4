// Moves a person typed into a mail by hand: "2. g1-f3, b8-c6", "2... b8-c6", "1. e4 e5 2. Nf3
// Nc6". Such a list may start at any move; what it means depends on the game it goes on, so it
// is read against that game's half-moves.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mail/mailmove.h"

namespace varnel {

struct TypedMoveList {
    // The line it starts on as it stands (quote marks taken off, cut to a length a message
    // shows), for a message about it.
    std::string line;
    // The half-move it starts with, counted from 0: 2 for "2.", 3 for "2...".
    std::size_t first = 0;
    // Its move words in order, numbers and commas taken off: "g1-f3", "Nf3", "O-O".
    std::vector<std::string> words;
    int quoteDepth = 0;
};

// Every typed move list of a decoded mail text: a line that starts with a move number ("2.",
// "2...", "2.Nf3") followed by a word that looks like a move, in coordinates ("g1-f3", "g1f3",
// "e7-e8=Q") or in SAN ("Nf3", "exd5", "O-O", "e8=Q+"). The list runs while the numbers follow
// one another, also onto the next lines of the same quote depth that go on with the next
// number; it ends before a word that is no move or a number out of turn. Commas, check and
// annotation signs and "e.p." are forgiven. Bounded: at most MaxTypedLists lists.
inline constexpr std::size_t MaxTypedLists = 64;
std::vector<TypedMoveList> findTypedMoveLists(std::string_view text);

struct TypedMovesReading {
    // The whole game the list makes of the game it goes on: that game's first half-moves up to
    // where the list starts, then the list's.
    std::optional<std::vector<MailMove>> moves;
    // Why it cannot be read against that game: starts beyond its end, a move that is not
    // legal or names no single move, a part that differs from the game's own half-moves.
    std::string problem;
};

// The list read against the game of the given half-moves (of the normal orientation). SAN is
// read as PGN is imported, on the chess position after the game's half-moves before the list
// (which must be chess then); coordinates need no position.
TypedMovesReading readTypedMoves(const TypedMoveList& list, const std::vector<MailMove>& game);

}  // namespace varnel
