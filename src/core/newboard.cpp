/*
 * Lays out the starting position as one board command, and begins a replay with that same command,
 * followed by a half turn when the recorded game is flipped.
 */
#include "core/newboard.h"

#include "core/orientation.h"

namespace varnel {

void GameBoard::setUp() {
    putBack();
    const auto squares = startingSquares();
    for (int i = 0; i < SquareCount; ++i) {
        place(Cell::square(i), squares[static_cast<std::size_t>(i)]);
    }
    m_position.turned = false;
    m_position.sideToMove = Side::White;
    m_dirty = false;
    m_pending.layout = true;
    setSwitchOffered(true);
}

void new_board(GameBoard& board) {
    board.command("new_board", [&] { board.setUp(); });
}

void startReplay(GameBoard& board, Orientation orientation) {
    board.forgetEnPassant();
    board.setOrientation(orientation);
    new_board(board);
    // The turn has to come last: setUp lays the squares unturned and would undo an earlier one.
    if (orientation.isFlipped()) {
        SwitchSides(board);
    }
}

}  // namespace varnel
