#include "core/orientation.h"

#include <cctype>
#include <cstddef>
#include <string>

#include "core/moveinput.h"
#include "core/types.h"
#include "core/watchedstep.h"

namespace varnel {

namespace {

constexpr const char* Name = "SwitchSides";

// The numeric value of a label text: leading blanks skipped, then the digits up to the first
// character that is no digit. A text without digits is 0.
int labelNumber(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    int value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0 &&
           value < 100000) {
        value = 10 * value + (text[i] - '0');
        ++i;
    }
    return value;
}

}  // namespace

void SwitchSides(GameCore& g) {
    // The turn swaps through the HoldCell. A pick-up suspended in a yield has its piece there
    // and its origin not yet emptied; a turn now would scatter both, so it waits for the user.
    if (g.lifting) {
        return;
    }
    // A piece in the hand goes home first: its origin is about to move to the other side.
    putBackHeldPiece(g, Name);

    watchStep(g.view, Name, [&] { g.view.setBusyPointer(true); });
    auto& hold = g.Cells[HoldCell];
    for (int j = 0; j <= 31; ++j) {
        const int k = 63 - j;
        auto& top = g.Cells[static_cast<std::size_t>(j)];
        auto& bottom = g.Cells[static_cast<std::size_t>(k)];
        watchStep(g.view, Name, [&] { g.view.showPiece(HoldCell, bottom.Piece); });
        watchStep(g.view, Name, [&] { hold.Piece = bottom.Piece; });
        watchStep(g.view, Name, [&] { g.view.showPiece(k, top.Piece); });
        watchStep(g.view, Name, [&] { bottom.Piece = top.Piece; });
        watchStep(g.view, Name, [&] { g.view.showPiece(j, hold.Piece); });
        watchStep(g.view, Name, [&] { top.Piece = hold.Piece; });
    }
    // The file label alone tells the orientation.
    bool wasNormal = false;
    watchStep(g.view, Name, [&] { wasNormal = g.view.fileLabelText() == NormalFileLabel; });
    watchStep(g.view, Name,
              [&] { g.view.setFileLabelText(wasNormal ? FlippedFileLabel : NormalFileLabel); });
    watchStep(g.view, Name, [&] { g.BoardFlipped = wasNormal ? 1 : 0; });
    // The bottom rank label alone tells which way the ranks run.
    bool bottomIsOne = false;
    watchStep(g.view, Name, [&] { bottomIsOne = labelNumber(g.view.rankLabelText(7)) == 1; });
    for (int n = 1; n <= 8; ++n) {
        const int row = 8 - n;
        const int rank = bottomIsOne ? 9 - n : n;
        watchStep(g.view, Name, [&] { g.view.setRankLabelText(row, " " + std::to_string(rank)); });
    }
    watchStep(g.view, Name, [&] { g.GameDirty = TrueValue; });
    watchStep(g.view, Name, [&] { g.view.setBusyPointer(false); });
}

}  // namespace varnel
