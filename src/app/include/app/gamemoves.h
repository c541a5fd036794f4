// The half-moves of a game as a mail names them: squares seen from White's side, whatever way
// the game's own board is turned.
#pragma once

#include <vector>

#include "core/types.h"
#include "mail/mailmove.h"
#include "record/game.h"

namespace varnel {

// The cell of the normal orientation for a cell index of a game in `orientation`: a square is
// turned half round when the game is flipped, the SpareCell stays. -1 for an index that names
// no cell. The same mapping takes a normal cell back into the game's orientation.
int normalCellOf(int index, Orientation orientation);
int gameCellOf(int normalCell, Orientation orientation);

// The half-moves the history holds, in the order they were played, each with the letter of the
// piece a promoting pawn became. Halves that name no cell (an empty Black half, a damaged
// record) are left out, as the replay leaves them out.
std::vector<MailMove> mailMovesOf(const Game& game);

}  // namespace varnel
