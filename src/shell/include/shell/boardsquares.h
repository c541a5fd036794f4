// The board's 66 cells sq0..sq65 with the drag of a piece built from press, move and release
// events: a press calls glbMouseDown, the held piece is painted under the pointer while the
// button is down, and the release over a cell calls glbDragDrop and glbMouseUp there. The
// cells hold no rules: they paint what the core shows and hand the core every gesture.
#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

#include <array>
#include <string>

#include "core/gamecore.h"
#include "core/types.h"

class QMouseEvent;
class QTimer;
class QWidget;

namespace varnel {

class PieceImage;
class DragOverlay;

class BoardSquares : public QObject {
    Q_OBJECT
  public:
    // Creates the cells (and the drag picture above them) as children of client, placed by the
    // window layout at dotsPerInch. The HoldCell's image is hidden.
    BoardSquares(QWidget* client, double dotsPerInch);

    // The game whose core the gestures reach. Until one is set, presses do nothing.
    void setCore(GameCore* core) { m_core = core; }

    void showPiece(int cell, const std::string& letter);
    void setDragIcon(int cell);
    void beginDrag(int cell);
    void endDrag(int cell);
    void setDragTimer(bool on);

    PieceImage* cell(int index) const;
    // The one-shot drag timer (objectName "DragTimer"), whose expiry calls DragTimeout.
    QTimer* dragTimer() const { return m_dragTimer; }
    // A drag gesture is under way: the held piece follows the pointer.
    bool dragging() const { return m_dragging; }
    // The letter the drag picture shows, and where it stands, in client coordinates.
    const std::string& dragLetter() const { return m_dragLetter; }
    QRect dragPictureRect() const;
    // The cell whose image lies under pos (client coordinates), the topmost where two overlap;
    // -1 off the grid and the SpareCell.
    int cellAt(QPoint pos) const;

  private:
    friend class SquareCell;
    void press(int cell, QMouseEvent* event);
    void move(QMouseEvent* event);
    void release(QMouseEvent* event);
    void placeDragPicture();

    QWidget* m_client;
    GameCore* m_core = nullptr;
    std::array<PieceImage*, CellCount> m_cells{};
    DragOverlay* m_overlay = nullptr;
    QTimer* m_dragTimer = nullptr;

    std::string m_dragLetter;
    bool m_dragging = false;
    // A mouse button went down on a cell and has not come up yet.
    bool m_pressActive = false;
    int m_pressCell = -1;
    Qt::MouseButton m_pressButton = Qt::NoButton;
    // Where in its cell the piece was grabbed, so that it does not jump under the pointer.
    QPoint m_grabOffset;
    QPoint m_pointer;  // client coordinates
};

}  // namespace varnel
