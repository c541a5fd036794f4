// The main window's layout in twips (1440 to the inch, 15 to a pixel at 96 dpi), as the board's
// drop geometry depends on it, and the conversion to the pixels of a screen.
#pragma once

#include <QRect>

namespace varnel::layout {

struct TwipsRect {
    int left;
    int top;
    int width;
    int height;
};

// The client area below the menu bar.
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
inline constexpr TwipsRect HoldCellRect{5280, 2400, SquareSize, SquareSize};
inline constexpr TwipsRect SpareCellRect{5280, 1620, SquareSize, SquareSize};
inline constexpr int RankLabelLeft = 600;
inline constexpr int FirstRankLabelTop = 1740;
inline constexpr int RankLabelSize = 255;
inline constexpr TwipsRect FileLabelRect{1200, 5760, 3975, 255};
inline constexpr TwipsRect SwitchButton{240, 3060, 375, 735};

// The rectangle of cell 0 to 65 (64 is the hidden HoldCell, 65 the SpareCell).
TwipsRect cellRect(int cell);
TwipsRect rankLabelRect(int row);
TwipsRect toolButtonRect(int index);

// Twips to pixels at dotsPerInch logical dots per inch.
int toPixels(int twips, double dotsPerInch);
QRect toPixels(const TwipsRect& r, double dotsPerInch);

}  // namespace varnel::layout
