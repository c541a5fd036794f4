// The board on a screen of two device pixels per logical pixel, at the window's design size and
// made larger: pieces and board are drawn from their vector art at the screen's resolution and
// at the size they are shown at, not enlarged from a smaller picture.
#include <QApplication>
#include <QPainter>
#include <QTest>

#include <optional>

#include "shell/piecepictures.h"
#include "shell/windowlayout.h"
#include "windowfixture.h"

using namespace varnel;
using namespace varnel::boardtest;

namespace {

constexpr qreal Ratio = 2.0;

// The board's art alone, as the board widget places it, on a transparent image of its size.
QImage bareBoard(BoardWidget& board) {
    QImage image(board.size() * Ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(Ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QRect picture = board.boardPictureRect();
    painter.drawPixmap(picture.topLeft(), artPixmap(QStringLiteral("board"), picture.size(), Ratio,
                                                    Qt::IgnoreAspectRatio));
    return image;
}

// The bare board with a piece's picture centred in a cell.
QImage withPiece(BoardWidget& board, int cell, const QPixmap& piece) {
    QImage image = bareBoard(board);
    QPainter painter(&image);
    const QPointF corner = QRectF(board.cellRect(cell)).center() -
                           QPointF(piece.width(), piece.height()) / (2 * piece.devicePixelRatio());
    painter.drawPixmap(corner, piece);
    return image;
}

// A cell without its edge lines, where neighbouring squares overlap.
QRect inside(BoardWidget& board, int cell) {
    return board.cellRect(cell).adjusted(2, 2, -2, -2);
}

}  // namespace

class BoardSharpnessTest : public QObject {
    Q_OBJECT
    std::optional<Folders> m_folders;
    std::unique_ptr<OpenWindow> m_open;
    QSize m_design;

    MainWindow& window() { return m_open->window; }
    BoardWidget& board() { return m_open->window.board(); }

    // Gives the client the size of a row: "design", or "larger" (the board at half as large
    // again, a scale that puts the cells' edges between device pixels of the design).
    void sizeClient(const QString& size) {
        QSize client = m_design;
        if (size == QLatin1String("larger")) {
            const double dpi = window().dotsPerInch();
            const int width =
                layout::ClientWidth - layout::MoveList.left + 3 * layout::MoveList.left / 2;
            const int height =
                layout::ClientHeight + layout::BoardArea.height / 2 + layout::BoardArea.height % 2;
            client = QSize(layout::toPixels(width, dpi), layout::toPixels(height, dpi));
        }
        QWidget* area = window().centralWidget();
        window().resize(window().size() + client - area->size());
        QTRY_COMPARE(area->size(), client);
        if (size == QLatin1String("larger")) {
            QVERIFY(board().scale() > 1.45 && board().scale() < 1.55);
        } else {
            QCOMPARE(board().scale(), 1.0);
        }
    }

  private Q_SLOTS:
    void initTestCase() {
        m_folders.emplace();
        m_open = std::make_unique<OpenWindow>();
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        QCOMPARE(window().devicePixelRatioF(), 2.0);
        QCOMPARE(board().devicePixelRatioF(), 2.0);
        // The test screen is smaller than the design at this scale, so the window opened
        // smaller; the design size is still one it may be given.
        m_design = QSize(layout::toPixels(layout::ClientWidth, window().dotsPerInch()),
                         layout::toPixels(layout::ClientHeight, window().dotsPerInch()));
    }

    void cleanupTestCase() { m_open.reset(); }

    void piecesAreDrawnAtTheScreensResolution_data() {
        QTest::addColumn<QString>("size");
        QTest::addColumn<int>("cell");
        QTest::addColumn<QString>("letter");
        for (const char* size : {"design", "larger"}) {
            const QByteArray at = QByteArray(", ") + size;
            QTest::newRow(("white king" + at).constData()) << size << 60 << "K";
            QTest::newRow(("black knight" + at).constData()) << size << 1 << "n";
            QTest::newRow(("white pawn" + at).constData()) << size << 52 << "P";
        }
    }

    void piecesAreDrawnAtTheScreensResolution() {
        QFETCH(QString, size);
        QFETCH(int, cell);
        QFETCH(QString, letter);
        const int designSide = layout::toPixels(layout::SquareSize, window().dotsPerInch());
        sizeClient(size);
        QCOMPARE(shown(window(), cell), letter);
        const QRect square = board().cellRect(cell);
        const int side = std::min(square.width(), square.height());
        // The cells stay square, a pixel of rounding aside.
        QVERIFY(qAbs(square.width() - square.height()) <= 1);

        const QImage drawn = devicePart(rendered(&board(), Ratio), inside(board(), cell));
        const QPixmap sharp = piecePixmap(letter.toStdString(), side, Ratio);
        QCOMPARE(sharp.size(), QSize(side, side) * Ratio);
        QVERIFY(largestDifference(drawn, devicePart(withPiece(board(), cell, sharp),
                                                    inside(board(), cell))) <= 2);

        // A picture of the logical size, enlarged, would look different: blurred edges.
        const QPixmap enlarged = QPixmap::fromImage(
            piecePixmap(letter.toStdString(), side, 1.0)
                .toImage()
                .scaled(sharp.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        QVERIFY(largestDifference(drawn, devicePart(withPiece(board(), cell, enlarged),
                                                    inside(board(), cell))) > 40);

        if (size == QLatin1String("larger")) {
            QVERIFY(side > designSide * 14 / 10);
            // Nor is it the design size's sharp picture, enlarged to the larger cell.
            QPixmap grown = QPixmap::fromImage(
                piecePixmap(letter.toStdString(), designSide, Ratio)
                    .toImage()
                    .scaled(sharp.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            grown.setDevicePixelRatio(Ratio);
            QVERIFY(largestDifference(drawn, devicePart(withPiece(board(), cell, grown),
                                                        inside(board(), cell))) > 40);
        }
    }

    void theBoardIsDrawnAtTheScreensResolution_data() {
        QTest::addColumn<QString>("size");
        QTest::newRow("design") << "design";
        QTest::newRow("larger") << "larger";
    }

    void theBoardIsDrawnAtTheScreensResolution() {
        QFETCH(QString, size);
        sizeClient(size);
        // Rows 6 to 3 hold no piece at the start: there the board shows alone.
        const QRect picture = board().boardPictureRect();
        const QRect empty(QPoint(picture.left(), board().cellRect(16).top() + 2),
                          QPoint(picture.right(), board().cellRect(47).bottom() - 2));
        const QImage drawn = devicePart(rendered(&board(), Ratio), empty);
        QVERIFY(largestDifference(drawn, devicePart(bareBoard(board()), empty)) <= 2);

        // The picture at the logical size, enlarged, would differ.
        QImage enlarged(board().size() * Ratio, QImage::Format_ARGB32_Premultiplied);
        enlarged.setDevicePixelRatio(Ratio);
        enlarged.fill(Qt::transparent);
        {
            QPainter painter(&enlarged);
            const QImage small =
                artPixmap(QStringLiteral("board"), picture.size(), 1.0, Qt::IgnoreAspectRatio)
                    .toImage()
                    .scaled(picture.size() * Ratio, Qt::IgnoreAspectRatio,
                            Qt::SmoothTransformation);
            painter.drawImage(QRectF(picture), small);
        }
        QVERIFY(largestDifference(drawn, devicePart(enlarged, empty)) > 40);
    }
};

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    BoardSharpnessTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_boardsharpness.moc"
