/*
 * Builds the modal licence window, draws the licence text once into the image m_surface, and
 * prints the page or saves it as a PDF. The constructor measures the lines and fixes the window
 * size before it calls drawPage, because the image takes its size from the window; paintEvent then
 * only copies that image. print takes a picture of the window without its buttons and hands it to
 * the print module, and savePageAsPdf takes over when no printer is found. Exceptions while
 * drawing or centring are reported and do not stop the window from opening.
 */
#include "shell/licensewindow.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryFile>

#include <cassert>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "app/supportcontacts.h"
#include "core/errorlog.h"
#include "mail/modulelibrary.h"
#include "shell/application.h"
#include "shell/centerwindow.h"
#include "shell/messageboxes.h"
#include "shell/printmodule.h"
#include "shell/windowlayout.h"

namespace varnel {

namespace {

// In twips: at 96 dpi Print lands at 352, 248 and Close at 424, 248, both 65 by 25 pixels. The
// constructor places the row by the top of Print and the height of Close, so the two must keep the
// same top and height.
constexpr layout::TwipsRect PrintRect{5280, 3720, 975, 375};
constexpr layout::TwipsRect CloseRect{6360, 3720, 975, 375};
// Counted in characters, the two leading spaces included; lines() checks it where assertions are
// compiled in.
constexpr int MaxLineLength = 85;
// QImage wants its resolution in dots per metre: 96 dpi becomes 96 / 0.0254, rounded to 3780.
constexpr double MetresPerInch = 0.0254;

const QString BoxTitle = QStringLiteral("Varnel");

// Falls back to 96 without a screen, so that the conversion from twips still has a usable number.
double screenDotsPerInch() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
}

// Device pixels per logical pixel on the screen that shows the window.
qreal screenRatio(const QWidget& window) {
    const QScreen* screen = window.screen();
    return screen != nullptr ? screen->devicePixelRatio() : 1.0;
}

// 8.25 points are 11 pixels at 96 dpi. The style hint steers the font matching to another sans
// serif face when the named family is missing.
QFont windowFont() {
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    font.setBold(true);
    return font;
}

// Takes the font by value, so the caller's copy stays bold.
QFont regular(QFont font) {
    font.setBold(false);
    return font;
}

// The buttons stay off the picture of the page; they come back however the picture ends.
class ButtonsHidden {
  public:
    // Both widgets are used again in the destructor and must outlive this object. They are shown
    // then whatever their state was before.
    ButtonsHidden(QWidget* first, QWidget* second) : m_first(first), m_second(second) {
        m_first->hide();
        m_second->hide();
    }
    ~ButtonsHidden() {
        m_first->show();
        m_second->show();
    }
    ButtonsHidden(const ButtonsHidden&) = delete;
    ButtonsHidden& operator=(const ButtonsHidden&) = delete;

  private:
    QWidget* m_first;
    QWidget* m_second;
};

// The parent owns the button. The regular font is set explicitly because the button would
// otherwise inherit the window's bold one.
QPushButton* whiteButton(const QString& caption, const char* name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setFont(regular(windowFont()));
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, Qt::white);
    button->setPalette(palette);
    return button;
}

}  // namespace

// Built on the first call and kept until the program ends, so the reference stays valid. drawPage
// chooses the weight by position, the first two entries bold and the rest regular, while the
// constructor measures by the bold flag: a change to the flags or the order must keep both in
// step, or lines are measured in one weight and drawn in the other.
const QList<LicenseLine>& LicenseWindow::lines() {
    static const QList<LicenseLine> text = [] {
        QList<LicenseLine> page = {
            {QString(), true},
            {QStringLiteral("  VARNEL SOFTWARE LICENSE AGREEMENT"), true},
            {QString(), false},
            {QStringLiteral("  The Varnel developers grant you, free of charge, the right to use, "
                            "copy, change"),
             false},
            {QStringLiteral("  and share Varnel, its pictures and its help, in source or compiled "
                            "form, for any"),
             false},
            {QStringLiteral("  purpose, provided that every copy keeps the copyright notice and "
                            "this agreement."),
             false},
            {QString(), false},
            {QStringLiteral("  Varnel is provided as it is, without warranty of any kind, express "
                            "or implied,"),
             false},
            {QStringLiteral("  including fitness for a particular purpose and freedom from faults. "
                            "You bear"),
             false},
            {QStringLiteral("  the whole risk of using it. The authors and copyright holders are "
                            "not liable"),
             false},
            {QStringLiteral("  for any claim, damage or loss, lost games, mail and data included, "
                            "that arises"),
             false},
            {QStringLiteral("  from Varnel, its use or other dealings in it, whether in contract, "
                            "tort or"),
             false},
            {QStringLiteral("  otherwise, even when told that such damage might happen."), false},
            {QString(), false},
            {QStringLiteral("  By using, copying or sharing Varnel you accept the terms of this "
                            "agreement."),
             false},
        };
        // With assertions compiled out the loop checks nothing, and the cast keeps the compiler
        // from warning about an unused variable.
        for (const LicenseLine& line : page) {
            assert(line.text.isEmpty() || line.text.startsWith(QStringLiteral("  ")));
            assert(line.text.size() <= MaxLineLength);
            (void)line;
        }
        return page;
    }();
    return text;
}

LicenseWindow::LicenseWindow(ErrorReporter& errors, QWidget* parent, PrinterLookup printers)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_errors(errors),
      m_printers(std::move(printers)),
      m_font(windowFont()) {
    setObjectName(QStringLiteral("frmLicense"));
    setWindowTitle(QStringLiteral("SOFTWARE PRODUCT LICENSE"));
    setModal(true);
    setFont(m_font);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    m_print = whiteButton(QStringLiteral("&Print"), "cmdPrint", this);
    m_close = whiteButton(QStringLiteral("&Close"), "cmdOK", this);
    connect(m_print, &QPushButton::clicked, this, &LicenseWindow::print);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);

    // The design size fits the text in the font it was made for; a wider font widens the window
    // rather than cutting the lines off, and the buttons keep their distance from the corner.
    const double dpi = screenDotsPerInch();
    // Measured against the window as paint device, so that the widths fit its resolution.
    const QFontMetrics boldMetrics(m_font, this);
    const QFontMetrics regularMetrics(regular(m_font), this);
    int widest = 0;
    int textHeight = 0;
    for (const LicenseLine& line : lines()) {
        const QFontMetrics& metrics = line.bold ? boldMetrics : regularMetrics;
        widest = qMax(widest, metrics.horizontalAdvance(line.text));
        textHeight += metrics.height();
    }
    const QRect printBox = layout::toPixels(PrintRect, dpi);
    const QRect closeBox = layout::toPixels(CloseRect, dpi);
    const int designWidth = layout::toPixels(DesignWidth, dpi);
    const int designHeight = layout::toPixels(DesignHeight, dpi);
    // QRect::right() is left + width - 1, hence the extra 1: Close at 424 and 65 wide has right()
    // 488, and the gap is the design width less 489.
    const int rightGap = designWidth - closeBox.right() - 1;
    const int bottomGap = designHeight - closeBox.bottom() - 1;
    const int width = qMax(designWidth, widest + rightGap);
    // Half a line stays free between text and buttons. With a text 260 pixels high and lines of
    // 14, the row moves from 248 to 267, and the window grows by the same 19 pixels if its bottom
    // gap is to stay.
    const int buttonsTop = qMax(printBox.top(), textHeight + regularMetrics.height() / 2);
    const int height = qMax(designHeight, buttonsTop + closeBox.height() + bottomGap);
    const int shift = width - designWidth;
    m_print->setGeometry(printBox.translated(shift, buttonsTop - printBox.top()));
    m_close->setGeometry(closeBox.translated(shift, buttonsTop - closeBox.top()));
    // Must come before drawPage, which makes its image from size().
    setFixedSize(width, height);

    drawPage();
}

// The steps share one painter and one running top, so their order is the order on the page. When
// the painter could not begin, each line throws in drawLine and is reported separately.
void LicenseWindow::drawPage() {
    // Each step is watched on its own: a failing one is reported and the next one still runs,
    // so the window opens with whatever could be drawn.
    const auto watched = [this](auto&& step) {
        try {
            step();
        } catch (const std::exception& failure) {
            report(failure.what());
        } catch (...) {
            report("Unknown failure");
        }
    };

    QPainter painter;
    qreal top = 0;
    // drawText places the baseline, so the ascent is added to the top of the line. Empty lines
    // draw nothing but still move top down. m_drawn records a line only after it was drawn, with
    // the weight the painter really had.
    const auto drawLine = [&](const LicenseLine& line) {
        if (!painter.isActive()) {
            throw std::runtime_error("The licence text cannot be drawn on the window");
        }
        const QFontMetricsF metrics(painter.font(), &m_surface);
        painter.drawText(QPointF(0, top + metrics.ascent()), line.text);
        top += metrics.height();
        m_drawn.append({line.text, painter.font().bold()});
    };

    watched([&] {
        const qreal ratio = screenRatio(*this);
        // The image holds device pixels: a window 500 logical pixels wide at a ratio of 1.5 needs
        // 750. Once the ratio is set below, painting goes on in logical pixels.
        m_surface = QImage((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        if (m_surface.isNull()) {
            throw std::runtime_error("There is not enough memory to draw the licence text");
        }
        m_surface.setDevicePixelRatio(ratio);
        // Points turn into the same pixels as on the window itself.
        const int dotsPerMeter = qRound(logicalDpiY() / MetresPerInch);
        m_surface.setDotsPerMeterX(dotsPerMeter);
        m_surface.setDotsPerMeterY(dotsPerMeter);
        m_surface.fill(Qt::white);
        if (!painter.begin(&m_surface)) {
            throw std::runtime_error("The licence text cannot be drawn on the window");
        }
        painter.setPen(Qt::black);
        painter.setRenderHint(QPainter::TextAntialiasing);
    });
    const QList<LicenseLine>& page = lines();
    watched([&] { painter.setFont(m_font); });
    watched([&] { drawLine(page.at(0)); });
    watched([&] { drawLine(page.at(1)); });
    // The painter keeps this font for all the lines that follow.
    watched([&] { painter.setFont(regular(m_font)); });
    for (qsizetype i = 2; i < page.size(); ++i) {
        watched([&] { drawLine(page.at(i)); });
    }
    if (painter.isActive()) {
        painter.end();
    }
}

// Called from catch blocks during construction and showing, so it must not throw itself.
void LicenseWindow::report(const char* description) noexcept {
    // A report that fails in turn must not become a second failure of the opening.
    try {
        m_errors.ReportError(description, OpeningProcedure);
    } catch (...) {
    }
}

// The image carries its pixel ratio, so drawing it at the origin covers the window at logical
// size. Without an image the window is plain white.
void LicenseWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!m_surface.isNull()) {
        painter.drawImage(QPointF(0, 0), m_surface);
    }
}

// Only the first showing centres the window. The flag is set before the attempt, so a failure is
// not repeated, and no exception may leave a Qt event handler.
void LicenseWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_centred) {
        m_centred = true;
        try {
            centerWindow(this);
        } catch (const std::exception& failure) {
            report(failure.what());
        } catch (...) {
            report("Unknown failure");
        }
    }
}

// Renders the window through paintEvent with both buttons hidden, and the destructor of hidden
// brings them back on either return. Taking the ratio of m_surface copies the text pixel for pixel
// instead of scaling it. The result is null when the image cannot be allocated.
QImage LicenseWindow::pageImage() {
    const ButtonsHidden hidden(m_print, m_close);
    const qreal ratio = m_surface.isNull() ? screenRatio(*this) : m_surface.devicePixelRatio();
    QImage page((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    if (page.isNull()) {
        return page;
    }
    page.setDevicePixelRatio(ratio);
    const int dotsPerMeter = qRound(logicalDpiY() / MetresPerInch);
    page.setDotsPerMeterX(dotsPerMeter);
    page.setDotsPerMeterY(dotsPerMeter);
    page.fill(Qt::white);
    render(&page, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return page;
}

// The picture is taken first, before a message box can open. A lookup given to the constructor
// takes the place of the module's default printer; no value from either means there is no printer
// and leads to the PDF.
void LicenseWindow::print() {
    const QImage page = pageImage();
    QString error;
    const PrintModule* printing = printModule(error);
    if (printing == nullptr) {
        showWarningBox(
            this, QStringLiteral("The licence could not be printed: %1.").arg(error).toStdString());
        return;
    }
    const std::optional<QString> printer = m_printers ? m_printers() : printing->defaultPrinter();
    if (!printer) {
        savePageAsPdf(*printing, page);
        return;
    }
    if (!printing->printOnPrinter(*printer, windowTitle(), page)) {
        showWarningBox(this, QStringLiteral("The licence could not be printed on the printer %1.")
                                 .arg(*printer)
                                 .toStdString());
    }
}

// Answering No or cancelling the file chooser ends quietly; only a failed write gives a warning.
void LicenseWindow::savePageAsPdf(const PrintModule& printing, const QImage& page) {
    QMessageBox question(QMessageBox::Question, BoxTitle,
                         QStringLiteral("There is no printer to print the licence on.\n\n"
                                        "Do you want to save the page as a PDF file instead?"),
                         QMessageBox::Yes | QMessageBox::No, this);
    question.setObjectName(QStringLiteral("msgNoPrinter"));
    question.setDefaultButton(QMessageBox::Yes);
    if (question.exec() != QMessageBox::Yes) {
        return;
    }

    QFileDialog dialog(this, QStringLiteral("Save the Licence as PDF"),
                       QDir::current().filePath(QStringLiteral("Varnel License.pdf")),
                       QStringLiteral("PDF (*.pdf)"));
    dialog.setObjectName(QStringLiteral("dlgSavePdf"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    const QString path = dialog.selectedFiles().constFirst();
    // A file being replaced keeps its permissions; a new one gets the usual ones of a document.
    const QFileInfo existing(path);
    const QFileDevice::Permissions permissions =
        existing.exists() ? existing.permissions()
                          : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                QFileDevice::ReadGroup | QFileDevice::ReadOther;

    // Written beside the target and renamed into place, so that a failure never leaves a torn
    // file where a good one was.
    bool saved = false;
    {
        // The X's are replaced by a unique ending. The same folder keeps the rename within one
        // file system, where it replaces the target in one step.
        QTemporaryFile partial(path + QStringLiteral(".XXXXXX"));
        if (partial.open()) {
            // Opening only creates the file and claims its name; the print module then writes to
            // it by that name.
            partial.close();
            partial.setPermissions(permissions);
            // The rename runs only after a successful print. On failure the target is untouched
            // and the destructor of partial deletes the temporary file.
            if (printing.printToPdf(partial.fileName(), windowTitle(), page) &&
                std::rename(QFile::encodeName(partial.fileName()).constData(),
                            QFile::encodeName(path).constData()) == 0) {
                // The temporary name no longer belongs to this file, so the destructor must not
                // delete anything under it.
                partial.setAutoRemove(false);
                saved = true;
            }
        }
    }
    if (!saved) {
        showWarningBox(this, QStringLiteral("The page could not be saved to the file %1.")
                                 .arg(QDir::toNativeSeparators(path))
                                 .toStdString());
    }
}

// The library object is made on the first call and shared by later ones. error is written only
// when the result is null.
const PrintModule* printModule(QString& error) {
    static ModuleLibrary library(PrintModuleFile, PrintModuleEntry);
    const PrintModule* module = moduleTable<PrintModule>(library);
    if (module == nullptr) {
        error = QString::fromStdString(library.error());
    }
    return module;
}

void showLicense(QWidget* parent, ErrorReporter& errors) {
    LicenseWindow window(errors, parent);
    window.exec();
}

// Both objects live on this stack frame, which lasts until the modal window has closed.
void showLicense(QWidget* parent) {
    MessageBoxWarning warning;
    ErrorReporter reporter(warning, defaultSupportContacts());
    showLicense(parent, reporter);
}

}  // namespace varnel
