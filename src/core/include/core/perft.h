// Perft: the number of move sequences of a given length from a position, the standard check
// that a move generator finds every legal move and no other.
#pragma once

#include <cstdint>

#include "core/chessposition.h"

namespace varnel {

// Leaf nodes of the legal move tree depth half-moves deep (1 for depth 0).
std::uint64_t perft(const ChessPosition& position, int depth);

}  // namespace varnel
