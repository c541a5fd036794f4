#include "core/orientation.h"

namespace varnel {

void GameBoard::turn() {
    // The origin of a piece in the hand is about to move to the other side: it goes home first.
    putBack();
    const auto turned = turnedSquares(m_position.squares);
    for (int i = 0; i < SquareCount; ++i) {
        place(Cell::square(i), turned[static_cast<std::size_t>(i)]);
    }
    // How the squares lie decides which way the board turns, not the recorded orientation: a
    // replay turns a freshly set-up board whose game is recorded as flipped.
    m_position.turned = !m_position.turned;
    m_position.orientation = m_position.turned ? Orientation::flipped() : Orientation::normal();
    m_dirty = true;
    m_pending.layout = true;
}

void SwitchSides(GameBoard& board) {
    board.command("SwitchSides", [&] { board.turn(); });
}

}  // namespace varnel
