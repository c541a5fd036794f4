#include "core/promotion.h"

#include <cassert>
#include <cstddef>
#include <string>

#include "core/types.h"
#include "core/watchedstep.h"

namespace varnel {

namespace {

// The promotion step belongs to the drop that called it and reports under its name.
constexpr const char* DragDropName = "glbDragDrop";

// The chooser images in their order: queen, rook, bishop, knight.
constexpr const char* WhiteChoices[] = {"Q", "R", "B", "N"};
constexpr const char* BlackChoices[] = {"q", "r", "b", "n"};

bool isOneOf(const std::string& letter, const char* const (&choices)[4]) {
    for (const char* c : choices) {
        if (letter == c) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string promotionLetter(int k, std::int16_t sideToMove) {
    if (k < 0 || k > 3) {
        return {};
    }
    const auto index = static_cast<std::size_t>(k);
    return sideToMove != 0 ? WhiteChoices[index] : BlackChoices[index];
}

void promotePawn(GameCore& g, std::int16_t p) {
    assert(p >= 0 && p < SquareCount);
    const std::string pawn = g.Cells[HoldCell].Piece;
    assert(pawn == "P" || pawn == "p");
    const int half = pawn == "P" ? 0 : 1;
    auto& target = g.Cells.at(static_cast<std::size_t>(p));

    watchStep(g.view, DragDropName, [&] {
        if (g.ReplayMode == TrueValue) {
            // The stored text is taken as written, also one that is not a piece letter: a
            // replay rebuilds what the game file says.
            g.PromotionChoice =
                g.recorder != nullptr ? g.recorder->recordedPromotion(g.ReplayIndex, half) : "";
            return;
        }
        // The chooser shows the pieces of SideToMove after the turn has passed, which are the
        // mover's. Closed without a choice it counts as the queen, the choice nearly every
        // player makes, so the cell and the record always get one of the four letters.
        int k = g.view.choosePromotion(g.SideToMove != 0);
        if (k < 0 || k > 3) {
            k = 0;
        }
        g.PromotionChoice = promotionLetter(k, g.SideToMove);
    });
    watchStep(g.view, DragDropName, [&] { target.Piece = g.PromotionChoice; });
    watchStep(g.view, DragDropName, [&] {
        // Only the pawn's own colour has pictures here: any other text lands on the cell while
        // the square keeps the picture it had.
        if (isOneOf(g.PromotionChoice, half == 0 ? WhiteChoices : BlackChoices)) {
            g.view.showPiece(p, g.PromotionChoice);
        }
    });
    if (g.ReplayMode == TrueValue) {
        return;
    }
    watchStep(g.view, DragDropName, [&] {
        if (g.recorder != nullptr) {
            g.recorder->storePromotion(half, g.PromotionChoice);
        }
    });
}

}  // namespace varnel
