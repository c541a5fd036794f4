// The seam through which the core hands accepted moves to the move history, which lives in the
// layer above. The record layer implements it.
#pragma once

#include <cstdint>
#include <string>

namespace varnel {

class MoveRecorder {
  public:
    virtual ~MoveRecorder() = default;

    // An accepted live move, called after its side effects on other cells (castling rook, pawn
    // taken en passant) and before the piece is placed and the turn passes.
    virtual void addmove(std::int16_t from, std::int16_t to) = 0;
    // The promotion step of a live move: the letter goes into Half(half) of the last record.
    virtual void storePromotion(int half, const std::string& letter) = 0;
    // The promotion step of a replay: the letter stored in Half(half) of record index.
    // Empty when there is no such record.
    virtual std::string recordedPromotion(int index, int half) const = 0;
};

}  // namespace varnel
