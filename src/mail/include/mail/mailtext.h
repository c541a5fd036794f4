// The two plain-text renderings of the game that a mail body carries: the move list and a
// character picture of the position. Both build a new text and keep nothing between calls.
#pragma once

#include <string>
#include <vector>

#include "core/boardview.h"
#include "core/gamecore.h"

namespace varnel {

// The line end of every mail text: carriage return, line feed.
inline constexpr const char* LineBreak = "\r\n";

// A blank line, the move-list lines as they stand (first to last, each ending with LineBreak)
// and a blank line: n lines give n + 2 line breaks, no lines give two. A failing step is
// reported to reporter (when given) under "OutputMoveList" and its piece left out.
std::string OutputMoveList(const std::vector<std::string>& lines, BoardView* reporter = nullptr);

// The 12-line picture of cells 0 to 63, always drawn from White's side (rank 8 on top, the
// a-file on the left), every line ending with LineBreak. On a flipped board it turns the board
// with SwitchSides, draws, and turns it back, so the position and orientation are as before but
// the game is marked changed; FlippedForOutput tells within the call whether it turned.
// A failing step is reported through g.view under "OutputBoard" and its piece left out; the
// turn back is made whatever failed before it.
std::string OutputBoard(GameCore& g);

}  // namespace varnel
