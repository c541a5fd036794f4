// The move list in SAN: each line of the history as the list shows it (" 12. Nf3, \tNc6"), its
// half-moves written as the history read as chess names them ("exd6", "gxh8=N", "O-O-O", "Qh5+",
// "Qxf7#"), in letters or figurines ("♘f3"). From the first
// half-move that left chess on, the record's own coordinate text stands ("e7-e8"), since no chess
// position names it. The texts are made once and kept: after a move or a take back a line costs
// what the move changed, however long the game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/chessposition.h"
#include "core/types.h"
#include "record/chessreading.h"
#include "record/movehistory.h"

namespace varnel {

// How the move list writes its half-moves (View > Notation).
enum class MoveNotation {
    Coordinates,  // the history's own texts: "e2-e4"
    San,          // "e4", "Nf3", "exd5", "O-O", "e8=Q+"
    FigurineSan,  // the same with the pieces drawn: "♘f3", "e8=♕+"
};

// The name varnel.ini keeps, and back: "coordinates", "san", "figurines".
std::string moveNotationName(MoveNotation notation);
MoveNotation moveNotationNamed(std::string_view name);

// A SAN text with its piece letters (K, Q, R, B, N, also after "=") as the white figurines.
std::string figurineSan(std::string_view san);

class SanMoveList {
  public:
    // Line n (1 to the history's last record) of the history, recorded in the orientation, read
    // by chess, which keeps its reading from one call to the next. Coordinates gives the
    // history's own line.
    std::string line(const MoveHistory& history, Orientation orientation, ChessReader& chess, int n,
                     MoveNotation notation);
    // Every line of the history, first to last.
    std::vector<std::string> lines(const MoveHistory& history, Orientation orientation,
                                   ChessReader& chess, MoveNotation notation);

  private:
    // The SAN of half-move `index` (0 is White's first) of the reading's chess moves.
    const std::string& sanOf(const ChessReading& reading, std::size_t index);
    // Forgets what the history changed since it was last looked at.
    void follow(const MoveHistory& history, const ChessReading& reading, Orientation orientation);

    static constexpr std::size_t CheckpointEvery = 64;
    std::vector<std::string> m_san;
    // The position before half-move k * CheckpointEvery, for every such k reached.
    std::vector<ChessPosition> m_checkpoints{ChessPosition::initial()};
    // The position after the half-moves of m_san.
    ChessPosition m_next = ChessPosition::initial();
    std::uint64_t m_revision = 0;
    Orientation m_orientation;
    bool m_followed = false;
};

}  // namespace varnel
