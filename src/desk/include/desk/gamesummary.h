// What the desk's list shows of a game, read from its moves alone: no window, no board view.
// The moves are read as chess once (record/chessreading), so a summary costs one reading of
// that game and a row is refreshed from the one game that changed, never from all of them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/chessposition.h"
#include "core/types.h"
#include "record/halfmove.h"

namespace varnel {

struct GameSummary {
    std::string title;
    std::string opponentAddress;  // the game's recipient
    Side colour = Side::White;    // the player's: the side at the bottom of the board
    int halfMoves = 0;
    int moveNumber = 1;    // as DeskGame has it
    std::string lastMove;  // SAN; the record's own text ("e1-spare") once the game left chess
    Side toMove = Side::White;
    // Mate or stalemate on the board; Ongoing for a game that left chess, whose end the move
    // rules do not know.
    ChessOutcome outcome = ChessOutcome::Ongoing;
};

// The summary of records 1 to N recorded in the orientation.
GameSummary summarizeGame(const std::vector<MoveRecord>& records, Orientation orientation,
                          std::string title, std::string opponentAddress);

struct GameSummaryReading {
    std::optional<GameSummary> summary;
    std::string problem;  // why there is none: the file cannot be read or is no game file
};

// Reads the game file at path and summarises it; the file is not changed.
GameSummaryReading readGameSummary(const std::string& path);

}  // namespace varnel
