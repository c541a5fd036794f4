// Printing (Qt PrintSupport) is reached through a library of its own, libvarnel-print.so,
// loaded when something is first printed, so that Qt PrintSupport is not loaded at every start.
// This is its table of functions.
#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace varnel {

inline constexpr const char* PrintModuleFile = "libvarnel-print.so";
inline constexpr const char* PrintModuleEntry = "varnel_print_module";

struct PrintModule {
    // The name of the default printer; nullopt when there is none.
    std::optional<QString> (*defaultPrinter)();
    // Puts page as one page on the named printer, or into a PDF file at path, under the
    // document name (printPage). False when the printer or the file could not be started or
    // finished.
    bool (*printOnPrinter)(const QString& printer, const QString& document, const QImage& page);
    bool (*printToPdf)(const QString& path, const QString& document, const QImage& page);
};

// The table, the library loaded on the first call; nullptr when it cannot be loaded, and then
// error says why.
const PrintModule* printModule(QString& error);

}  // namespace varnel
