// The colours the board is painted in (View > Board Colours): the wooden board of the art, plain
// light and dark squares, or high contrast. High contrast takes its frame, labels and marks from
// the desktop's palette, and squares light and dark enough for the pieces' dark outlines to stand
// out by at least 3:1 on either; it is what the board shows on a desktop whose style or theme is
// a high-contrast one, until another is chosen. The choice is kept in varnel.ini (section "view",
// key "BoardColours": wood, plain or contrast).
#pragma once

#include <QColor>
#include <QPalette>

#include <optional>
#include <string>
#include <string_view>

namespace varnel {

enum class BoardColours { Wood, Plain, HighContrast };

struct BoardPaint {
    QColor frame;
    QColor light;
    QColor dark;
    // The marks: the last half-move's corners, the held piece's frame, the hints' dots and rings.
    QColor lastMove;
    QColor held;
    QColor hint;
    // The labels beside the board.
    QColor labels;
};

// What a scheme paints with. The wood's squares are the art's; its colours here are the plain
// board drawn should the art not load.
BoardPaint boardPaint(BoardColours colours, const QPalette& palette);

// The names varnel.ini keeps.
std::string boardColoursName(BoardColours colours);
std::optional<BoardColours> boardColoursNamed(std::string_view name);

// The desktop asks for high contrast: the widget style's name, or the GTK theme (GTK_THEME), is a
// high-contrast one ("HighContrast", "high-contrast", "HighContrastInverse", ...).
bool desktopHighContrast();

// The colours to show: the kept choice, else high contrast on a high-contrast desktop, else the
// wood.
BoardColours boardColoursToShow(std::string_view kept);

}  // namespace varnel
