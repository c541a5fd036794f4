// The window operations through which the game core shows the position. The shell's main
// window implements them; tests record them.
#pragma once

#include <string>

namespace varnel {

class BoardView {
  public:
    virtual ~BoardView() = default;

    // sq(cell) shows the picture of letter, or nothing for "".
    virtual void showPiece(int cell, const std::string& letter) = 0;
    // The drag icon of sq(cell) becomes the picture that sq(cell) shows.
    virtual void setDragIcon(int cell) = 0;
    // Start the drag gesture on sq(cell); returns at once.
    virtual void beginDrag(int cell) = 0;
    // End the gesture begun on sq(cell). Ending a gesture that has already ended does nothing.
    virtual void endDrag(int cell) = 0;
    // The one-shot 5000 ms drag timer; its expiry must call DragTimeout.
    virtual void setDragTimer(bool on) = 0;
    // Let the window handle pending events (repaints) and come back.
    virtual void yield() = 0;
    virtual void setBusyPointer(bool on) = 0;
    virtual void setSwitchVisible(bool shown) = 0;
    virtual std::string fileLabelText() const = 0;
    virtual void setFileLabelText(const std::string& text) = 0;
    // row 0 is the top screen row.
    virtual std::string rankLabelText(int row) const = 0;
    virtual void setRankLabelText(int row, const std::string& text) = 0;
    virtual void clearMoveList() = 0;
    // Show the promotion chooser modally with White's four pieces (whitePieces) or Black's and
    // return when it has closed: 0 queen, 1 rook, 2 bishop, 3 knight, -1 closed without a choice.
    virtual int choosePromotion(bool whitePieces) = 0;
    // The one error reporter: logs the failure and shows the warning (returns when closed).
    virtual void reportError(const std::string& description, const std::string& procedure) = 0;
};

}  // namespace varnel
