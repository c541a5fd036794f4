// The program's pictures as the windows get them: every picture loads and draws something at
// the sizes and densities it is shown at, with a transparent background where it stands on other
// things; the pieces are white-and-grey or red and tell each other apart at 32 pixels; the board
// has its light top-left square and its squares where the window puts the cells. Each run leaves
// the renderings in the screenshot folder for review.

#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <QtTest>

#include <cmath>
#include <optional>
#include <string>

#include "shell/artrender.h"
#include "shell/bakedart.h"
#include "shell/piecepictures.h"
#include "tst_artsupport.h"

using namespace varnel;
using namespace varnel::arttest;

namespace {

// Measures the drawn pictures by counting pixels instead of comparing them with stored reference
// images. Pictures come from artPixmap(), piecePixmap() or artIcon(), are turned into a QImage,
// and are reduced by the helpers below to a share, a difference or a mean brightness, which the
// tests hold against limits. Changing a drawing may therefore call for new limits. The baked
// pictures are the exception: they must equal a fresh rendering exactly. The tests share this
// output folder, which initTestCase() creates before any of them saves to it, and the pixmap
// cache, which one test clears.
const QString ArtFolder = QStringLiteral(VARNEL_SCREENSHOT_DIR "/art");

// White pieces in upper case come first, then the black side in lower case. pieceNames_data()
// pairs this array with its list of names by index, so both must keep the same order.
const char* const PieceLetters[12] = {"K", "Q", "R", "B", "N", "P", "k", "q", "r", "b", "n", "p"};

// Counts a pixel as opaque when its alpha is over half, so soft edges fall to one side or the
// other: 512 such pixels of a 32 by 32 picture give 0.5. The image must have pixels, since the
// result is divided by their number.
double opaqueShare(const QImage& image) {
    qint64 opaque = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 128) {
                ++opaque;
            }
        }
    }
    return double(opaque) / (qint64(image.width()) * image.height());
}

// The share of the pixels the art covers fully that pass a test of their colour.
template <typename Test>
double coveredShare(const QImage& image, Test&& test) {
    // Half-covered edge pixels are left out because their colour says little about the art. If 800
    // pixels are fully covered and 720 pass, the share is 0.9, whatever the size of the empty
    // background.
    qint64 covered = 0;
    qint64 passed = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) == 255) {
                ++covered;
                passed += test(QColor(p)) ? 1 : 0;
            }
        }
    }
    // With nothing covered the share is 0, so a blank picture fails the lower limits of the
    // callers instead of dividing by zero.
    return covered == 0 ? 0.0 : double(passed) / covered;
}

// How many pixels differ between the shapes (covered or not) of two pictures of one size.
int shapeDifference(const QImage& a, const QImage& b) {
    int different = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            // Compares two yes-or-no answers, not the alpha values: 200 against 255 is the same
            // shape, 100 against 200 is a difference. The loops follow the size of the first
            // picture, so the second must not be smaller.
            if ((qAlpha(a.pixel(x, y)) > 128) != (qAlpha(b.pixel(x, y)) > 128)) {
                ++different;
            }
        }
    }
    return different;
}

// Mean grey value of the region, from 0 for black to 255 for white. QRect's bottom() and right()
// are the last row and column inside it, hence the <= in both loops. The region must lie within
// the image and not be empty.
double luminance(const QImage& image, const QRect& region) {
    double sum = 0;
    int n = 0;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            sum += qGray(image.pixel(x, y));
            ++n;
        }
    }
    return sum / n;
}

QImage pictureOf(const QString& name, QSize size, qreal ratio = 1.0,
                 Qt::AspectRatioMode mode = Qt::KeepAspectRatio) {
    return artPixmap(name, size, ratio, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

class ArtTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase() { QVERIFY(QDir().mkpath(ArtFolder)); }

    void everyPictureDraws_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("transparent");
        QTest::addColumn<QSize>("shape");
        const QStringList& names = artNames();
        // The count is fixed on purpose of the check: a picture added to or dropped from the list
        // fails here until the number is changed too.
        QCOMPARE(names.size(), 20);
        for (const QString& name : names) {
            const bool board = name == QLatin1String("board");
            // Only the proportions of the shape matter, as the test scales it into each size it
            // draws.
            const QSize shape = board                             ? QSize(288, 281)
                                : name == QLatin1String("switch") ? QSize(1, 2)
                                                                  : QSize(1, 1);
            QTest::newRow(qPrintable(name)) << name << !board << shape;
        }
    }

    void everyPictureDraws() {
        QFETCH(QString, name);
        QFETCH(bool, transparent);
        QFETCH(QSize, shape);

        QSvgRenderer renderer(artPath(name));
        QVERIFY(renderer.isValid());
        const QSizeF box = renderer.viewBoxF().size();
        // The tolerance is tight enough to tell the board from a square: 288 / 281 is about 1.025,
        // while a square box gives 1.
        QVERIFY(qAbs(box.width() / box.height() - double(shape.width()) / shape.height()) < 0.01);

        struct Rendering {
            int size;
            qreal ratio;
        };
        for (const Rendering& r : {Rendering{16, 1}, Rendering{32, 1}, Rendering{32, 2},
                                   Rendering{64, 1}, Rendering{48, 1.5}}) {
            const QString which = QStringLiteral("%1 at %2x%3").arg(name).arg(r.size).arg(r.ratio);
            // Fits the shape into a square of the given side: at 32 the switch becomes 16 by 32
            // and the board 32 by 31, as 31.2 is rounded.
            const QSize logical =
                QSizeF(shape).scaled(QSizeF(r.size, r.size), Qt::KeepAspectRatio).toSize();
            const QPixmap pixmap = artPixmap(name, logical, r.ratio);
            QVERIFY2(!pixmap.isNull(), qPrintable(which));
            QCOMPARE(pixmap.devicePixelRatio(), r.ratio);
            // Pixel widths are rounded up, and the 0.01 keeps a product that lands a hair above a
            // whole number from gaining a pixel: 48 at ratio 1.5 gives 72, not 73.
            QCOMPARE(pixmap.width(), int(std::ceil(logical.width() * r.ratio - 0.01)));
            const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
            const double share = opaqueShare(image);
            if (transparent) {
                // The limits catch a picture that is nearly empty as well as one whose background
                // was filled. At 32 by 32 pixels they allow from 82 to 921 opaque ones.
                QVERIFY2(share > 0.08 && share < 0.9, qPrintable(which));
                const int w = image.width() - 1;
                const int h = image.height() - 1;
                for (const QPoint corner :
                     {QPoint(0, 0), QPoint(w, 0), QPoint(0, h), QPoint(w, h)}) {
                    QVERIFY2(qAlpha(image.pixel(corner)) == 0, qPrintable(which));
                }
            } else {
                QVERIFY2(share > 0.98, qPrintable(which));
            }
            // Saves only the plain renderings at 32 and 64. The file name holds no ratio, so the
            // 32 at double density would overwrite the plain one.
            if (r.ratio == 1 && (r.size == 32 || r.size == 64)) {
                QVERIFY(image.save(ArtFolder + QStringLiteral("/%1-%2.png").arg(name).arg(r.size)));
            }
        }
    }

    void piecesAreWhiteAndGreyOrRed_data() {
        QTest::addColumn<QString>("letter");
        for (const char* letter : PieceLetters) {
            QTest::newRow(letter) << QString::fromLatin1(letter);
        }
    }

    void piecesAreWhiteAndGreyOrRed() {
        QFETCH(QString, letter);
        const std::string piece = letter.toStdString();
        const bool white = letter.at(0).isUpper();
        const QImage image =
            piecePixmap(piece, 64).toImage().convertToFormat(QImage::Format_ARGB32);
        if (white) {
            // White and grey: no colour anywhere, a light body with grey shading and outline.
            const double neutral = coveredShare(image, [](const QColor& c) {
                // Grey means that the strongest and the weakest channel lie close together: (200,
                // 205, 210) has a spread of 10 and passes, (200, 200, 215) has 15 and does not.
                return qMax(c.red(), qMax(c.green(), c.blue())) -
                           qMin(c.red(), qMin(c.green(), c.blue())) <
                       12;
            });
            const double light =
                coveredShare(image, [](const QColor& c) { return c.lightness() > 200; });
            // The ranges for light and grey overlap between 201 and 214, so a pixel there counts
            // in both and the two shares may add up to more than 1.
            const double grey = coveredShare(
                image, [](const QColor& c) { return c.lightness() > 90 && c.lightness() < 215; });
            QVERIFY2(neutral > 0.97 && light > 0.3 && grey > 0.1,
                     qPrintable(QStringLiteral("%1 %2 %3").arg(neutral).arg(light).arg(grey)));
        } else {
            // Red, from the bright body to the dark red outline; the light shading lines are few.
            const double red = coveredShare(image, [](const QColor& c) {
                // Red has to outweigh each other channel by half: (150, 90, 80) passes, as 150 is
                // over 135 and 120, while (150, 110, 80) fails against 165.
                return c.red() > 1.5 * c.green() && c.red() > 1.5 * c.blue();
            });
            const double bright = coveredShare(image, [](const QColor& c) {
                return c.red() > 150 && c.red() > 1.5 * c.green() && c.red() > 1.5 * c.blue();
            });
            QVERIFY2(red > 0.85 && bright > 0.3,
                     qPrintable(QStringLiteral("%1 %2").arg(red).arg(bright)));
        }
        // A piece of either side has the same outline: only the colouring tells them apart.
        const std::string other =
            white ? letter.toLower().toStdString() : letter.toUpper().toStdString();
        const QImage partner =
            piecePixmap(other, 64).toImage().convertToFormat(QImage::Format_ARGB32);
        // Not one pixel may differ. The comparison looks only at which side of half coverage a
        // pixel falls, so the colours of the two sides do not disturb it.
        QCOMPARE(shapeDifference(image, partner), 0);
    }

    void piecesTellApartAt32Pixels() {
        // At the board's size each kind of piece differs from every other in a good part of its
        // outline, so that no two kinds can be taken for each other.
        const char* const kinds[6] = {"K", "Q", "R", "B", "N", "P"};
        // Starting b after a takes each pair once and never a kind with itself, 15 pairs in all.
        // The white pieces are enough here, since the test of the colours finds both sides to have
        // one outline.
        for (int a = 0; a < 6; ++a) {
            for (int b = a + 1; b < 6; ++b) {
                const QImage first = piecePixmap(kinds[a], 32).toImage();
                const QImage second = piecePixmap(kinds[b], 32).toImage();
                const int difference = shapeDifference(first, second);
                // Turns the share back into a pixel count, so that the limit follows the slimmer
                // piece: if that one covers 400 pixels, more than 60 must differ.
                const double smaller = qMin(opaqueShare(first), opaqueShare(second)) * 32 * 32;
                QVERIFY2(difference > 0.15 * smaller,
                         qPrintable(QStringLiteral("%1 and %2: %3 pixels")
                                        .arg(QLatin1String(kinds[a]), QLatin1String(kinds[b]))
                                        .arg(difference)));
            }
        }
    }

    void boardSquares_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("as laid out") << qreal(1);
        QTest::newRow("high density") << qreal(2);
    }

    void boardSquares() {
        QFETCH(qreal, ratio);
        // The window stretches the board to 288 by 281 pixels and puts its 8 by 8 cells at a pitch
        // of 32 pixels, the first 16 pixels from the left and 12 from the top.
        const QImage board =
            pictureOf(QStringLiteral("board"), QSize(288, 281), ratio, Qt::IgnoreAspectRatio);
        QCOMPARE(board.size(), QSize(qRound(288 * ratio), qRound(281 * ratio)));
        double lightest = 255;
        double darkest = 0;
        // A patch of the left border, halfway down. It spans x from 2 to 7 at ratio 1 and so stays
        // clear of the first cells, which begin at 16.
        double frame = luminance(board, QRect(QPoint(2, 130) * ratio, QSize(6, 20) * ratio));
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 8; ++column) {
                // The inside of the square, kept clear of its edges.
                const QRect square(QPoint(16 + 32 * column + 3, 12 + 32 * row + 3) * ratio,
                                   QSize(26, 26) * ratio);
                // Three pixels are left off on every side of a 32 pixel cell, which leaves 26. At
                // ratio 1 the cell in row 0, column 1 is measured from x = 16 + 32 + 3 = 51 and y
                // = 15.
                const double tone = luminance(board, square);
                if ((row + column) % 2 == 0) {
                    // Despite its name this keeps the darkest of the light squares, and darkest
                    // keeps the lightest of the dark ones, so one comparison covers every pair.
                    // Light tones of 210 and 205 leave 205, dark ones of 120 and 125 leave 125;
                    // 205 is over 165, so they pass, and the frame then has to be below 105.
                    lightest = qMin(lightest, tone);
                } else {
                    darkest = qMax(darkest, tone);
                }
            }
        }
        // Every light square, the top-left one first, is lighter than every dark one, and the frame
        // is darker than both.
        QVERIFY2(lightest > darkest + 40,
                 qPrintable(QStringLiteral("%1 / %2").arg(lightest).arg(darkest)));
        QVERIFY2(frame < darkest - 20, qPrintable(QString::number(frame)));
        if (ratio == 1) {
            QVERIFY(board.save(ArtFolder + QStringLiteral("/board.png")));
        }
    }

    void startingPositionForReview() {
        // The board as the window shows it at the start, in both densities, for a look.
        const char* const rows[8] = {"rnbqkbnr", "pppppppp", "",         "",
                                     "",         "",         "PPPPPPPP", "RNBQKBNR"};
        for (const qreal ratio : {qreal(1), qreal(2)}) {
            QPixmap sheet(QSize(288, 281) * ratio);
            // The sheet is created in real pixels. With the ratio set, the painter works in the
            // window's own coordinates, so the same positions serve both densities.
            sheet.setDevicePixelRatio(ratio);
            // A new pixmap holds undefined content, so it is cleared before anything is drawn on
            // it.
            sheet.fill(Qt::transparent);
            QPainter painter(&sheet);
            painter.drawPixmap(
                0, 0,
                artPixmap(QStringLiteral("board"), QSize(288, 281), ratio, Qt::IgnoreAspectRatio));
            for (int row = 0; row < 8; ++row) {
                const std::string line = rows[row];
                for (size_t column = 0; column < line.size(); ++column) {
                    // Empty rows are empty strings and draw nothing. The white king, in row 7 and
                    // column 4, lands at x = 16 + 128 = 144 and y = 12 + 224 = 236.
                    const QPixmap piece = piecePixmap(std::string(1, line[column]), 33, ratio);
                    QVERIFY(!piece.isNull());
                    painter.drawPixmap(QPointF(16 + 32.0 * column, 12 + 32.0 * row), piece);
                }
            }
            // Painting has to be finished before the pixmap is saved, while the painter object
            // itself lives until the end of the loop body.
            painter.end();
            QVERIFY(sheet.save(ArtFolder + QStringLiteral("/position-%1x.png").arg(ratio)));
        }
    }

    void pieceNames_data() {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("name");
        const char* const names[12] = {"wk", "wq", "wr", "wb", "wn", "wp",
                                       "bk", "bq", "br", "bb", "bn", "bp"};
        for (int i = 0; i < 12; ++i) {
            QTest::newRow(PieceLetters[i])
                << QString::fromLatin1(PieceLetters[i]) << QString::fromLatin1(names[i]);
        }
        // From here on an empty name means that the text is no piece. The test then expects a null
        // pixmap and a null icon along with it.
        QTest::newRow("empty cell") << QString() << QString();
        QTest::newRow("not a piece") << QStringLiteral("x") << QString();
        QTest::newRow("upper case not a piece") << QStringLiteral("X") << QString();
        QTest::newRow("two letters") << QStringLiteral("KQ") << QString();
        QTest::newRow("blank") << QStringLiteral(" ") << QString();
        QTest::newRow("digit") << QStringLiteral("1") << QString();
    }

    void pieceNames() {
        QFETCH(QString, letter);
        QFETCH(QString, name);
        const std::string piece = letter.toStdString();
        QCOMPARE(pieceArtName(piece), name);
        QCOMPARE(piecePixmap(piece, 32).isNull(), name.isEmpty());
        QCOMPARE(pieceIcon(piece).isNull(), name.isEmpty());
    }

    // Each row spoils one argument and leaves the others usable, so a failing row points to the
    // one check that let it through.
    void loaderRefusals_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("unknown picture") << QStringLiteral("castle") << QSize(32, 32) << qreal(1);
        QTest::newRow("path instead of a name")
            << QStringLiteral("../art/wk") << QSize(32, 32) << qreal(1);
        QTest::newRow("empty size") << QStringLiteral("wk") << QSize(0, 32) << qreal(1);
        QTest::newRow("negative size") << QStringLiteral("wk") << QSize(-5, -5) << qreal(1);
        QTest::newRow("zero ratio") << QStringLiteral("wk") << QSize(32, 32) << qreal(0);
        QTest::newRow("negative ratio") << QStringLiteral("wk") << QSize(32, 32) << qreal(-2);
    }

    void loaderRefusals() {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(qreal, ratio);
        QVERIFY(artPixmap(name, size, ratio).isNull());
    }

    void drawnOnceThenCached() {
        const QPixmap first = piecePixmap("N", 40, 2);
        const QPixmap second = piecePixmap("N", 40, 2);
        // Pixmaps have the same cache key only when they share their data; a second drawing would
        // get a new key even with identical pixels.
        QCOMPARE(second.cacheKey(), first.cacheKey());
        // Another size or density is a picture of its own.
        QVERIFY(piecePixmap("N", 41, 2).cacheKey() != first.cacheKey());
        QVERIFY(piecePixmap("N", 40, 1).cacheKey() != first.cacheKey());
    }

    void iconsDrawAtButtonSizes_data() {
        QTest::addColumn<QString>("name");
        for (const char* name :
             {"icon", "open", "mail", "fetch", "options", "exit", "switch", "wq"}) {
            QTest::newRow(name) << QString::fromLatin1(name);
        }
    }

    void iconsDrawAtButtonSizes() {
        QFETCH(QString, name);
        const QIcon icon = artIcon(name);
        QVERIFY(!icon.isNull());
        // An icon may hand out a smaller pixmap than the one asked for, so the test looks at the
        // content and not at the exact size.
        for (const int side : {16, 32, 48}) {
            const QImage image =
                icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
            QVERIFY(!image.isNull());
            QVERIFY2(opaqueShare(image) > 0.08, qPrintable(QString::number(side)));
        }
        // An unknown name has to give a null icon, not one that merely draws nothing.
        QVERIFY(artIcon(QStringLiteral("castle")).isNull());
    }

    // The pictures drawn at build time are the pictures the program draws from the SVG at the
    // same size, pixel for pixel, and the program hands out those.
    void bakedPicturesAreTheDrawnOnes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<int>("mode");
        const QList<BakedArtEntry> entries = bakedArtEntries();
        // Without entries there would be nothing to compare, so an empty list counts as a failure
        // here.
        QVERIFY(!entries.isEmpty());
        for (const BakedArtEntry& e : entries) {
            const QString row =
                QStringLiteral("%1 %2x%3").arg(e.name).arg(e.pixels.width()).arg(e.pixels.height());
            // The aspect mode travels through the table as an int and is cast back in the test.
            QTest::newRow(qPrintable(row)) << e.name << e.pixels << int(e.mode);
        }
    }

    void bakedPicturesAreTheDrawnOnes() {
        QFETCH(QString, name);
        QFETCH(QSize, pixels);
        QFETCH(int, mode);
        const auto aspect = static_cast<Qt::AspectRatioMode>(mode);
        const std::optional<QImage> baked = bakedArt(name, pixels, aspect);
        // Must come before the value is used below, as bakedArt() answers with an empty optional
        // for a size it does not hold.
        QVERIFY(baked.has_value());
        const QImage drawn = renderArt(artPath(name), pixels, aspect).toImage();
        QCOMPARE(drawn.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(baked->size(), drawn.size());
        QVERIFY(*baked == drawn);
        // Earlier tests or rows may have left this picture in the cache. Clearing it makes
        // artPixmap() fetch the picture anew, so the comparison is not with a leftover.
        QPixmapCache::clear();
        const QImage shown = artPixmap(name, pixels, 1.0, aspect).toImage();
        QVERIFY(shown == drawn);
        // Another size is drawn from the SVG.
        QVERIFY(!bakedArt(name, pixels + QSize(1, 1), aspect).has_value());
        // The size one pixel larger both ways has to be missing from the baked set and still be
        // delivered in full. Baking a picture at 32 by 32 and also at 33 by 33 in the same mode
        // would therefore break this test.
        QCOMPARE(artPixmap(name, pixels + QSize(1, 1), 1.0, aspect).size(), pixels + QSize(1, 1));
    }
};

int main(int argc, char** argv) {
    // Set up ahead of the application and outliving it. qExec() returns 0 only when no test
    // failed, which makes it the exit code of the program.
    Environment env;
    QApplication app(argc, argv);
    ArtTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_art.moc"
