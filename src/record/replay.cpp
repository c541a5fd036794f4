#include "record/replay.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "core/moveinput.h"
#include "core/newboard.h"
#include "core/orientation.h"
#include "core/squares.h"
#include "core/types.h"

namespace varnel {

namespace {

// Runs one step of the replay; a failure inside it is reported and the replay goes on.
template <typename Step>
void watched(GameCore& core, Step step) {
    try {
        step();
    } catch (const std::exception& e) {
        core.view.reportError(e.what(), "ReplayGame");
    }
}

// Plays one recorded half. Returns false, playing nothing, for a half that names a cell no
// piece can be pressed on or dropped on: the core would refuse it and report each one, and a
// damaged or hostile file of 32767 records must not bury the player under a warning per half.
bool replayHalf(Game& game, int n, int half) {
    const auto& records = game.history.records();
    if (n >= static_cast<int>(records.size())) {
        return true;
    }
    const HalfMove& h = records[static_cast<std::size_t>(n)].Half[static_cast<std::size_t>(half)];
    const std::int16_t from = h.FromSquare;
    const std::int16_t to = h.ToSquare;
    if (!isPlayCell(from) || !isPlayCell(to)) {
        return false;
    }
    watched(game.core, [&] { glbMouseDown(game.core, from); });
    watched(game.core, [&] { glbDragDrop(game.core, to); });
    return true;
}

bool blackHasMoved(const Game& game, int n) {
    const auto& records = game.history.records();
    return n < static_cast<int>(records.size()) &&
           records[static_cast<std::size_t>(n)].Half[1].FromSquare != -1;
}

}  // namespace

void ReplayGame(Game& game) {
    GameCore& core = game.core;
    core.ReplayMode = TrueValue;
    watched(core, [&] { new_board(core); });
    if (core.BoardFlipped == 1) {
        // The recorded cells are screen cells of the flipped board: turn it before any move.
        watched(core, [&] { SwitchSides(core); });
    }

    // The core yields while it lifts a piece, and the window may run a command then; so the
    // history is looked up afresh for every half instead of being held across the calls.
    int leftOut = 0;
    for (int n = 1; n <= game.history.lastIndex(); ++n) {
        core.ReplayIndex = static_cast<std::int16_t>(n);
        // A half the rules refuse (or whose cells do not exist) leaves its piece where it was;
        // the replay carries on with the next half, so a damaged file still opens.
        leftOut += replayHalf(game, n, 0) ? 0 : 1;
        if (core.SideToMove == 1 && !blackHasMoved(game, n)) {
            break;
        }
        leftOut += replayHalf(game, n, 1) ? 0 : 1;
    }
    if (leftOut > 0) {
        core.view.reportError(
            "Recorded half-moves naming a cell outside the board were left out: " +
                std::to_string(leftOut),
            "ReplayGame");
    }
    // A game with moves can no longer be turned, even when none of its recorded moves could be
    // picked up (and so no drop hid the button).
    if (game.history.lastIndex() >= 1) {
        core.view.setSwitchVisible(false);
    }

    watched(core, [&] { game.history.DrawMoveList(); });
    core.ReplayMode = FalseValue;
}

void TakeBack(Game& game) {
    auto& records = game.history.records();
    if (game.core.SideToMove == 1) {
        // White made the last half-move: its record holds nothing else.
        if (records.size() > 1) {
            records.pop_back();
        }
    } else {
        // Black's half is only blanked; its other fields stay, Promotion included.
        HalfMove& black = records.back().Half[1];
        black.FromSquare = -1;
        black.MoveText.clear();
    }
    ReplayGame(game);
}

}  // namespace varnel
