#include "core/newboard.h"

#include <cstddef>
#include <string>

#include "core/moveinput.h"
#include "core/types.h"
#include "core/watchedstep.h"

namespace varnel {

namespace {

constexpr const char* Name = "new_board";

struct Placement {
    int cell;
    const char* letter;
};

// The officers in the order they are set up.
constexpr Placement Officers[] = {
    {56, "R"}, {63, "R"}, {0, "r"}, {7, "r"}, {58, "B"}, {61, "B"}, {2, "b"},  {5, "b"},
    {57, "N"}, {62, "N"}, {1, "n"}, {6, "n"}, {59, "Q"}, {3, "q"},  {60, "K"}, {4, "k"},
};

// Picture first, then letter: the window shows each square change as it happens.
void place(GameCore& g, int cell, const char* letter) {
    watchStep(g.view, Name, [&] { g.view.showPiece(cell, letter); });
    watchStep(g.view, Name, [&] { g.Cells[static_cast<std::size_t>(cell)].Piece = letter; });
}

}  // namespace

void new_board(GameCore& g) {
    // The squares are about to be rewritten: a piece in the hand, or half lifted, would
    // otherwise come back later onto the new position.
    abandonPickUp(g, Name);

    watchStep(g.view, Name, [&] { g.view.setBusyPointer(true); });
    watchStep(g.view, Name, [&] { g.view.setSwitchVisible(true); });
    for (int i = 48; i <= 55; ++i) {
        place(g, i, "P");
    }
    for (int i = 8; i <= 15; ++i) {
        place(g, i, "p");
    }
    for (const Placement& officer : Officers) {
        place(g, officer.cell, officer.letter);
    }
    for (int i = 16; i <= 47; ++i) {
        place(g, i, "");
    }
    watchStep(g.view, Name, [&] { g.view.clearMoveList(); });
    watchStep(g.view, Name, [&] { g.view.setFileLabelText(NormalFileLabel); });
    for (int r = 7; r >= 0; --r) {
        watchStep(g.view, Name, [&] { g.view.setRankLabelText(r, " " + std::to_string(8 - r)); });
    }
    int index = 0;
    for (int rowNumber = 1; rowNumber <= 8; ++rowNumber) {
        for (int columnNumber = 1; columnNumber <= 8; ++columnNumber) {
            g.Cells[static_cast<std::size_t>(index)].Code =
                static_cast<std::int16_t>(10 * columnNumber + rowNumber);
            ++index;
        }
    }
    g.GameDirty = FalseValue;
    g.SideToMove = 0;
    watchStep(g.view, Name, [&] { g.view.setBusyPointer(false); });
}

}  // namespace varnel
