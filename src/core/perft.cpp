/*
 * Counts the leaves of the legal move tree by recursion, playing each move on a copy so that
 * nothing needs undoing.
 */
#include "core/perft.h"

namespace varnel {

std::uint64_t perft(const ChessPosition& position, int depth) {
    if (depth <= 0) {
        // Depth 0 counts the position itself.
        return 1;
    }
    const ChessMoveList moves = position.legalMoves();
    // The last level is counted, not played.
    if (depth == 1) {
        return moves.size();
    }
    std::uint64_t nodes = 0;
    for (const ChessMove& move : moves) {
        ChessPosition after = position;
        after.play(move);
        nodes += perft(after, depth - 1);
    }
    return nodes;
}

}  // namespace varnel
