// The life of a move: pick-up, drop, release and the drag time-out. The same two procedures
// glbMouseDown and glbDragDrop re-apply recorded moves while ReplayMode is TrueValue.
#pragma once

#include <cstdint>

#include "core/gamecore.h"

namespace varnel {

// Every cell index handed in is checked first: one that names no square and is not the
// SpareCell (the hidden HoldCell 64 included) is reported as "Cell index out of range: <i>"
// under the procedure's name and changes nothing. Failing steps are reported under the
// procedure's name and the procedure goes on.

// A press on sq(i). Picks the piece up when there is one and it belongs to the side to move
// (a piece on the SpareCell belongs to either side). A piece already held goes back first.
// It yields twice while lifting: a drop arriving then is applied once the piece is in the
// hand; a second press, a time-out or a turn of the board arriving then is ignored.
void glbMouseDown(GameCore& g, std::int16_t i);
// The drop of the held piece on cell p: judges, records and places it, or puts it back.
// Does nothing when no piece is held.
void glbDragDrop(GameCore& g, std::int16_t p);
// The button released on sq(i): ends the drag gesture.
void glbMouseUp(GameCore& g, std::int16_t i);
// The 5000 ms drag timer ran out without a drop: the held piece goes back to its origin.
// Does nothing when the piece was dropped meanwhile.
void DragTimeout(GameCore& g);

// Puts a held piece back on its origin at once (as DragTimeout does); does nothing when no
// piece is held. Used before anything that would otherwise lose the piece in the hand.
// Failures of its steps are reported under "DragTimeout", or under procedure.
void putBackHeldPiece(GameCore& g);
void putBackHeldPiece(GameCore& g, const char* procedure);

// Ends any pick-up before the board is rebuilt: a held piece goes back to its origin, and a
// pick-up suspended in one of its yields is given up (its origin shows its piece again and the
// pick-up stops when it resumes). Failures are reported under procedure.
void abandonPickUp(GameCore& g, const char* procedure);

}  // namespace varnel
