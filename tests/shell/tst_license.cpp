// The licence window on real widgets: the drawn page, kept when covered and drawn once per
// opening, its buttons, and Print without a printer saving one PDF page without the buttons.

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QtTest>

#include <string>
#include <vector>

#include "core/errorlog.h"
#include "shell/licensewindow.h"
#include "shell/pageprinting.h"
#include "shell/windowlayout.h"
#include "tst_artsupport.h"

using namespace varnel;
using namespace varnel::arttest;

namespace {

// Keeps the warnings instead of showing them, so that a failure report cannot block a test.
class RecordedWarnings : public WarningDisplay {
  public:
    // Only collects. The tests check at their end that the list is still empty, meaning that no
    // failure was reported on the way.
    void showWarning(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

// A lookup that finds no printer, so that Print takes the PDF path on every machine, with or
// without a printer installed.
LicenseWindow::PrinterLookup noPrinter() {
    return []() -> std::optional<QString> { return std::nullopt; };
}

// How many dark pixels a region of an image holds: text drawn there, or a button.
int darkPixels(const QImage& image, const QRect& region) {
    int dark = 0;
    // Clipping keeps a scaled region that runs past the edge from reading outside the image. A
    // region wholly outside becomes empty and counts 0.
    const QRect area = region.intersected(image.rect());
    // bottom() and right() are the last row and column inside the rectangle, hence <= in both
    // loops.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // White is 255 and black 0, so the soft grey edges of smoothed letters count only once
            // they are clearly darker than the paper.
            if (qGray(image.pixel(x, y)) < 160) {
                ++dark;
            }
        }
    }
    return dark;
}

// Pixels of a region that are not white (allowing for the rounding of a compressed picture).
int nonWhitePixels(const QImage& image, const QRect& region) {
    int count = 0;
    const QRect area = region.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            // One channel below 235 is enough, so a bright colour such as (255, 255, 0) counts,
            // while (240, 250, 236) passes as white.
            if (qRed(p) < 235 || qGreen(p) < 235 || qBlue(p) < 235) {
                ++count;
            }
        }
    }
    return count;
}

// A region of a window in the pixels of an image of it that may be drawn at another scale.
QRect scaled(const QRect& region, const QSize& window, const QSize& image) {
    // Converted to double first, as integer division would lose the fraction. A 400 pixel wide
    // window grabbed as an 800 pixel image gives 2.0, and x 10 becomes 20. The window must not
    // have a zero side.
    const double sx = double(image.width()) / window.width();
    const double sy = double(image.height()) / window.height();
    return QRect(qRound(region.x() * sx), qRound(region.y() * sy), qRound(region.width() * sx),
                 qRound(region.height() * sy));
}

// --- The pages of a PDF file and the picture on them ---

int pdfPageCount(const QByteArray& pdf) {
    // The lookahead rejects "/Type /Pages", the node that lists the pages, which would otherwise
    // raise the count by one. "/Type /Page" followed by a space, a slash or a line end matches.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    return int(QString::fromLatin1(pdf).count(page));
}

// The one image a page of ours holds: its dictionary gives the size and the filter, and the
// stream is either a JPEG or zlib-compressed RGB rows.
QImage pdfImage(const QByteArray& pdf) {
    // Latin-1 maps each byte to exactly one character, so a position found in the text is also the
    // position in the bytes. The stream start below relies on this; UTF-8 decoding would shift it.
    const QString text = QString::fromLatin1(pdf);
    // Excluding ">" keeps the match inside a single dictionary, so "/Image" cannot be paired with
    // the stream of a later object. The match ends behind the line break after "stream", at the
    // first byte of the data.
    static const QRegularExpression imageObject(
        QStringLiteral("<<([^>]*?/Subtype\\s*/Image[^>]*?)>>\\s*stream\\r?\\n"));
    QRegularExpressionMatchIterator it = imageObject.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString dict = m.captured(1);
        // Gives 0 for a key the dictionary lacks, because an empty capture converts to 0. The size
        // check below then skips the object.
        const auto number = [&dict](const char* key) {
            const QRegularExpression re(QStringLiteral("/%1\\s+(\\d+)").arg(QLatin1String(key)));
            return re.match(dict).captured(1).toInt();
        };
        const int width = number("Width");
        const int height = number("Height");
        const int bits = number("BitsPerComponent");
        // The length may be given as a reference to another object: the stream is read up to
        // its end marker instead.
        const qsizetype start = m.capturedEnd();
        qsizetype end = pdf.indexOf("endstream", start);
        // Images that are not plain RGB, such as a grey mask, are passed over and the search goes
        // on.
        if (width <= 0 || height <= 0 || end < 0 || !dict.contains(QStringLiteral("/DeviceRGB"))) {
            continue;
        }
        // The line break written in front of "endstream" is not part of the picture's data.
        while (end > start && (pdf.at(end - 1) == '\n' || pdf.at(end - 1) == '\r')) {
            --end;
        }
        const QByteArray data = pdf.mid(start, end - start);
        if (dict.contains(QStringLiteral("/DCTDecode"))) {
            return QImage::fromData(data, "JPEG");
        }
        if (dict.contains(QStringLiteral("/FlateDecode")) && bits == 8) {
            // qUncompress wants the unpacked length in front of the zlib data, as four bytes with
            // the highest first. For 100 by 50 pixels that is 100 * 50 * 3 = 15000, or 00 00 3A
            // 98.
            QByteArray sized(4, '\0');
            const quint32 expected = quint32(width) * quint32(height) * 3;
            sized[0] = char((expected >> 24) & 0xff);
            sized[1] = char((expected >> 16) & 0xff);
            sized[2] = char((expected >> 8) & 0xff);
            sized[3] = char(expected & 0xff);
            const QByteArray rows = qUncompress(sized + data);
            // A failed decompression gives an empty array, and any other layout gives another
            // size. Going on would read past the end of the rows.
            if (rows.size() != qsizetype(expected)) {
                continue;
            }
            QImage image(width, height, QImage::Format_RGB888);
            // Copied row by row because QImage pads each row to a multiple of four bytes while the
            // PDF rows are packed: 101 pixels take 303 bytes there and 304 here.
            for (int y = 0; y < height; ++y) {
                memcpy(image.scanLine(y), rows.constData() + qsizetype(y) * width * 3,
                       size_t(width) * 3);
            }
            return image;
        }
    }
    // A null image tells the caller that no readable picture was found.
    return {};
}

}  // namespace

class LicenseWindowTest : public QObject {
    Q_OBJECT

  private:
    // Declared before m_errors so that it is destroyed after the reporter that was built on it.
    RecordedWarnings m_warnings;
    std::unique_ptr<ErrorReporter> m_errors;

  private Q_SLOTS:
    // Runs before each test and each data row, so that a warning from one cannot fail the next.
    void init() {
        m_warnings.texts.clear();
        m_errors = std::make_unique<ErrorReporter>(m_warnings, SupportContacts{});
    }

    void cleanup() {
        // Windows on a test's stack are already gone here, so this meets only heap windows left
        // behind, for example by a failed check. The list is a copy, so deleting while looping
        // over it does not disturb the loop.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->inherits("varnel::LicenseWindow")) {
                delete window;
            }
        }
    }

    void pageLayout() {
        const QList<LicenseLine>& lines = LicenseWindow::lines();
        QCOMPARE(lines.size(), 15);
        // Lines 1, 3, 7 and 14 are empty; the rest are the heading and the paragraphs.
        QStringList shape;
        for (const LicenseLine& line : lines) {
            // One letter per line, so that a mismatch shows the whole pattern instead of a single
            // index.
            shape.append(line.text.isEmpty() ? QStringLiteral("-") : QStringLiteral("t"));
        }
        QCOMPARE(shape.join(QString()), QStringLiteral("-t-ttt-tttttt-t"));
        QVERIFY(lines.at(1).bold);
        QVERIFY(lines.at(1).text.contains(QStringLiteral("VARNEL")));
        QVERIFY(lines.at(1).text.contains(QStringLiteral("LICENSE")));
        // Index 0 is left out: it is empty, and drawnOncePerOpening expects it to be drawn bold
        // together with the heading. The message adds 1 to give the line's number on the page.
        for (qsizetype i = 2; i < lines.size(); ++i) {
            QVERIFY2(!lines.at(i).bold, qPrintable(QString::number(i + 1)));
        }
        for (const LicenseLine& line : lines) {
            if (line.text.isEmpty()) {
                continue;
            }
            // The indent is exactly two spaces, as the third character may not be another one. The
            // limit of 85 below includes the indent.
            QVERIFY2(line.text.startsWith(QStringLiteral("  ")) && !line.text.at(2).isSpace(),
                     qPrintable(line.text));
            QVERIFY2(line.text.size() <= 85, qPrintable(line.text));
        }
    }

    void licenseFileHoldsTheSameTerms() {
        // LICENSE at the top of the source tree holds the agreement the window shows.
        QFile file(QStringLiteral(VARNEL_TEST_DATA_DIR "/../../LICENSE"));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        // Every run of spaces and line breaks becomes one space, so the file may wrap its lines
        // differently from the window.
        const QString simplified = QString::fromUtf8(file.readAll()).simplified();
        QStringList words;
        for (const LicenseLine& line : LicenseWindow::lines()) {
            words.append(line.text.simplified());
        }
        // An empty line leaves two spaces when joined, "a", "", "b" giving "a  b", so the result
        // is simplified once more to match the file's text.
        const QString page = words.join(QLatin1Char(' ')).simplified();
        QVERIFY2(simplified.contains(page), qPrintable(page));
    }

    void windowAndButtons() {
        LicenseWindow window(*m_errors, nullptr, noPrinter());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.objectName(), QStringLiteral("frmLicense"));
        QCOMPARE(window.windowTitle(), QStringLiteral("SOFTWARE PRODUCT LICENSE"));
        QVERIFY(window.windowFlags().testFlag(Qt::Tool));
        QVERIFY(window.isModal());
        // Equal limits mean that the user cannot resize the window.
        QCOMPARE(window.minimumSize(), window.maximumSize());
        const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
        // Lower bounds only: the window may be larger than its design size, since each line has to
        // fit its width.
        QVERIFY(window.width() >= layout::toPixels(LicenseWindow::DesignWidth, dpi));
        QVERIFY(window.height() >= layout::toPixels(LicenseWindow::DesignHeight, dpi));
        QCOMPARE(window.palette().color(QPalette::Window), QColor(Qt::white));

        struct Expected {
            QPushButton* button;
            const char* name;
            const char* caption;
        };
        const Expected buttons[] = {{window.printButton(), "cmdPrint", "&Print"},
                                    {window.closeButton(), "cmdOK", "&Close"}};
        for (const Expected& expected : buttons) {
            QCOMPARE(expected.button->objectName(), QLatin1String(expected.name));
            QCOMPARE(expected.button->text(), QLatin1String(expected.caption));
            QVERIFY(!expected.button->font().bold());
            QCOMPARE(expected.button->palette().color(QPalette::Button), QColor(Qt::white));
            QVERIFY(expected.button->isVisible());
            // A button's geometry is relative to its parent, so comparing it with the window's
            // rect works because the buttons sit directly on the window.
            QVERIFY(window.rect().contains(expected.button->geometry()));
        }
        // Nothing else on the window: the text is drawn, not held in a control.
        QCOMPARE(window.findChildren<QWidget*>().size(), 2);

        // Every line fits the window's width in the font it is drawn in.
        for (const LicenseLine& line : window.drawnLines()) {
            // Measured with the line's own weight, because bold text runs wider than normal text.
            QFont font = window.font();
            font.setBold(line.bold);
            QVERIFY2(QFontMetrics(font, &window).horizontalAdvance(line.text) <= window.width(),
                     qPrintable(line.text));
        }

        QTest::mouseClick(window.closeButton(), Qt::LeftButton);
        QVERIFY(!window.isVisible());
        // Close ends the dialog as accepted, not rejected.
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QVERIFY(m_warnings.texts.empty());
    }

    void drawnOncePerOpening() {
        // Opened twice through the Help menu's entry point: each window draws the page once, in
        // order, bold only for the first two lines, however often it is painted.
        QList<QPointer<LicenseWindow>> windows;
        for (int opening = 0; opening < 2; ++opening) {
            ModalScript script;
            // The handler is set before showLicense because that call blocks until the window
            // closes. A failed check in here leaves only the handler, not the test.
            script.on("frmLicense", [&](QWidget* top) {
                auto* window = qobject_cast<LicenseWindow*>(top);
                QVERIFY(window != nullptr);
                windows.append(window);
                // repaint paints at once, and update asks for another paint that happens during
                // the wait. Were lines recorded at each paint, the count below would be a multiple
                // of 15.
                window->repaint();
                window->update();
                QTest::qWait(20);
                QCOMPARE(window->drawnLines().size(), 15);
                for (qsizetype i = 0; i < 15; ++i) {
                    QCOMPARE(window->drawnLines().at(i).text, LicenseWindow::lines().at(i).text);
                    QCOMPARE(window->drawnLines().at(i).bold, i < 2);
                }
                QTest::mouseClick(window->closeButton(), Qt::LeftButton);
            });
            showLicense(nullptr, *m_errors);
            // Shows that the handler really ran; without this, a window that never opened would
            // pass unnoticed.
            QVERIFY(script.finished());
        }
        QCOMPARE(windows.size(), 2);
        // Each opening had a window of its own, gone once it closed.
        QVERIFY(windows.at(0).isNull());
        QVERIFY(windows.at(1).isNull());
        QVERIFY(m_warnings.texts.empty());
    }

    void keptWhenCovered() {
        LicenseWindow window(*m_errors, nullptr, noPrinter());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage before = window.grab().toImage();
        // Kept for review beside the main window's screenshot.
        QDir().mkpath(QStringLiteral(VARNEL_SCREENSHOT_DIR));
        QVERIFY(before.save(QStringLiteral(VARNEL_SCREENSHOT_DIR "/license.png")));

        // The heading row and the first paragraph hold text; the empty first line holds none.
        const QFontMetrics metrics(window.font(), &window);
        const int line = metrics.height();
        const QSize size = window.size();
        QVERIFY(darkPixels(before,
                           scaled(QRect(0, line, size.width(), line), size, before.size())) > 20);
        QVERIFY(darkPixels(before, scaled(QRect(0, 3 * line, size.width(), 3 * line), size,
                                          before.size())) > 100);
        // Stops two pixels early so that tall letters of the heading reaching up a little are not
        // counted.
        QCOMPARE(
            darkPixels(before, scaled(QRect(0, 0, size.width(), line - 2), size, before.size())),
            0);

        QWidget cover;
        // Ten pixels wider on each side, so the frame is covered along with the contents.
        cover.setGeometry(window.frameGeometry().adjusted(-10, -10, 10, 10));
        QPalette grey = cover.palette();
        grey.setColor(QPalette::Window, Qt::darkGray);
        cover.setPalette(grey);
        cover.setAutoFillBackground(true);
        cover.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cover));
        cover.raise();
        QTest::qWait(30);
        cover.hide();
        // Hiding and showing goes further than covering: the window has to come back with the same
        // page after leaving the screen.
        window.hide();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.repaint();
        const QImage after = window.grab().toImage();
        // Compared pixel by pixel, so a line drawn twice with smoothed edges would show as a
        // difference.
        QCOMPARE(after, before);
        QCOMPARE(window.drawnLines().size(), 15);
    }

    void printWithoutPrinter_data() {
        // chooseFile matters only when acceptPdf is true, and a file is expected only when both
        // are.
        QTest::addColumn<bool>("acceptPdf");
        QTest::addColumn<bool>("chooseFile");
        QTest::addColumn<bool>("saved");
        QTest::newRow("declined") << false << false << false;
        QTest::newRow("file dialog cancelled") << true << false << false;
        QTest::newRow("saved as PDF") << true << true << true;
    }

    void printWithoutPrinter() {
        QFETCH(bool, acceptPdf);
        QFETCH(bool, chooseFile);
        QFETCH(bool, saved);
        const QString path = QDir::current().filePath(QStringLiteral("licence page.pdf"));
        // A file left by an earlier row or run would make the existence check below meaningless.
        QFile::remove(path);

        LicenseWindow window(*m_errors, nullptr, noPrinter());
        QString question;
        ModalScript script;
        script.on("frmLicense", [&](QWidget*) {
            // The click returns only after the question and the file dialog have been answered, so
            // their handlers run inside this one and the checks below see the finished state.
            QTest::mouseClick(window.printButton(), Qt::LeftButton);
            // Back from Print, the window is still open and both buttons are there again.
            QVERIFY(window.isVisible());
            QVERIFY(window.printButton()->isVisible());
            QVERIFY(window.closeButton()->isVisible());
            // Ends window.exec() below; without it the test would wait forever.
            window.accept();
        });
        script.on("msgNoPrinter", [&](QWidget* top) {
            auto* box = qobject_cast<QMessageBox*>(top);
            QVERIFY(box != nullptr);
            question = box->text();
            QCOMPARE(box->windowTitle(), QStringLiteral("Varnel"));
            box->button(acceptPdf ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        // The file dialog is expected only after Yes, so the declined row leaves this step out.
        if (acceptPdf) {
            script.on("dlgSavePdf", [&](QWidget* top) {
                auto* dialog = qobject_cast<QFileDialog*>(top);
                QVERIFY(dialog != nullptr);
                QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
                if (!chooseFile) {
                    dialog->reject();
                    return;
                }
                // This is the name field of Qt's own file dialog; a native dialog of the platform
                // has no such child.
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                QVERIFY(name != nullptr);
                // A full path, so it does not matter which folder the dialog opened in.
                name->setText(path);
                QTest::keyClick(name, Qt::Key_Return);
            });
        }
        window.exec();

        QVERIFY2(script.finished(), qPrintable(script.answered().join(QLatin1Char(','))));
        QVERIFY(question.contains(QStringLiteral("no printer")));
        QVERIFY(question.contains(QStringLiteral("PDF")));
        QCOMPARE(QFile::exists(path), saved);
        // The window is hidden once exec returns, which makes isVisible false for its children.
        // isVisibleTo asks whether they would show together with the window.
        QVERIFY(window.printButton()->isVisibleTo(&window));
        QVERIFY(window.closeButton()->isVisibleTo(&window));
        QVERIFY(m_warnings.texts.empty());
        if (saved) {
            QFile pdf(path);
            QVERIFY(pdf.open(QIODevice::ReadOnly));
            QVERIFY(pdf.read(5) == "%PDF-");
        }
    }

    void pdfPageShowsTextWithoutButtons() {
        const QString path = QDir::current().filePath(QStringLiteral("page.pdf"));
        QFile::remove(path);
        LicenseWindow window(*m_errors, nullptr, noPrinter());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage page = window.pageImage();
        // Taking the picture must leave both buttons showing on the window, even though the
        // picture itself lacks them.
        QVERIFY(window.printButton()->isVisible());
        QVERIFY(window.closeButton()->isVisible());

        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(path);
        QVERIFY(printPage(pdf, page));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QCOMPARE(pdfPageCount(bytes), 1);
        const QImage printed = pdfImage(bytes);
        QVERIFY(!printed.isNull());
        const QSize size = window.size();
        // The picture must keep the window's proportions. For a 400 by 500 window printed at 800
        // by 1000 this gives 800 * 500 / 1000 = 400. The integer division drops a fraction.
        QCOMPARE(printed.width() * size.height() / printed.height(), size.width());

        // Where the buttons stand on the window, the page is white; the text is there.
        for (QPushButton* button : {window.printButton(), window.closeButton()}) {
            // First proves that the region really covers a button on the window; otherwise a
            // misplaced region of blank paper would pass the next check.
            QVERIFY(nonWhitePixels(window.grab().toImage(),
                                   scaled(button->geometry(), size, window.grab().size())) > 0);
            QCOMPARE(nonWhitePixels(printed, scaled(button->geometry(), size, printed.size())), 0);
        }
        const int line = QFontMetrics(window.font(), &window).height();
        QVERIFY(darkPixels(printed, scaled(QRect(0, 3 * line, size.width(), 3 * line), size,
                                           printed.size())) > 100);
    }
};

int main(int argc, char** argv) {
    // Constructed before the application and destroyed after it, so keep it the first declaration.
    Environment env;
    QApplication app(argc, argv);
    LicenseWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_license.moc"
