#include "shell/windowlayout.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "core/types.h"

namespace varnel::layout {

namespace {

// What the window keeps beside and below the board at any scale, in twips: to its right the
// gap, the move list and the margin; above it the toolbar and the title; below it the margin.
constexpr int RightOfBoard = ClientWidth - MoveList.left;
constexpr int BelowBoard = ClientHeight - (BoardArea.top + BoardArea.height);
constexpr int BelowMoveList = ClientHeight - (MoveList.top + MoveList.height);

double twipsOf(int pixels, double dotsPerInch) {
    return pixels * 1440.0 / dotsPerInch;
}

// Edges are rounded, not sizes, so that neighbours that touch in twips touch in pixels.
QRect pixelEdges(double left, double top, double right, double bottom, double dotsPerInch) {
    const auto px = [dotsPerInch](double twips) {
        return static_cast<int>(std::lround(twips * dotsPerInch / 1440.0));
    };
    return QRect(QPoint(px(left), px(top)), QPoint(px(right) - 1, px(bottom) - 1));
}

}  // namespace

TwipsRect cellRect(int cell) {
    assert((cell >= 0 && cell < SquareCount) || cell == SpareIndex);
    if (cell == SpareIndex) {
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
    return pixelEdges(r.left, r.top, r.left + r.width, r.top + r.height, dotsPerInch);
}

double boardScale(QSize client, double dotsPerInch) {
    const double width = twipsOf(client.width(), dotsPerInch);
    const double height = twipsOf(client.height(), dotsPerInch);
    if (width < ClientWidth || height < ClientHeight) {
        return std::min(width / ClientWidth, height / ClientHeight);
    }
    const double byWidth = (width - RightOfBoard) / MoveList.left;
    const double byHeight = (height - BoardArea.top - BelowBoard) / BoardArea.height;
    return std::max(1.0, std::min(byWidth, byHeight));
}

double fittingScale(QSize room, double dotsPerInch) {
    const double byWidth = twipsOf(room.width(), dotsPerInch) / ClientWidth;
    const double byHeight = twipsOf(room.height(), dotsPerInch) / ClientHeight;
    return std::clamp(std::min(byWidth, byHeight), SmallestScale, 1.0);
}

QSize designSize(double scale, double dotsPerInch) {
    const double s = std::min(scale, 1.0);
    // Rounded down, so that the shrunk design never needs more than the room it was fitted to.
    const auto px = [dotsPerInch, s](int twips) {
        return static_cast<int>(std::floor(twips * s * dotsPerInch / 1440.0));
    };
    return s < 1.0 ? QSize(px(ClientWidth), px(ClientHeight))
                   : QSize(toPixels(ClientWidth, dotsPerInch), toPixels(ClientHeight, dotsPerInch));
}

QRect boardPixels(const TwipsRect& r, double scale, double dotsPerInch) {
    const double top = BoardArea.top;
    return pixelEdges(r.left * scale, top + (r.top - top) * scale, (r.left + r.width) * scale,
                      top + (r.top + r.height - top) * scale, dotsPerInch);
}

namespace {

// The whole design shrunk by s < 1 from the client's top-left corner.
ClientPlacement placeShrunk(double s, double dotsPerInch) {
    ClientPlacement p;
    p.scale = s;
    const auto scaled = [s, dotsPerInch](const TwipsRect& r) {
        return pixelEdges(r.left * s, r.top * s, (r.left + r.width) * s, (r.top + r.height) * s,
                          dotsPerInch);
    };
    p.toolbarStrip = scaled(ToolbarStrip);
    for (int i = 0; i < 4; ++i) {
        p.toolButtons[i] = scaled(toolButtonRect(i));
    }
    p.moveBoxLabel = scaled(MoveBoxLabel);
    p.moveBox = scaled(MoveBox);
    p.titleLabel = scaled(TitleLabel);
    p.titleBox = scaled(TitleBox);
    p.moveListLabel = scaled(MoveListLabel);
    p.moveList = scaled(MoveList);
    p.boardArea = scaled(BoardArea);
    p.switchButton = scaled(SwitchButton);
    return p;
}

}  // namespace

ClientPlacement placeClient(QSize client, double dotsPerInch) {
    const double s = boardScale(client, dotsPerInch);
    if (s < 1.0) {
        return placeShrunk(s, dotsPerInch);
    }
    ClientPlacement p;
    p.scale = s;
    const double width = std::max<double>(twipsOf(client.width(), dotsPerInch), ClientWidth);
    const double height = std::max<double>(twipsOf(client.height(), dotsPerInch), ClientHeight);
    const auto edges = [dotsPerInch](double l, double t, double r, double b) {
        return pixelEdges(l, t, r, b, dotsPerInch);
    };

    p.toolbarStrip = edges(0, 0, width, ToolbarStrip.height);
    for (int i = 0; i < 4; ++i) {
        p.toolButtons[i] = toPixels(toolButtonRect(i), dotsPerInch);
    }
    // The title box spans the board; the move list stands right of it and takes what is left.
    p.titleLabel =
        edges(TitleLabel.left * s, TitleLabel.top, TitleLabel.left * s + TitleLabel.width,
              TitleLabel.top + TitleLabel.height);
    p.titleBox = edges(TitleBox.left * s, TitleBox.top, (TitleBox.left + TitleBox.width) * s,
                       TitleBox.top + TitleBox.height);
    const double listLeft = MoveList.left * s;
    const double listRight = width - (ClientWidth - MoveList.left - MoveList.width);
    p.moveListLabel =
        edges(listLeft, MoveListLabel.top, listRight, MoveListLabel.top + MoveListLabel.height);
    p.moveList = edges(listLeft, MoveList.top, listRight, height - BelowMoveList);
    // The move box stands above the list, as wide as it; its label ends where the list begins.
    p.moveBox = edges(listLeft, MoveBox.top, listRight, MoveBox.top + MoveBox.height);
    const double labelRight = listLeft - (MoveList.left - MoveBoxLabel.left - MoveBoxLabel.width);
    p.moveBoxLabel = edges(labelRight - MoveBoxLabel.width, MoveBoxLabel.top, labelRight,
                           MoveBoxLabel.top + MoveBoxLabel.height);
    p.boardArea = boardPixels(BoardArea, s, dotsPerInch);
    p.switchButton = boardPixels(SwitchButton, s, dotsPerInch);
    return p;
}

}  // namespace varnel::layout
