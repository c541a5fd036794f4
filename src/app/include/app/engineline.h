// What a chess engine says of a position: a line of best play with its evaluation and the depth
// it was searched to, and the words a player reads for them. The evaluation is from the side to
// move's view, as engines give it; the plain text names the side that stands better.
#pragma once

#include <string>
#include <vector>

#include "core/chessposition.h"

namespace varnel {

struct EngineScore {
    enum class Kind { Centipawns, Mate };
    Kind kind = Kind::Centipawns;
    // Centipawns, or the moves to mate: above 0 the side to move mates, below 0 it is mated.
    int value = 0;

    bool operator==(const EngineScore&) const = default;
};

struct EngineLine {
    int rank = 1;  // 1 for the best line, 2 for the next best, ...
    int depth = 0;
    EngineScore score;
    std::vector<ChessMove> moves;  // legal one after the other from the position analysed
};

// The evaluation as a player reads it, from White's side: "+0.8 White is better", "0.0 about
// equal", "-2.4 Black is winning", "White mates in 2", "Black mates in 1".
std::string evaluationText(const EngineScore& score, Side sideToMove);

// The moves in SAN, one after the other from `position`.
std::vector<std::string> sanMoves(const ChessPosition& position,
                                  const std::vector<ChessMove>& moves);
// The moves in SAN with their move numbers, as a player writes a line: "4.Bb5 a6 5.Ba4" or,
// Black to move, "4...Nf6 5.c4".
std::string numberedLine(const ChessPosition& position, const std::vector<ChessMove>& moves);

}  // namespace varnel
