// The life of a move: the pick-up, the drop and the put-back after the drag time-out, and the
// same pick-up and drop re-applying a recorded half-move. The window owns the gesture, the drag
// timer and the pointer; these own what the board holds.
#pragma once

#include <optional>
#include <string_view>

#include "core/gameboard.h"

namespace varnel {

// Cell indices are those of the game record (0 to 63 the squares, 65 the SpareCell). One that
// names no such cell, the hand (64) included, is reported as "Cell index out of range: <i>"
// under the procedure's name and changes nothing.

// A press on cell i: picks its piece up when it belongs to the side to move (a piece on the
// SpareCell belongs to either side). A piece still in the hand goes back to its origin first,
// so at most one piece is ever held.
void glbMouseDown(GameBoard& board, int i);

// The drop of the piece in the hand on cell p. Nothing when no piece is held. A drop on its
// origin, or of a piece from the SpareCell, is no move: the piece lands, untested and
// unrecorded. Otherwise the move tests judge it: accepted, its side effects are carried out,
// the en-passant record kept, the move recorded, the turn passed and the game marked changed;
// refused, the piece goes back. A pawn that ends on the top or bottom row is promoted to the
// piece of kind `promotion` of the side promotionQuestion names (the queen when none is given:
// the choice nearly every player makes), chosen before the drop: the board asks nobody. Every
// drop withdraws the switch.
void glbDragDrop(GameBoard& board, int p, std::optional<PieceKind> promotion = std::nullopt);

// The same drop on a cell, saying what it did.
DropOutcome dropHeld(GameBoard& board, Cell target,
                     std::optional<PieceKind> promotion = std::nullopt);

// The question the drop of hold on target asks before it is played, when it promotes a pawn:
// the side whose queen, rook, bishop and knight the chooser shows. That is the mover's for a
// move, the side not to move for a pawn that lands on a last row without moving (dropped from
// the SpareCell, or on its own square); nothing when no pawn ends on the top or bottom row.
// position is the board's while the piece is held. Changes nothing.
std::optional<Side> promotionQuestion(const Position& position, const Hold& hold, Cell target);

// The drag time-out: the piece in the hand goes back to its origin. Nothing when the drop came
// first. The window also calls it for every hold it ends without a drop: a release off the
// board, Escape, a click elsewhere.
void DragTimeout(GameBoard& board);

// A press on cell would pick its piece up: it holds a piece of the side to move, or any piece
// on the SpareCell. Changes nothing.
bool canPickUp(const Position& position, Cell cell);

// The promotion texts of the record a half-move is replayed from, White's half and Black's.
struct RecordedPromotions {
    std::string_view white;
    std::string_view black;
};

// One recorded half-move re-applied by the same rules: the press on from, then the drop on to.
// Nothing is recorded, and a pawn that reaches the last row becomes the text of its own
// colour's half of the record (as written, also one that names no piece; a pawn taken from the
// SpareCell may be of either colour).
void replayHalfMove(GameBoard& board, int from, int to, const RecordedPromotions& promotions);
// The same for a record whose two halves hold the same promotion text.
inline void replayHalfMove(GameBoard& board, int from, int to, std::string_view promotion) {
    replayHalfMove(board, from, to, RecordedPromotions{promotion, promotion});
}

}  // namespace varnel
