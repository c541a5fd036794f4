// Portable Game Notation out: a game as every chess program reads it. The seven tags, a blank
// line, the moves in SAN with their numbers on lines of at most 79 characters, and the result.
// A game that leaves chess is written up to its last chess move, followed by a comment that
// names the first half-move that is not chess and lists the rest as the record has them; so
// nothing is written that a chess program would reject, and nothing is left out unsaid.
#pragma once

#include <string>

#include "record/chessreading.h"

namespace varnel {

// The Seven Tag Roster, in its order. Texts are UTF-8; the writer escapes what needs it.
struct PgnTags {
    std::string event = "?";
    std::string site = "?";
    std::string date = "????.??.??";
    std::string round = "-";
    std::string white = "?";
    std::string black = "?";
};

// "1-0" or "0-1" when the chess part of the game ends in mate, "1/2-1/2" in stalemate, else
// "*".
std::string pgnResultOf(const ChessReading& reading);

// The game as PGN with LF line ends, ending in a blank line.
std::string pgnText(const PgnTags& tags, const ChessReading& reading);

// A tag value as PGN writes it between its double quotes: backslash and double quote escaped,
// control characters left out.
std::string pgnTagValue(const std::string& text);

}  // namespace varnel
