/*
 * Draws a chess piece as a widget that acts like a button. The painting is a free function that
 * works on any painter and rectangle; the widget hands it its own area and letter. A new letter
 * triggers a repaint, and a left press followed by a left release inside the widget emits the
 * click signal.
 */
#include "shell/pieceimage.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "core/types.h"
#include "shell/piecepictures.h"

namespace varnel {

void paintPiece(QPainter& painter, const QRectF& target, const std::string& letter) {
    if (!Piece::fromText(letter).isStandard() || target.isEmpty()) {
        return;
    }
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    const int side = static_cast<int>(std::min(target.width(), target.height()));
    const QPixmap picture = piecePixmap(letter, side, ratio);
    if (picture.isNull()) {
        return;
    }
    // The picture is square and centred: a 100 by 60 target gives side 60 and corner (20, 0).
    const QPointF corner(target.center().x() - side / 2.0, target.center().y() - side / 2.0);
    painter.drawPixmap(corner, picture);
}

PieceImage::PieceImage(QWidget* parent) : QWidget(parent) {}

void PieceImage::setLetter(const std::string& letter) {
    if (letter == m_letter) {
        return;
    }
    m_letter = letter;
    update();
}

void PieceImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintPiece(painter, QRectF(rect()), m_letter);
}

void PieceImage::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void PieceImage::mouseReleaseEvent(QMouseEvent* event) {
    const bool inside = rect().contains(event->position().toPoint());
    if (m_pressed && event->button() == Qt::LeftButton && inside) {
        // Reset before the signal, since a slot may close the window or run its own event loop.
        m_pressed = false;
        Q_EMIT clicked();
        return;
    }
    m_pressed = false;
}

}  // namespace varnel
