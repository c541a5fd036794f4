// The main window's layout in twips (1440 to the inch, 15 to a pixel at 96 dpi), as its design
// gives it, and the conversion to the pixels of a screen. The window may grow beyond its design
// size: the board, with its labels, the SpareCell and the switch button, then grows by one scale
// in both directions, so that it stays square; the rest keeps its size and moves aside. On a
// screen too small for the design size (a high scale factor on a small screen) the window may
// be smaller than its design: then the whole design shrinks by one scale.
#pragma once

#include <QRect>
#include <QSize>

namespace varnel::layout {

struct TwipsRect {
    int left;
    int top;
    int width;
    int height;
};

// The client area below the menu bar at the design size: also the smallest it may be.
inline constexpr int ClientWidth = 8085;
inline constexpr int ClientHeight = 6135;

inline constexpr TwipsRect ToolbarStrip{0, 0, ClientWidth, 615};
inline constexpr int ToolButtonSize = 600;
inline constexpr TwipsRect TitleLabel{960, 720, 1335, 240};
inline constexpr TwipsRect TitleBox{960, 960, 4335, 285};
inline constexpr TwipsRect MoveListLabel{5880, 720, 2055, 240};
inline constexpr TwipsRect MoveList{5880, 960, 2055, 4935};
inline constexpr TwipsRect BoardPictureRect{960, 1440, 4320, 4215};
inline constexpr int SquareSize = 495;
inline constexpr int SquarePitch = 480;
inline constexpr int FirstSquareLeft = 1200;
inline constexpr int FirstSquareTop = 1620;
inline constexpr TwipsRect SpareCellRect{5280, 1620, SquareSize, SquareSize};
inline constexpr int RankLabelLeft = 600;
inline constexpr int FirstRankLabelTop = 1740;
inline constexpr int RankLabelSize = 255;
inline constexpr TwipsRect FileLabelRect{1200, 5760, 3975, 255};
inline constexpr TwipsRect SwitchButton{240, 3060, 375, 735};
// The move box in the toolbar strip, above the move list and as wide as it, with its label.
inline constexpr TwipsRect MoveBox{5880, 165, 2055, 285};
inline constexpr TwipsRect MoveBoxLabel{4680, 180, 1140, 255};
// The status line below the client: the window is this much taller than its client and menu
// bar, at any size.
inline constexpr int StatusLineHeight = 330;

// The part of the client the board widget covers: rank labels, board picture, SpareCell and
// file label.
inline constexpr TwipsRect BoardArea{
    RankLabelLeft, BoardPictureRect.top, SpareCellRect.left + SquareSize - RankLabelLeft,
    FileLabelRect.top + FileLabelRect.height - BoardPictureRect.top};

// The rectangle of a square (0 to 63) or of the SpareCell (65).
TwipsRect cellRect(int cell);
TwipsRect rankLabelRect(int row);
TwipsRect toolButtonRect(int index);

// Twips to pixels at dotsPerInch logical dots per inch.
int toPixels(int twips, double dotsPerInch);
QRect toPixels(const TwipsRect& r, double dotsPerInch);

// The scale of the board in a client of the given size in pixels: 1 at the design size, as
// large as the client lets the board grow in both directions when it is larger, and the scale
// of the whole design that fits it when it is smaller in either direction.
double boardScale(QSize client, double dotsPerInch);

// The smallest scale the design shrinks to, however small the screen.
inline constexpr double SmallestScale = 0.5;
// The scale at which the design fits into room (the pixels the screen leaves for the client):
// 1 when it fits at its design size, else smaller, down to SmallestScale.
double fittingScale(QSize room, double dotsPerInch);
// The design size shrunk to a scale of at most 1, in pixels.
QSize designSize(double scale, double dotsPerInch);

// Where the window's parts go in a client at a board scale, in client pixels.
struct ClientPlacement {
    double scale = 1.0;
    QRect toolbarStrip;
    QRect toolButtons[4];
    QRect moveBoxLabel;
    QRect moveBox;
    QRect titleLabel;
    QRect titleBox;
    QRect moveListLabel;
    QRect moveList;
    QRect boardArea;
    QRect switchButton;
};
ClientPlacement placeClient(QSize client, double dotsPerInch);

// A rectangle of the board's part of the design (inside BoardArea, or the switch button) at the
// board scale, in client pixels. The board grows from the left edge and from its own top, so
// at scale 1 every rectangle is where the design puts it.
QRect boardPixels(const TwipsRect& r, double scale, double dotsPerInch);

}  // namespace varnel::layout
