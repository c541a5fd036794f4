// The moves that chess refuses and the move rules would take, each after a game that leads to it,
// with what the player is told: one table for the record layer, the tool and the window.
#pragma once

#include <string>
#include <vector>

namespace varnel::testing {

struct ChessRefusalCase {
    const char* name;
    // The game before, as coordinate pairs from the start ("e2e4"), normal orientation; all of
    // them chess.
    std::vector<std::string> moves;
    // The move tried: squares ("e2"), or "65" for the spare cell.
    const char* from;
    const char* to;
    // What the player is told; empty when chess allows the move.
    const char* reason;
};

inline const std::vector<ChessRefusalCase>& chessRefusalCases() {
    static const std::vector<ChessRefusalCase> cases = {
        {"an ordinary move", {"e2e4"}, "e7", "e5", ""},
        {"a king into check",
         {"d2d4", "e7e5", "e1d2", "f8b4"},
         "d2",
         "c3",
         "Your king would be in check."},
        {"a king left in check",
         {"d2d4", "e7e5", "e1d2", "f8b4"},
         "a2",
         "a3",
         "Your king is in check, and this move does not end the check."},
        {"a pinned knight",
         {"e2e4", "b8c6", "d2d4", "d7d6", "f1b5"},
         "c6",
         "e5",
         "Your king would be in check: the knight on c6 is pinned."},
        {"castling through an attacked square",
         {"g2g3", "b7b6", "f1g2", "c8a6", "g1f3", "b8c6", "e2e4", "c6d4"},
         "e1",
         "g1",
         "You cannot castle through check: f1 is attacked."},
        {"castling out of check",
         {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6", "d2d4", "f8b4"},
         "e1",
         "g1",
         "You cannot castle out of check."},
        {"castling after the king has moved",
         {"e2e4", "e7e5", "e1e2", "e8e7", "e2e1", "e7e8", "g1f3", "g8f6", "f1c4", "f8c5"},
         "e1",
         "g1",
         "You can no longer castle on that side: the king or that rook has moved."},
        {"castling short", {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6"}, "e1", "g1", ""},
        {"en passant that uncovers a check",
         {"b2b3", "d7d5", "c1b2", "d5d4", "a2a3", "f7f5", "a3a4", "e8f7", "h2h3", "f7f6", "e2e4"},
         "d4",
         "e3",
         "Your king would be in check: taking en passant opens the way to it."},
        {"en passant", {"e2e4", "a7a6", "e4e5", "d7d5"}, "e5", "d6", ""},
        {"a pawn takes en passant from afar",
         {"e2e4", "a7a6", "e4e5", "d7d5"},
         "e5",
         "f6",
         "No pawn can be taken en passant there."},
        {"a move onto the spare square",
         {"e2e4"},
         "b8",
         "65",
         "A move onto the spare square is not chess."},
        {"a move after checkmate",
         {"e2e4", "e7e5", "f1c4", "b8c6", "d1h5", "g8f6", "h5f7"},
         "e8",
         "f7",
         "The game is over: it is checkmate."},
    };
    return cases;
}

}  // namespace varnel::testing
