// The board of the main window, painted by one widget from the game's board: the board picture,
// the pieces of the 64 squares and the SpareCell, the rank and file labels, and the piece in the
// hand under the pointer. It turns presses, moves and releases into the game's pick-up and drop,
// and owns the gesture and the 5000 ms drag timer; the board owns everything else.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include "core/boardview.h"
#include "core/gameboard.h"

class QMouseEvent;
class QTimer;

namespace varnel {

class DragPicture;

// The label texts beside the board, as the board lies (turned or not): " 8" at the top row down
// to " 1", and "   A      B ...      H" under the board; reversed when turned.
QString rankLabelText(int row, bool turned);
QString fileLabelText(bool turned);

class BoardWidget : public QWidget, public BoardView {
    Q_OBJECT
  public:
    // Shows board, which must outlive the widget. The drag picture is painted on parent, above
    // its other children.
    BoardWidget(GameBoard& board, QWidget* parent);
    ~BoardWidget() override;

    // The widget's geometry in its parent at the board scale (1 at the design size).
    void place(const QRect& area, double scale, double dotsPerInch);
    double scale() const { return m_scale; }

    // BoardView
    void boardChanged(const BoardChange& change) override;
    int choosePromotion(Side pieces) override;

    // Where a cell (a square 0 to 63, or 65) is drawn, in the widget's coordinates.
    QRect cellRect(int cell) const;
    // The cell drawn under pos, the later one where two overlap; -1 for none.
    int cellAt(QPoint pos) const;
    QRect rankLabelRect(int row) const;
    QRect fileLabelRect() const;
    QRect boardPictureRect() const;
    QString rankLabelText(int row) const;
    QString fileLabelText() const;

    // The one-shot drag timer (objectName "DragTimer"), whose expiry calls DragTimeout.
    QTimer* dragTimer() const { return m_dragTimer; }
    // A drag gesture is under way: the held piece follows the pointer.
    bool dragging() const { return m_dragging; }
    // The promotion chooser is open: the move it belongs to is half done.
    bool askingPromotion() const { return m_askingPromotion; }
    // Where the piece under the pointer is drawn, in the parent's coordinates.
    QRect dragPictureRect() const;

  Q_SIGNALS:
    // The board offered or withdrew the turn of the board.
    void switchOfferChanged(bool offered);
    // The board told the widget what changed (at the end of a command, or before a question).
    void boardShown();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QRect designRect(int left, int top, int width, int height) const;
    void endGesture();
    void placeDragPicture();
    // The button went up on the cell it went down on, or anywhere: the gesture ends there.
    void glbMouseUp(int cell);

    GameBoard& m_board;
    double m_dpi = 96.0;
    double m_scale = 1.0;
    DragPicture* m_dragPicture = nullptr;
    QTimer* m_dragTimer = nullptr;

    bool m_dragging = false;
    bool m_askingPromotion = false;
    // A mouse button went down on a cell and has not come up yet.
    bool m_pressActive = false;
    int m_pressCell = -1;
    Qt::MouseButton m_pressButton = Qt::NoButton;
    // Where in its cell the piece was grabbed, so that it does not jump under the pointer.
    QPoint m_grabOffset;
    QPoint m_pointer;  // the widget's coordinates
};

}  // namespace varnel
