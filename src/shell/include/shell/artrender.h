// The drawing of one picture of the art, shared by the program and the tool that draws the
// pictures the program shows at start ahead of time, at build time (bakedart.h), so that both
// give the same pixels.
#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

namespace varnel {

// The SVG file `svgPath` drawn by Qt's SVG image plugin into a pixmap of `pixels` device
// pixels, transparent wherever the art draws nothing: with KeepAspectRatio
// the art fitted in the middle, with IgnoreAspectRatio stretched over all of it. A null
// pixmap when the file does not load or the size is empty. Needs the QGuiApplication.
QPixmap renderArt(const QString& svgPath, QSize pixels, Qt::AspectRatioMode mode);

}  // namespace varnel
