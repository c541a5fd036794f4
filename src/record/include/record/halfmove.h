// One move number of the history: White's and Black's half side by side. The texts are kept
// compactly (record/recordtext.h): a record of an ordinary game takes 72 bytes.
#pragma once

#include <array>
#include <cstdint>

#include "record/recordtext.h"

namespace varnel {

struct HalfMove {
    // The origin cell written where a half holds no move: Black's half of a record whose White
    // half is the last move, or a half taken back.
    static constexpr std::int16_t NoMove = -1;

    std::int16_t FromSquare = 0;  // origin cell; NoMove means this half holds no move
    std::int16_t ToSquare = 0;    // target cell
    RecordText MovedPiece;        // the letter as lifted ("P"/"p" for a promoting pawn)
    RecordText TakenPiece;        // the letter that stood on ToSquare, "" for an empty cell
    RecordText Promotion;         // the promoted letter, else "False" or what a take back left
    RecordText MoveText;          // coordinate notation, e.g. "e2-e4"

    // The half holds no move (whatever its other fields keep).
    bool isEmpty() const { return FromSquare == NoMove; }

    bool operator==(const HalfMove&) const = default;
};

struct MoveRecord {
    std::array<HalfMove, 2> Half;  // Half[0] White, Half[1] Black

    bool operator==(const MoveRecord&) const = default;
};

}  // namespace varnel
