#include "shell/artrender.h"

#include <QImageReader>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace varnel {

namespace {

// Where the art goes in a box of the given device pixels: all of it, or fitted in the middle.
QRect placement(QSize art, QSize box, Qt::AspectRatioMode mode) {
    if (mode == Qt::IgnoreAspectRatio || art.isEmpty()) {
        return QRect(QPoint(0, 0), box);
    }
    // Whole pixels, a part of one counting as one, so that the art reaches the box's edges.
    const QSizeF exact = QSizeF(art).scaled(QSizeF(box), mode);
    const QSize fitted(std::min(box.width(), static_cast<int>(std::ceil(exact.width() - 0.01))),
                       std::min(box.height(), static_cast<int>(std::ceil(exact.height() - 0.01))));
    return QRect(QPoint((box.width() - fitted.width()) / 2, (box.height() - fitted.height()) / 2),
                 fitted);
}

}  // namespace

QPixmap renderArt(const QString& svgPath, QSize pixels, Qt::AspectRatioMode mode) {
    if (pixels.isEmpty()) {
        return {};
    }
    QImageReader reader(svgPath, "svg");
    const QSize art = reader.size();
    if (!art.isValid()) {
        return {};
    }
    const QRect place = placement(art, pixels, mode);
    reader.setScaledSize(place.size());
    const QImage picture = reader.read();
    if (picture.isNull()) {
        return {};
    }
    QPixmap pixmap(pixels);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.drawImage(place.topLeft(), picture);
    }
    return pixmap;
}

}  // namespace varnel
