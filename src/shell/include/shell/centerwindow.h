// Every window of the program is placed in the middle of the screen when it opens, and kept
// inside the part of the screen that windows may use.
#pragma once

class QWidget;

namespace varnel {

// Moves window so that its outer frame is centred on its screen (the primary screen when it has
// none yet), then, where that would leave part of it outside the screen's available area (the
// screen less its panels), into that area; a window larger than the area gets the area's top
// left corner, so that its title bar, and with it the means to move and close it, is always on
// the screen. The window keeps its size.
void centerWindow(QWidget* window);

}  // namespace varnel
