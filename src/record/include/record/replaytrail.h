// What a replay left behind for the take back: the board as it stood before each of the last
// half-moves the replay played, and what that depended on, so that taking back the last
// half-move can put back what a replay from the start would build, without one.
#pragma once

#include <cstdint>
#include <deque>

#include "core/gameboard.h"

namespace varnel {

struct ReplayTrail {
    // The board before the half-move of slot `slot` (2 x (record - 1) + half, half 0 White's),
    // with the count of halves left out for naming no cell up to there.
    struct Step {
        int slot = 0;
        BoardSnapshot board;
        int leftOut = 0;
    };
    // How many steps are kept: a take back uses one, a run of take backs one each.
    static constexpr std::size_t KeptSteps = 32;

    // The steps, by rising slot; valid for the history's records as they stood at `revision`.
    std::deque<Step> steps;
    std::uint64_t revision = 0;
    // What the replay started from: it sets the squares up anew but keeps the SpareCell and the
    // recorded orientation.
    Piece spare;
    Piece sparePicture;
    Orientation orientation;

    // How many take backs went on from the trail instead of replaying from the start.
    long long takenUp = 0;

    void clear() { steps.clear(); }
};

}  // namespace varnel
