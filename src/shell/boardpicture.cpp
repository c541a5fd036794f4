#include "shell/boardpicture.h"

#include <QPainter>

#include "shell/piecepictures.h"

namespace varnel {

namespace {

// Should the art not load: a frame and plain light and dark squares, the top-left one light.
void paintPlainBoard(QPainter& painter, const QRectF& area) {
    painter.fillRect(area, QColor(120, 72, 36));
    const QRectF inner = area.adjusted(area.width() * 0.055, area.height() * 0.043,
                                       -area.width() * 0.05, -area.height() * 0.043);
    const qreal w = inner.width() / 8;
    const qreal h = inner.height() / 8;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            const bool light = (row + column) % 2 == 0;
            painter.fillRect(QRectF(inner.left() + column * w, inner.top() + row * h, w, h),
                             light ? QColor(238, 210, 160) : QColor(176, 122, 72));
        }
    }
}

}  // namespace

BoardPicture::BoardPicture(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Image1"));
}

void BoardPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Stretched to the board's place, as the squares above it expect.
    const QPixmap board =
        artPixmap(QStringLiteral("board"), size(), devicePixelRatioF(), Qt::IgnoreAspectRatio);
    if (board.isNull()) {
        painter.setRenderHint(QPainter::Antialiasing);
        paintPlainBoard(painter, QRectF(rect()));
        return;
    }
    painter.drawPixmap(0, 0, board);
}

}  // namespace varnel
