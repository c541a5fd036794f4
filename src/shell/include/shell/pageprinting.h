// One picture on paper: the licence page as Print puts it on a printer or into a PDF file.
#pragma once

#include <QImage>
#include <QString>

#include <optional>

class QPrinter;

namespace varnel {

// Puts page on printer as one page, scaled to its size on the screen (or smaller, to fit).
// False when the printer could not be started or finished.
bool printPage(QPrinter& printer, const QImage& page);

// What the print module's table holds (shell/printmodule.h).
std::optional<QString> defaultPrinterName();
bool printOnPrinter(const QString& name, const QString& document, const QImage& page);
bool printToPdf(const QString& path, const QString& document, const QImage& page);

}  // namespace varnel
