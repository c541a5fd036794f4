#include "shell/windowlayout.h"

#include <cassert>
#include <cmath>

#include "core/types.h"

namespace varnel::layout {

TwipsRect cellRect(int cell) {
    assert(cell >= 0 && cell < CellCount);
    if (cell == HoldCell) {
        return HoldCellRect;
    }
    if (cell == SpareCell) {
        return SpareCellRect;
    }
    const int row = cell / 8;
    const int column = cell % 8;
    return {FirstSquareLeft + column * SquarePitch, FirstSquareTop + row * SquarePitch, SquareSize,
            SquareSize};
}

TwipsRect rankLabelRect(int row) {
    assert(row >= 0 && row < 8);
    return {RankLabelLeft, FirstRankLabelTop + row * SquarePitch, RankLabelSize, RankLabelSize};
}

TwipsRect toolButtonRect(int index) {
    assert(index >= 0 && index < 4);
    return {index * ToolButtonSize, 0, ToolButtonSize, ToolButtonSize};
}

int toPixels(int twips, double dotsPerInch) {
    return static_cast<int>(std::lround(twips * dotsPerInch / 1440.0));
}

QRect toPixels(const TwipsRect& r, double dotsPerInch) {
    // Edges are rounded, not sizes, so that neighbours that touch in twips touch in pixels.
    const int left = toPixels(r.left, dotsPerInch);
    const int top = toPixels(r.top, dotsPerInch);
    const int right = toPixels(r.left + r.width, dotsPerInch);
    const int bottom = toPixels(r.top + r.height, dotsPerInch);
    return QRect(left, top, right - left, bottom - top);
}

}  // namespace varnel::layout
