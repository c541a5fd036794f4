// Every window of the program is placed in the middle of the screen when it opens.
#pragma once

class QWidget;

namespace varnel {

// Moves window so that its outer frame is centred on its screen (the primary screen when it has
// none yet). The window keeps its size. There is deliberately no clamping: a window larger than
// the screen gets a negative left or top, as a centred window should.
void centerWindow(QWidget* window);

}  // namespace varnel
