/*
 * Puts one page image on paper or into a PDF. Both routes set up a QPrinter and hand it to the
 * same drawing function, which keeps the page's on-screen physical size unless that overflows the
 * printable area. Failure to start or finish painting comes back as false.
 */
#include "shell/pageprinting.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <optional>

namespace varnel {

namespace {

constexpr double MetresPerInch = 0.0254;

}  // namespace

bool printPage(QPrinter& printer, const QImage& page) {
    if (page.isNull()) {
        return false;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        return false;
    }
    // The painter's origin is the corner of the printable area.
    const QRectF area(QPointF(0, 0),
                      printer.pageLayout().paintRectPixels(printer.resolution()).size());
    const qreal screenDpi = page.dotsPerMeterX() * MetresPerInch;
    // Logical pixels become printer dots: 960 pixels at ratio 2 are 480 logical, about 5 inches at
    // 96 dpi, so about 6000 dots at 1200 dpi.
    QSizeF target =
        QSizeF(page.size()) / page.devicePixelRatio() * (printer.resolution() / screenDpi);
    // Only ever shrinks: 10000 by 5000 dots in a 9000 by 13000 area becomes 9000 by 4500.
    if (target.width() > area.width() || target.height() > area.height()) {
        target.scale(area.size(), Qt::KeepAspectRatio);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Text on a page stays sharp only without lossy compression of its picture.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.drawImage(QRectF(QPointF((area.width() - target.width()) / 2, 0), target), page);
    // Ending explicitly, not in the destructor, lets the caller learn whether it worked.
    return painter.end();
}

std::optional<QString> defaultPrinterName() {
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull()) {
        return std::nullopt;
    }
    return printer.printerName();
}

bool printOnPrinter(const QString& name, const QString& document, const QImage& page) {
    QPrinter device(QPrinterInfo::printerInfo(name), QPrinter::HighResolution);
    device.setDocName(document);
    return printPage(device, page);
}

bool printToPdf(const QString& path, const QString& document, const QImage& page) {
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(path);
    pdf.setDocName(document);
    return printPage(pdf, page);
}

}  // namespace varnel
