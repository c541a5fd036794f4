#include "shell/boardpicture.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace varnel {

namespace {

const QString BoardArt = QStringLiteral(":/art/board.svg");

// Without the art bundled: a frame and plain light and dark squares, the top-left one light.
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

BoardPicture::BoardPicture(QWidget* parent) : QWidget(parent), m_renderer(new QSvgRenderer(this)) {
    setObjectName(QStringLiteral("Image1"));
    if (QFile::exists(BoardArt)) {
        m_renderer->load(BoardArt);
    }
}

void BoardPicture::paintEvent(QPaintEvent*) {
    // Drawn once per size and pixel density: every move repaints parts of the board.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (m_cache.size() != pixels || m_cache.devicePixelRatio() != ratio) {
        m_cache = QPixmap(pixels);
        m_cache.fill(Qt::transparent);
        QPainter p(&m_cache);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF area(QPointF(0, 0), QSizeF(pixels));
        if (m_renderer->isValid()) {
            m_renderer->setAspectRatioMode(Qt::IgnoreAspectRatio);
            m_renderer->render(&p, area);
        } else {
            paintPlainBoard(p, area);
        }
        p.end();
        m_cache.setDevicePixelRatio(ratio);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_cache);
}

}  // namespace varnel
