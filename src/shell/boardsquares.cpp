#include "shell/boardsquares.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cassert>

#include "core/moveinput.h"
#include "core/squares.h"
#include "shell/pieceimage.h"
#include "shell/windowlayout.h"

namespace varnel {

// One square image: paints its letter and hands its mouse events to the board.
class SquareCell : public PieceImage {
  public:
    SquareCell(BoardSquares& board, int index, QWidget* parent)
        : PieceImage(parent), m_board(board), m_index(index) {}

  protected:
    void mousePressEvent(QMouseEvent* event) override { m_board.press(m_index, event); }
    void mouseMoveEvent(QMouseEvent* event) override { m_board.move(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { m_board.release(event); }

  private:
    BoardSquares& m_board;
    int m_index;
};

// The held piece under the pointer, painted above every other control of the window. It takes
// no mouse events, so the cells below keep receiving theirs.
class DragOverlay : public QWidget {
  public:
    explicit DragOverlay(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("dragPicture"));
        hide();
    }

    void setPicture(const std::string& letter, const QRect& where) {
        if (letter == m_letter && where == m_where) {
            return;
        }
        update(m_where);
        m_letter = letter;
        m_where = where;
        update(m_where);
    }
    const QRect& where() const { return m_where; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintPiece(painter, QRectF(m_where), m_letter);
    }

  private:
    std::string m_letter;
    QRect m_where;
};

BoardSquares::BoardSquares(QWidget* client, double dotsPerInch)
    : QObject(client), m_client(client) {
    assert(client != nullptr);
    for (int i = 0; i < CellCount; ++i) {
        auto* cell = new SquareCell(*this, i, client);
        cell->setObjectName(QStringLiteral("sq%1").arg(i));
        cell->setGeometry(layout::toPixels(layout::cellRect(i), dotsPerInch));
        // The piece in the hand is never visible on the board.
        cell->setVisible(i != HoldCell);
        m_cells[static_cast<std::size_t>(i)] = cell;
    }
    m_overlay = new DragOverlay(client);
    m_overlay->setGeometry(client->rect());

    m_dragTimer = new QTimer(this);
    m_dragTimer->setObjectName(QStringLiteral("DragTimer"));
    m_dragTimer->setSingleShot(true);
    m_dragTimer->setInterval(5000);
    connect(m_dragTimer, &QTimer::timeout, this, [this] {
        if (m_core != nullptr) {
            DragTimeout(*m_core);
        }
    });
}

PieceImage* BoardSquares::cell(int index) const {
    assert(isCellIndex(index));
    return m_cells[static_cast<std::size_t>(index)];
}

void BoardSquares::showPiece(int cell, const std::string& letter) {
    this->cell(cell)->setLetter(letter);
}

void BoardSquares::setDragIcon(int cell) {
    m_dragLetter = this->cell(cell)->letter();
}

void BoardSquares::beginDrag(int cell) {
    if (!m_pressActive) {
        // A pick-up that no press of ours started: the picture starts over its own square.
        const QRect square = this->cell(cell)->geometry();
        m_grabOffset = QPoint(square.width() / 2, square.height() / 2);
        m_pointer = square.center();
    }
    m_dragging = true;
    m_overlay->setGeometry(m_client->rect());
    m_overlay->raise();
    placeDragPicture();
    m_overlay->show();
}

void BoardSquares::endDrag(int) {
    // One gesture at a time: ending it from whichever cell is ending the gesture; a gesture that
    // has already ended stays ended.
    if (!m_dragging) {
        return;
    }
    m_dragging = false;
    m_overlay->hide();
}

void BoardSquares::setDragTimer(bool on) {
    if (on) {
        m_dragTimer->start();
    } else {
        m_dragTimer->stop();
    }
}

QRect BoardSquares::dragPictureRect() const {
    return m_overlay->where();
}

int BoardSquares::cellAt(QPoint pos) const {
    // Later cells lie above earlier ones where neighbours overlap, as the window stacks them.
    for (int i = CellCount - 1; i >= 0; --i) {
        const PieceImage* c = m_cells[static_cast<std::size_t>(i)];
        if (c->isVisible() && c->geometry().contains(pos)) {
            return i;
        }
    }
    return -1;
}

void BoardSquares::placeDragPicture() {
    const QSize size = cell(0)->size();
    m_overlay->setPicture(m_dragLetter, QRect(m_pointer - m_grabOffset, size));
}

void BoardSquares::press(int cell, QMouseEvent* event) {
    event->accept();
    // Further buttons pressed while one is held belong to the gesture already under way. A
    // press whose release never reached us (a message box took the mouse) no longer counts.
    const bool earlierButtonHeld = m_pressActive && event->button() != m_pressButton &&
                                   (event->buttons() & m_pressButton) != 0;
    if (earlierButtonHeld || m_core == nullptr) {
        return;
    }
    m_pressActive = true;
    m_pressCell = cell;
    m_pressButton = event->button();
    m_grabOffset = event->position().toPoint();
    m_pointer = m_client->mapFromGlobal(event->globalPosition().toPoint());
    glbMouseDown(*m_core, static_cast<std::int16_t>(cell));
}

void BoardSquares::move(QMouseEvent* event) {
    event->accept();
    m_pointer = m_client->mapFromGlobal(event->globalPosition().toPoint());
    if (m_dragging) {
        placeDragPicture();
    }
}

void BoardSquares::release(QMouseEvent* event) {
    event->accept();
    if (!m_pressActive || event->button() != m_pressButton || m_core == nullptr) {
        return;
    }
    m_pressActive = false;
    m_pointer = m_client->mapFromGlobal(event->globalPosition().toPoint());
    if (!m_dragging) {
        // The press picked nothing up (an empty square, the other side's piece), or the drag
        // timer has already put the piece back: the release drops nothing.
        glbMouseUp(*m_core, static_cast<std::int16_t>(m_pressCell));
        return;
    }
    const int target = cellAt(m_pointer);
    if (target < 0) {
        // Released off the grid: nothing is dropped, and the piece stays in the hand until the
        // drag timer puts it back.
        endDrag(m_pressCell);
        return;
    }
    // The drop ends the gesture before it is judged, so the picture under the pointer is gone
    // when the promotion chooser opens; the release's own end of the gesture then finds it over.
    endDrag(target);
    glbDragDrop(*m_core, static_cast<std::int16_t>(target));
    glbMouseUp(*m_core, static_cast<std::int16_t>(target));
}

}  // namespace varnel
