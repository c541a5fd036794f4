// Where the board hands its accepted live moves: the move history, in the layer above.
#pragma once

#include "core/types.h"

namespace varnel {

struct RecordedMove {
    Cell from;
    Cell to;
    Piece moved;  // the piece as picked up: a promoting pawn is still the pawn
    Piece taken;  // what stood on `to`; nothing for an empty cell (and for en passant)
    Side mover;
    Orientation orientation;  // the game's, which the notation follows
};

class MoveRecorder {
  public:
    virtual ~MoveRecorder() = default;

    // An accepted live move, before its piece is placed and the turn passes. Failures are
    // reported by the recorder itself.
    virtual void addMove(const RecordedMove& move) = 0;
    // A live promotion: promoted goes into the half of `pawn`'s side of the last record.
    virtual void storePromotion(Side pawn, const Piece& promoted) = 0;
};

}  // namespace varnel
