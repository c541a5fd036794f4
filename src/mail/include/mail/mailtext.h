// The two plain-text renderings of the game that a mail body carries: the move list and a
// character picture of the position. Both build a new text and keep nothing between calls.
#pragma once

#include <string>
#include <vector>

#include "core/position.h"

namespace varnel {

// The line end of every mail text: carriage return, line feed.
inline constexpr const char* LineBreak = "\r\n";

// A blank line, the move-list lines as they stand (first to last, each ending with LineBreak)
// and a blank line: n lines give n + 2 line breaks, no lines give two.
std::string OutputMoveList(const std::vector<std::string>& lines);

// The 12-line picture of the 64 squares of position, always drawn from White's side (rank 8 on
// top, the a-file on the left), every line ending with LineBreak: the squares of a flipped game
// are drawn turned. Only the squares appear: neither the hand (whose origin shows empty) nor the
// SpareCell. Drawing changes nothing.
std::string OutputBoard(const Position& position);

}  // namespace varnel
