// The desk as the list shows it: every row brought up to date with its file (only the files
// that changed since are read again), then sorted by urgency. The player's move first, the
// game waiting longest first; then the opponent's move, the longest silence first; finished
// games last, the latest first, and hidden with archived games unless all are asked for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desk/desk.h"
#include "desk/deskgame.h"

namespace varnel {

enum class Urgency : std::uint8_t { MyMove, TheirMove, Finished };

Urgency urgencyOf(const DeskGame& game);

// Whole days (of 24 hours) from the game's last mail, or its last change before any mail, to
// now; 0 for a moment in the future.
int daysSince(const DeskGame& game, std::int64_t now);

// a comes before b in the list. Games alike in urgency and time go by title, then by file.
bool listedBefore(const DeskGame& a, const DeskGame& b);

struct DeskRow {
    DeskGame game;
    // The file is gone or cannot be read as a game; the row shows what was last known.
    bool missing = false;
    std::string problem;  // why, when missing
};

// The file's stamp now; nothing when there is no such file.
std::optional<DeskFileStamp> fileStampOf(const std::string& path);

struct DeskRefresh {
    std::vector<DeskRow> rows;
    // Why the refreshed rows could not be written back (they are refreshed in rows all the
    // same); nothing when they were, or none changed.
    std::optional<DeskError> failure;
};

// The rows brought up to date: a row whose file's stamp differs from the stored one is made
// again from its file (readGameSummary), its moves counted as changed at the file's
// modification time, and all such rows are written back in one change.
DeskRefresh refreshedRows(Desk& desk, std::vector<DeskGame> games);

// The rows in the list's order; without all, the finished and archived ones left out.
std::vector<DeskRow> listedRows(std::vector<DeskRow> rows, bool all);

}  // namespace varnel
