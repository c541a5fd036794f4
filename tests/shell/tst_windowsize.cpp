// The main window's size: made larger, the board grows by one scale in both directions and the
// rest of the window makes room for it; it never gets smaller than its design size; and the size
// it closes at is kept in the settings and used by the next window that opens.
#include <QAction>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <optional>

#include "app/settingsfile.h"
#include "shell/windowlayout.h"
#include "windowfixture.h"

using namespace varnel;
using namespace varnel::boardtest;

namespace {

QRect inClient(MainWindow& window, const QRect& inBoard) {
    return inBoard.translated(window.board().mapTo(window.centralWidget(), QPoint(0, 0)));
}

// The design rectangle of a part of the board grown by scale: from the client's left edge
// across, and from the board's top down.
QRectF grown(const QRect& design, double scale, double boardTop) {
    return QRectF(design.x() * scale, boardTop + (design.y() - boardTop) * scale,
                  design.width() * scale, design.height() * scale);
}

// The rectangles agree to a pixel of rounding at each edge.
bool near(const QRect& actual, const QRectF& expected) {
    const auto close = [](double a, double b) { return std::abs(a - b) <= 1.0; };
    return close(actual.left(), expected.left()) && close(actual.top(), expected.top()) &&
           close(actual.x() + actual.width(), expected.right()) &&
           close(actual.y() + actual.height(), expected.bottom());
}

QString describe(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString describe(const QRectF& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

}  // namespace

class WindowSizeTest : public QObject {
    Q_OBJECT
    std::optional<Folders> m_folders;
    std::unique_ptr<OpenWindow> m_open;
    std::unique_ptr<BoardMouse> m_mouse;

    MainWindow& window() { return m_open->window; }
    BoardWidget& board() { return m_open->window.board(); }
    QWidget* client() { return m_open->window.centralWidget(); }
    double dpi() { return m_open->window.dotsPerInch(); }
    QSize design() {
        return QSize(layout::toPixels(layout::ClientWidth, dpi()),
                     layout::toPixels(layout::ClientHeight, dpi()));
    }
    static QString settingsPath() { return QString::fromStdString(settingsFilePath()); }

    // Resizes the window so that its client gets the size asked for, as far as the window lets
    // it.
    void resizeClient(QSize size) {
        window().resize(window().size() + size - client()->size());
        QCoreApplication::processEvents();
    }

    void keep(const QString& width, const QString& height) {
        SettingsFile settings;
        settings.WriteProfile("window", "ClientWidth", width.toStdString());
        settings.WriteProfile("window", "ClientHeight", height.toStdString());
    }

    int twips(int pixels) { return static_cast<int>(std::lround(pixels * 1440.0 / dpi())); }

  private Q_SLOTS:
    void initTestCase() { m_folders.emplace(); }

    void init() {
        QFile::remove(settingsPath());
        m_open = std::make_unique<OpenWindow>();
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        m_mouse = std::make_unique<BoardMouse>(window());
    }

    void cleanup() {
        m_mouse->releaseHeld();
        m_mouse.reset();
        m_open.reset();
    }

    void theBoardGrowsWithTheWindow_data() {
        QTest::addColumn<QSize>("extra");    // pixels added to the design size
        QTest::addColumn<QString>("limit");  // what keeps the board from growing further
        QTest::newRow("wider only: the move list takes it") << QSize(120, 0) << "height";
        QTest::newRow("taller only: the move list takes it") << QSize(0, 90) << "width";
        QTest::newRow("both, the height limits the board") << QSize(180, 60) << "height";
        QTest::newRow("both, the width limits the board") << QSize(60, 140) << "width";
        QTest::newRow("both by a third") << QSize(180, 130) << "height";
    }

    void theBoardGrowsWithTheWindow() {
        QFETCH(QSize, extra);
        QFETCH(QString, limit);
        const bool grows = extra.width() > 0 && extra.height() > 0;
        const double d = dpi();
        // The board's parts as they stand at the design size.
        QList<QRect> designCells;
        for (int i = 0; i < SquareCount; ++i) {
            designCells.append(inClient(window(), board().cellRect(i)));
        }
        const QRect designSpare = inClient(window(), board().cellRect(SpareIndex));
        const QRect designPicture = inClient(window(), board().boardPictureRect());
        const QRect designFiles = inClient(window(), board().fileLabelRect());
        QList<QRect> designRanks;
        for (int row = 0; row < 8; ++row) {
            designRanks.append(inClient(window(), board().rankLabelRect(row)));
        }
        auto* switchButton = window().findChild<QToolButton*>(QStringLiteral("switch"));
        const QRect designSwitch = switchButton->geometry();
        const QRect designList = window().moveList()->geometry();

        const QSize size = design() + extra;
        resizeClient(size);
        QCOMPARE(client()->size(), size);
        const double scale = board().scale();
        if (!grows) {
            QCOMPARE(scale, 1.0);
        } else {
            QVERIFY2(scale > 1.05, qPrintable(QString::number(scale)));
        }
        const double boardTop = layout::toPixels(layout::BoardPictureRect.top, d);

        // Every cell grows by the same scale and stays square; the SpareCell with them.
        for (int i = 0; i < SquareCount; ++i) {
            const QRect cell = inClient(window(), board().cellRect(i));
            const QRectF expected = grown(designCells[i], scale, boardTop);
            QVERIFY2(near(cell, expected),
                     qPrintable(QStringLiteral("cell %1: %2, not %3")
                                    .arg(i)
                                    .arg(describe(cell), describe(expected))));
            QVERIFY(qAbs(cell.width() - cell.height()) <= 1);
        }
        const QRect spare = inClient(window(), board().cellRect(SpareIndex));
        QVERIFY(near(spare, grown(designSpare, scale, boardTop)));
        QCOMPARE(spare.top(), inClient(window(), board().cellRect(0)).top());
        QVERIFY(spare.left() > inClient(window(), board().cellRect(7)).right());
        QVERIFY(near(inClient(window(), board().boardPictureRect()),
                     grown(designPicture, scale, boardTop)));

        // The labels follow their rows and columns.
        for (int row = 0; row < 8; ++row) {
            const QRect label = inClient(window(), board().rankLabelRect(row));
            QVERIFY(near(label, grown(designRanks[row], scale, boardTop)));
            const QRect first = inClient(window(), board().cellRect(8 * row));
            QVERIFY(qAbs(label.center().y() - first.center().y()) <= 1);
            QVERIFY(label.right() < first.left());
        }
        const QRect files = inClient(window(), board().fileLabelRect());
        QVERIFY(near(files, grown(designFiles, scale, boardTop)));
        QVERIFY(files.top() >= inClient(window(), board().cellRect(56)).bottom());
        QCOMPARE(board().fileLabelText(),
                 QStringLiteral("   A      B      C      D      E      F      G      H"));
        QVERIFY(near(switchButton->geometry(), grown(designSwitch, scale, boardTop)));
        QVERIFY(switchButton->isVisible());

        // The board stays inside the client; the move list stands right of it, keeps its
        // margins to the client's edges and takes the rest; the title box spans the board.
        const QRect area = client()->rect();
        QVERIFY(area.contains(board().geometry()));
        for (const QRect& part : {inClient(window(), board().cellRect(63)), spare, files}) {
            QVERIFY(area.contains(part));
        }
        const QRect list = window().moveList()->geometry();
        QVERIFY2(list.left() > spare.right(), qPrintable(describe(list)));
        QVERIFY(list.left() > board().geometry().right());
        QCOMPARE(area.right() - list.right(), design().width() - 1 - designList.right());
        QCOMPARE(area.bottom() - list.bottom(), design().height() - 1 - designList.bottom());
        QCOMPARE(list.top(), designList.top());
        QVERIFY(list.width() >= designList.width());
        if (!grows) {
            QCOMPARE(list.size(), designList.size() + extra);
        }
        // The board takes all the room it is given: held by the height, it keeps the design's
        // margin below; held by the width, the move list keeps its design width.
        if (limit == QLatin1String("height")) {
            QVERIFY(qAbs((area.bottom() - files.bottom()) -
                         (design().height() - 1 - designFiles.bottom())) <= 1);
        } else {
            QVERIFY(qAbs(list.width() - designList.width()) <= 1);
        }
        const QRect title = window().titleBox()->geometry();
        const QRect picture = inClient(window(), board().boardPictureRect());
        QVERIFY(title.left() <= picture.left() + 1);
        QVERIFY(title.right() >= picture.right() - 1);
        QVERIFY(title.right() < list.left());
        const auto* strip = window().findChild<QWidget*>(QStringLiteral("tool_strip"));
        QCOMPARE(strip->width(), area.width());

        // A drag lands where the pointer lets go, also on the line two squares share.
        m_mouse->drag(52, 36);  // e2-e4
        QCOMPARE(shown(window(), 36), QStringLiteral("P"));
        QCOMPARE(paintedLetter(board(), 36), QStringLiteral("P"));
        QCOMPARE(paintedLetter(board(), 52), QString());
        const QRect e5 = board().cellRect(28);
        const QRect e6 = board().cellRect(20);
        QVERIFY(e5.intersects(e6));
        m_mouse->press(m_mouse->cellCentre(12));
        m_mouse->moveTo(m_mouse->boardPoint(QPoint(e5.center().x(), e5.top())));
        m_mouse->release();
        QCOMPARE(shown(window(), 28), QStringLiteral("p"));  // e7-e5, the later square
        QCOMPARE(shown(window(), 20), QString());
        QCOMPARE(listLines(window()), QStringList{QStringLiteral(" 1. e2-e4, \te7-e5")});
        QCOMPARE(paintedLetter(board(), 28), QStringLiteral("p"));
        // And the piece under the pointer has the cells' size.
        m_mouse->press(m_mouse->cellCentre(62));
        QCOMPARE(board().dragPictureRect().size(), board().cellRect(62).size());
        m_mouse->moveTo(m_mouse->cellCentre(45));
        m_mouse->release();
        QCOMPARE(shown(window(), 45), QStringLiteral("N"));
    }

    void theWindowIsNeverSmallerThanItsDesign_data() {
        QTest::addColumn<QSize>("asked");
        QTest::newRow("far smaller") << QSize(100, 80);
        QTest::newRow("narrower") << QSize(-60, 0);
        QTest::newRow("lower") << QSize(0, -60);
    }

    void theWindowIsNeverSmallerThanItsDesign() {
        QFETCH(QSize, asked);
        const QSize size = asked.width() > 0 ? asked : design() + asked;
        resizeClient(size);
        QCOMPARE(client()->size(), design());
        QCOMPARE(board().scale(), 1.0);
        QCOMPARE(inClient(window(), board().cellRect(0)),
                 layout::toPixels(layout::cellRect(0), dpi()));
        QCOMPARE(window().moveList()->geometry(), layout::toPixels(layout::MoveList, dpi()));
    }

    void theClientSizeIsKeptWhenTheWindowCloses_data() {
        QTest::addColumn<QSize>("extra");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("larger") << QSize(150, 110) << false;
        QTest::newRow("wider only") << QSize(90, 0) << false;
        QTest::newRow("the design size") << QSize(0, 0) << false;
        QTest::newRow("a cancelled close keeps nothing") << QSize(150, 110) << true;
    }

    void theClientSizeIsKeptWhenTheWindowCloses() {
        QFETCH(QSize, extra);
        QFETCH(bool, cancelled);
        // A program state of its own, whose first window goes before the next one comes.
        Application app;
        auto first = std::make_unique<MainWindow>(app);
        first->open();
        QVERIFY(QTest::qWaitForWindowExposed(first.get()));
        const QSize size = design() + extra;
        first->resize(first->size() + size - first->centralWidget()->size());
        QCOMPARE(first->centralWidget()->size(), size);
        // The larger window still fits the screen, so nothing cuts it at the next opening.
        const QRect room = first->screen()->availableGeometry();
        QVERIFY(first->frameGeometry().width() <= room.width());
        QVERIFY(first->frameGeometry().height() <= room.height());

        ModalAnswerer answerer;
        if (cancelled) {
            BoardMouse(*first).drag(52, 36);
            answerer.answerMessage(QMessageBox::Cancel);
        }
        QSignalSpy ended(first.get(), &MainWindow::programEnded);
        first->findChild<QAction*>(QStringLiteral("menu_fx"))->trigger();
        QCOMPARE(ended.count(), cancelled ? 0 : 1);
        QCOMPARE(first->isVisible(), cancelled);

        // Read back from the file, as the next start reads it.
        const SettingsFile settings;
        if (cancelled) {
            QCOMPARE(answerer.seen.size(), 1);
            QCOMPARE(settings.sectionEntries("window").size(), std::size_t(0));
            return;
        }
        QCOMPARE(answerer.seen, QStringList());
        QCOMPARE(profileNumber(settings.GetProfile("window", "ClientWidth")), twips(size.width()));
        QCOMPARE(profileNumber(settings.GetProfile("window", "ClientHeight")),
                 twips(size.height()));

        // The next window opens at that size, with the board grown as it was.
        const double scaleAtClose = first->board().scale();
        const QRect cornerAtClose = first->board().cellRect(63);
        first.reset();
        MainWindow next(app);
        QCOMPARE(next.keptClientSize(), size);
        next.open();
        QVERIFY(QTest::qWaitForWindowExposed(&next));
        QCOMPARE(next.centralWidget()->size(), size);
        QCOMPARE(next.board().scale(), scaleAtClose);
        QCOMPARE(next.board().cellRect(63), cornerAtClose);
    }

    void aWindowOpensAtTheKeptSize_data() {
        QTest::addColumn<QString>("width");  // the kept values as the file holds them
        QTest::addColumn<QString>("height");
        QTest::addColumn<QSize>("extra");  // pixels beyond the design size it opens at
        QTest::newRow("none kept") << QString() << QString() << QSize(0, 0);
        QTest::newRow("larger") << QString::number(layout::ClientWidth + 1500)
                                << QString::number(layout::ClientHeight + 900) << QSize(100, 60);
        QTest::newRow("in the file's blank-led form")
            << QStringLiteral(" %1").arg(layout::ClientWidth + 1500)
            << QStringLiteral(" %1").arg(layout::ClientHeight + 900) << QSize(100, 60);
        QTest::newRow("smaller than the design")
            << QStringLiteral("4000") << QStringLiteral("3000") << QSize(0, 0);
        QTest::newRow("narrower but taller")
            << QStringLiteral("6000") << QString::number(layout::ClientHeight + 900)
            << QSize(0, 60);
        QTest::newRow("not numbers")
            << QStringLiteral("wide") << QStringLiteral("tall") << QSize(0, 0);
        QTest::newRow("negative") << QStringLiteral("-9000") << QStringLiteral("-9000")
                                  << QSize(0, 0);
    }

    void aWindowOpensAtTheKeptSize() {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QSize, extra);
        if (!width.isNull()) {
            keep(width, height);
        }
        Application app;
        MainWindow opened(app);
        opened.open();
        QVERIFY(QTest::qWaitForWindowExposed(&opened));
        // 15 twips to the pixel at the 96 dots per inch of the test screen.
        QCOMPARE(dpi(), 96.0);
        QCOMPARE(opened.centralWidget()->size(), design() + extra);
        QCOMPARE(opened.keptClientSize(), design() + extra);
        QVERIFY(opened.centralWidget()->rect().contains(opened.board().geometry()));
    }

    void aKeptSizeLargerThanTheScreenIsCutToIt() {
        keep(QStringLiteral("150000"), QStringLiteral("150000"));
        Application app;
        MainWindow opened(app);
        opened.open();
        QVERIFY(QTest::qWaitForWindowExposed(&opened));
        const QRect room = opened.screen()->availableGeometry();
        QVERIFY(opened.centralWidget()->width() > design().width());
        QVERIFY(opened.centralWidget()->height() > design().height());
        // The window with its menu bar fits the screen; the frame, which the window system adds
        // once the window is shown, aside.
        QVERIFY2(opened.width() <= room.width() && opened.height() <= room.height(),
                 qPrintable(describe(opened.geometry()) + QStringLiteral(" on ") + describe(room)));
        QVERIFY(opened.centralWidget()->rect().contains(opened.board().geometry()));
    }

    void aSizeCutToTheScreenIsNotKeptOverThePlayers_data() {
        QTest::addColumn<bool>("resized");  // the player made the cut window smaller still
        QTest::newRow("closed as it opened: the player's size stays") << false;
        QTest::newRow("resized by the player: that size is kept") << true;
    }

    void aSizeCutToTheScreenIsNotKeptOverThePlayers() {
        QFETCH(bool, resized);
        keep(QStringLiteral("150000"), QStringLiteral("150000"));
        Application app;
        auto opened = std::make_unique<MainWindow>(app);
        opened->open();
        QVERIFY(QTest::qWaitForWindowExposed(opened.get()));
        const QSize cut = opened->centralWidget()->size();
        QVERIFY(cut.width() < layout::toPixels(150000, dpi()));
        QSize closedAt = cut;
        if (resized) {
            closedAt = design() + QSize(40, 30);
            opened->resize(opened->size() + closedAt - opened->centralWidget()->size());
            QCOMPARE(opened->centralWidget()->size(), closedAt);
        }
        QSignalSpy ended(opened.get(), &MainWindow::programEnded);
        opened->findChild<QAction*>(QStringLiteral("menu_fx"))->trigger();
        QCOMPARE(ended.count(), 1);
        const SettingsFile settings;
        QCOMPARE(profileNumber(settings.GetProfile("window", "ClientWidth")),
                 resized ? twips(closedAt.width()) : 150000);
        QCOMPARE(profileNumber(settings.GetProfile("window", "ClientHeight")),
                 resized ? twips(closedAt.height()) : 150000);
    }
};

QTEST_MAIN(WindowSizeTest)
#include "tst_windowsize.moc"
