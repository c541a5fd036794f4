// The board as assistive technology sees it: a table of eight rows and eight columns, laid out as
// the board is drawn (View > Turn Board and a flipped game included), whose cells are the squares
// with the names a screen reader speaks ("e4, white knight", "d5, empty, last move"), and the
// SpareCell after them ("spare cell, empty"), the 65th child outside the rows. A cell's
// press action plays the keyboard's Space on it. The widget stays one painted widget; these are
// its accessible interfaces, made by the factory installBoardAccessibility puts in place.
#pragma once

#include <QString>

#include <array>

#include "core/types.h"

namespace varnel {

class BoardWidget;

// Puts the factory of the board's accessible interface in place, once a run.
void installBoardAccessibility();

// Tells assistive technology that the keyboard's square is now the cell drawn at place (row * 8
// + column as drawn, or BoardWidget::SparePlace), while the board has the focus.
void tellSquareFocused(BoardWidget& board, int place);

// Tells assistive technology of every square whose name changed since spoken was filled, and
// keeps the new names in spoken. Nothing while no assistive technology listens.
void tellSquareNames(BoardWidget& board, std::array<QString, SquareCount + 1>& spoken);

}  // namespace varnel
