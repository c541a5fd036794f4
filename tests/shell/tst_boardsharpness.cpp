// The board on a screen of two device pixels per logical pixel: pieces and board are drawn from
// their vector art at the screen's resolution, not enlarged from a small picture.
#include <QApplication>
#include <QTest>

#include <optional>

#include "boardtestsupport.h"
#include "shell/piecepictures.h"

using namespace varnel;
using namespace varnel::boardtest;

namespace {

// What a widget paints itself, on a transparent image of the screen's density.
QImage rendered(QWidget* widget, qreal ratio) {
    QImage image(widget->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// The largest difference of one colour channel between two images of the same size.
int largestDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            largest =
                std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

}  // namespace

class BoardSharpnessTest : public QObject {
    Q_OBJECT
    std::optional<Folders> m_folders;
    std::unique_ptr<OpenWindow> m_open;

    Board& board() { return m_open->window; }

  private Q_SLOTS:
    void initTestCase() {
        m_folders.emplace();
        m_open = std::make_unique<OpenWindow>();
        QVERIFY(QTest::qWaitForWindowExposed(&board()));
        QCOMPARE(board().devicePixelRatioF(), 2.0);
    }

    void cleanupTestCase() { m_open.reset(); }

    void piecesAreDrawnAtTheScreensResolution_data() {
        QTest::addColumn<int>("cell");
        QTest::addColumn<QString>("letter");
        QTest::newRow("white king") << 60 << "K";
        QTest::newRow("black knight") << 1 << "n";
        QTest::newRow("white pawn") << 52 << "P";
    }

    void piecesAreDrawnAtTheScreensResolution() {
        QFETCH(int, cell);
        QFETCH(QString, letter);
        PieceImage* square = board().squares().cell(cell);
        QCOMPARE(QString::fromStdString(square->letter()), letter);
        const QImage drawn = rendered(square, 2.0);
        QCOMPARE(drawn.size(), square->size() * 2);
        const QPixmap sharp = piecePixmap(letter.toStdString(), square->width(), 2.0);
        QCOMPARE(sharp.size(), square->size() * 2);
        QVERIFY(largestDifference(drawn, sharp.toImage()) <= 2);

        // A picture of the logical size, enlarged, would look different: blurred edges.
        const QImage enlarged =
            piecePixmap(letter.toStdString(), square->width(), 1.0)
                .toImage()
                .scaled(drawn.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QVERIFY(largestDifference(drawn, enlarged) > 40);
    }

    void theBoardIsDrawnAtTheScreensResolution() {
        auto* picture = board().findChild<QWidget*>(QStringLiteral("Image1"));
        QVERIFY(picture != nullptr);
        const QImage drawn = rendered(picture, 2.0);
        const QPixmap sharp =
            artPixmap(QStringLiteral("board"), picture->size(), 2.0, Qt::IgnoreAspectRatio);
        QCOMPARE(sharp.size(), drawn.size());
        QVERIFY(largestDifference(drawn, sharp.toImage()) <= 2);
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
