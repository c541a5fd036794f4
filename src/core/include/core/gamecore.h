// The board model of the one open game and the state of a move in progress. The running
// program has exactly one; tests make their own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/boardview.h"
#include "core/moverecorder.h"
#include "core/types.h"

namespace varnel {

struct GameCore {
    explicit GameCore(BoardView& v) : view(v) {}
    GameCore(const GameCore&) = delete;
    GameCore& operator=(const GameCore&) = delete;

    varnel::Cells Cells{};

    std::int16_t SideToMove = 0;    // 0 White to move, 1 Black
    std::int16_t BoardFlipped = 0;  // 0 normal orientation, 1 flipped
    std::int16_t DragFrom = 0;      // origin cell of the held piece
    std::int16_t EnPassantSquare =
        0;                           // cell of the pawn that has just advanced two squares; 0 none
    std::int16_t EnPassantLive = 0;  // 1: that advance may be taken on the next move
    std::string PromotionChoice;     // the letter chosen last; "" before the first promotion
    std::int16_t ReplayMode = FalseValue;
    std::int16_t ReplayIndex = 0;
    std::int16_t GameDirty = FalseValue;
    std::int16_t FlippedForOutput = FalseValue;

    BoardView& view;
    // Filled by the record layer; without one, accepted moves are simply not recorded.
    MoveRecorder* recorder = nullptr;

    // A piece is in the hand: picked up and neither dropped nor put back yet. At most one piece
    // is ever held, and whichever of drop and time-out comes first ends the hold.
    bool holding = false;
    // glbMouseDown is between its copy into the HoldCell and its last step (it yields there).
    bool lifting = false;

    // The bookkeeping of a pick-up in progress; only the move input procedures use these.
    // A drop that arrived during the yields of a pick-up, applied once the pick-up is complete.
    std::optional<std::int16_t> deferredDrop;
    // The cell being lifted while lifting is true.
    std::int16_t liftFrom = 0;
    // Changes with every pick-up begun and every pick-up abandoned, so that a pick-up resuming
    // after a yield can tell that a set-up meanwhile rebuilt the board under it.
    std::uint32_t liftSerial = 0;
};

}  // namespace varnel
