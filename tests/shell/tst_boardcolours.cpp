// The board's colours, drawn by the real widget: in every scheme of View > Board Colours (and
// high contrast under a light and a dark desktop palette), the outline of every piece stands out
// from every square by at least 3:1, the contrast asked of the parts of a graphic that must be
// seen; the choice is kept in the settings and a high-contrast desktop chooses high contrast.
#include <QAction>
#include <QPalette>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "app/settingsfile.h"
#include "record/game.h"
#include "shell/boardcolours.h"
#include "windowfixture.h"

using namespace varnel;
using namespace varnel::boardtest;

namespace {

// Undoes the sRGB transfer curve for one 8-bit component, giving linear light from 0 to 1. Dark
// values lie on the curve's straight foot: 10 is 0.0392 of full scale, so it is divided by 12.92,
// while 11 (0.0431) already takes the power branch.
double channel(int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The relative luminance of a colour.
double luminance(QRgb colour) {
    // The weights add up to 1, so black gives 0 and white gives 1.
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) +
           0.0722 * channel(qBlue(colour));
}

// The order of the arguments does not matter. The 0.05 keeps the divisor above zero and bounds the
// result: equal luminances give 1, white against black gives 1.05 / 0.05 = 21.
double contrast(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The luminance of a piece's outline: the outermost ring of its opaque pixels, drawn large enough
// for the ring to be the outline's own colour, the median of the ring.
double outlineLuminance(const std::string& letter) {
    const QImage image = piecePixmap(letter, 120).toImage().convertToFormat(QImage::Format_ARGB32);
    std::vector<double> ring;
    // The outermost rows and columns are left out so that the neighbour test below never reads
    // outside the image.
    for (int y = 1; y + 1 < image.height(); ++y) {
        for (int x = 1; x + 1 < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 255) {
                continue;
            }
            // An opaque pixel counts as edge as soon as one of its eight neighbours is not fully
            // opaque, a half-transparent antialiased one included.
            bool edge = false;
            for (int dy = -1; dy <= 1 && !edge; ++dy) {
                for (int dx = -1; dx <= 1 && !edge; ++dx) {
                    edge = qAlpha(image.pixel(x + dx, y + dy)) < 255;
                }
            }
            if (edge) {
                ring.push_back(luminance(image.pixel(x, y)));
            }
        }
    }
    // Without this stop the median below would be read from an empty vector.
    if (ring.empty()) {
        qFatal("a piece without an opaque outline");
    }
    // Only the middle element has to be in its sorted place, so a full sort is not needed. With an
    // even count the upper of the two middle values is taken: of 4 values, index 2.
    std::nth_element(ring.begin(), ring.begin() + static_cast<long>(ring.size() / 2), ring.end());
    return ring[ring.size() / 2];
}

// The mean colour of a square's inside as the board paints it, clear of the neighbours' edges.
QRgb squareColour(BoardWidget& board, const QImage& painted, int cell) {
    // The rectangle is in widget coordinates and used directly as pixel positions, so the picture
    // must be rendered at scale 1.0. A square must be more than 6 pixels wide and high, or no
    // pixel is left to average.
    const QRect r = board.cellRect(cell).adjusted(3, 3, -3, -3);
    double red = 0;
    double green = 0;
    double blue = 0;
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = painted.pixel(x, y);
            red += qRed(p);
            green += qGreen(p);
            blue += qBlue(p);
            ++n;
        }
    }
    return qRgb(static_cast<int>(std::lround(red / n)), static_cast<int>(std::lround(green / n)),
                static_cast<int>(std::lround(blue / n)));
}

QPalette darkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, Qt::black);
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Highlight, QColor(0, 255, 255));
    return p;
}

}  // namespace

// Each test gets a fresh window from init(), and cleanup() destroys it; the folders are made once
// and outlive them all.
class BoardColoursTest : public QObject {
    Q_OBJECT
    std::optional<Folders> m_folders;
    std::unique_ptr<OpenWindow> m_open;

    MainWindow& window() { return m_open->window; }
    BoardWidget& board() { return m_open->window.board(); }
    QAction* action(const char* name) { return window().findChild<QAction*>(name); }

  private Q_SLOTS:
    void initTestCase() { m_folders.emplace(); }
    void init() {
        // A scheme kept by an earlier test would be picked up by the new window, so the file goes
        // before the window is built.
        QFile::remove(QString::fromStdString(settingsFilePath()));
        m_open = std::make_unique<OpenWindow>();
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
    }
    void cleanup() { m_open.reset(); }

    void everyPieceStandsOutFromEverySquare_data() {
        QTest::addColumn<int>("colours");
        QTest::addColumn<bool>("darkDesktop");
        QTest::newRow("wood") << static_cast<int>(BoardColours::Wood) << false;
        QTest::newRow("plain") << static_cast<int>(BoardColours::Plain) << false;
        QTest::newRow("high contrast") << static_cast<int>(BoardColours::HighContrast) << false;
        QTest::newRow("high contrast, dark desktop")
            << static_cast<int>(BoardColours::HighContrast) << true;
    }
    void everyPieceStandsOutFromEverySquare() {
        QFETCH(int, colours);
        QFETCH(bool, darkDesktop);
        if (darkDesktop) {
            board().setPalette(darkPalette());
        }
        board().setColours(static_cast<BoardColours>(colours));
        // The bare squares: a board without pieces.
        Position empty = window().game().board.position();
        // Pieces left standing would be averaged into the colours of their squares.
        empty.squares = {};
        window().game().board.setPosition(empty);
        const QImage painted = rendered(&board(), 1.0).convertToFormat(QImage::Format_RGB32);

        // Above the highest possible ratio of 21, so the first pair always replaces it and
        // worstCase is filled.
        double worst = 100;
        QString worstCase;
        for (const char* letter : {"K", "Q", "R", "B", "N", "P", "k", "q", "r", "b", "n", "p"}) {
            const double outline = outlineLuminance(letter);
            for (int cell = 0; cell < SquareCount; ++cell) {
                const double ratio =
                    contrast(outline, luminance(squareColour(board(), painted, cell)));
                if (ratio < worst) {
                    worst = ratio;
                    worstCase = QStringLiteral("%1 on %2")
                                    .arg(QLatin1String(letter))
                                    .arg(QString::fromStdString(squareName(cell, {})));
                }
            }
        }
        qInfo("lowest contrast of a piece's outline against a square: %.2f:1 (%s)", worst,
              qPrintable(worstCase));
        QVERIFY2(worst >= 3.0, qPrintable(QStringLiteral("%1:1 for %2").arg(worst).arg(worstCase)));
    }

    void theChoiceIsKeptAndShownInTheMenu() {
        QCOMPARE(board().colours(), BoardColours::Wood);
        QVERIFY(action("menu_vbw")->isChecked());
        action("menu_vbc")->trigger();
        QCOMPARE(board().colours(), BoardColours::HighContrast);
        QVERIFY(!action("menu_vbw")->isChecked());
        SettingsFile settings;
        QCOMPARE(settings.GetProfile("view", "BoardColours"), std::string("contrast"));
        // The next start shows what was chosen.
        m_open.reset();
        // The old window is already gone here. Assignment alone would build the second window
        // while the first still existed.
        m_open = std::make_unique<OpenWindow>();
        QCOMPARE(board().colours(), BoardColours::HighContrast);
        QVERIFY(action("menu_vbc")->isChecked());
    }

    // The column "shown" holds BoardColours as numbers: 0 is Wood, 1 Plain, 2 HighContrast. A
    // known kept word beats the theme; an empty or unknown one leaves the decision to the theme.
    void aHighContrastDesktopChoosesHighContrast_data() {
        QTest::addColumn<QByteArray>("theme");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("shown");
        QTest::newRow("an ordinary theme") << QByteArray("Adwaita") << "" << 0;
        QTest::newRow("GNOME's high contrast") << QByteArray("HighContrast") << "" << 2;
        QTest::newRow("its inverse") << QByteArray("HighContrastInverse") << "" << 2;
        QTest::newRow("a theme named with dashes") << QByteArray("high-contrast:dark") << "" << 2;
        QTest::newRow("a choice kept wins") << QByteArray("HighContrast") << "plain" << 1;
        QTest::newRow("a kept word not known") << QByteArray("Adwaita") << "purple" << 0;
    }
    void aHighContrastDesktopChoosesHighContrast() {
        QFETCH(QByteArray, theme);
        QFETCH(QString, kept);
        QFETCH(int, shown);
        const QByteArray before = qgetenv("GTK_THEME");
        qputenv("GTK_THEME", theme);
        const BoardColours colours = boardColoursToShow(kept.toStdString());
        // Written back before the comparison, because a failing QCOMPARE returns at once and would
        // leave the row's theme set for later rows.
        qputenv("GTK_THEME", before);
        QCOMPARE(static_cast<int>(colours), shown);
    }
};

// The class is declared in this source file, so its generated moc code has to be included here for
// the slots to be found.
QTEST_MAIN(BoardColoursTest)
#include "tst_boardcolours.moc"
