// What the board tells its window. The shell's board widget implements it; tests record it. The
// window draws from the board (GameBoard) whenever it is told; it keeps nothing the board needs,
// and the board never asks it anything: a promotion is chosen before the drop is played.
#pragma once

#include <bitset>

#include "core/types.h"

namespace varnel {

// What changed during one command.
struct BoardChange {
    // Cells (by index) whose piece or picture changed.
    std::bitset<CellIndexCount> cells;
    // A piece was picked up, or the piece in the hand left it.
    bool hold = false;
    // The board was set up or turned: the labels beside it may read otherwise.
    bool layout = false;
    // The switch button was offered or withdrawn.
    bool switchOffered = false;

    bool any() const { return cells.any() || hold || layout || switchOffered; }
    void merge(const BoardChange& other) {
        cells |= other.cells;
        hold = hold || other.hold;
        layout = layout || other.layout;
        switchOffered = switchOffered || other.switchOffered;
    }
};

class BoardView {
  public:
    virtual ~BoardView() = default;

    // Called once at the end of every command that changed something, when the board is
    // consistent again; a replay of any length is one command.
    virtual void boardChanged(const BoardChange& change) = 0;
};

}  // namespace varnel
