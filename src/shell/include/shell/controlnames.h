// The names and descriptions assistive technology reads for the main window's controls: the
// tool buttons (which show only a picture), the switch arrow, the title and move boxes, the move
// list, the board and the status line. The status line's name is what it last announced (see
// MainWindow::showStatus); its role is the status bar's, so that a screen reader knows it as the
// place where the program tells what happened. A message the status bar shows for a while (why
// a typed move was refused) becomes the bar's name, and so is announced too. The move list is
// read line by line (shell/movelistaccessible).
#pragma once

class QWidget;

namespace varnel {

// Names the controls of window found by their object names.
void describeWindowControls(QWidget* window);

}  // namespace varnel
