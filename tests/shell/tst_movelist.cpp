// The move list as a view over the history: after moves, take backs, a new game and a game
// opened from a file it shows exactly the history's lines, which the mail copies; a move
// changes the list by one line; the list stays a list (objectName, font, tab stops).
#include <QAction>
#include <QFontDatabase>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <optional>
#include <string>
#include <vector>

#include "record/gamefile.h"
#include "windowfixture.h"

using namespace varnel;
using namespace varnel::boardtest;

namespace {

using Drags = std::vector<std::pair<const char*, const char*>>;

QStringList historyLines(MainWindow& window) {
    QStringList lines;
    for (const std::string& line : window.game().history.lines()) {
        lines.append(QString::fromStdString(line));
    }
    return lines;
}

}  // namespace

class MoveListTest : public QObject {
    Q_OBJECT
    std::optional<Folders> m_folders;
    std::unique_ptr<OpenWindow> m_open;
    std::unique_ptr<BoardMouse> m_mouse;

    MainWindow& window() { return m_open->window; }
    int cellOf(const char* square) {
        return cellOfSquareName(square, window().game().board.position().orientation)->index();
    }
    void play(const Drags& drags) {
        for (const auto& [from, to] : drags) {
            m_mouse->drag(cellOf(from), cellOf(to));
        }
    }
    void takeBack() { window().findChild<QAction*>(QStringLiteral("menu_et"))->trigger(); }
    // What the list's views are shown: the model's rows once the event loop has run.
    QStringList shownRows() {
        QCoreApplication::processEvents();
        QStringList rows;
        const QAbstractItemModel* model = window().moveList()->model();
        for (int i = 0; i < model->rowCount(); ++i) {
            rows.append(model->index(i, 0).data().toString());
        }
        return rows;
    }

  private Q_SLOTS:
    void initTestCase() { m_folders.emplace(); }

    void init() {
        m_open = std::make_unique<OpenWindow>();
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        m_mouse = std::make_unique<BoardMouse>(window());
    }

    void cleanup() {
        m_mouse->releaseHeld();
        m_mouse.reset();
        m_open.reset();
    }

    void theListShowsTheHistorysLines() {
        const Drags drags = {{"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}, {"b8", "c6"}, {"f1", "c4"}};
        for (const auto& drag : drags) {
            play({drag});
            QCOMPARE(listLines(window()), historyLines(window()));
            QCOMPARE(shownRows(), historyLines(window()));
        }
        QCOMPARE(shownRows().last(), QStringLiteral(" 3. f1-c4, \t"));
        for (int k = 0; k < 3; ++k) {
            takeBack();
            QCOMPARE(shownRows(), historyLines(window()));
        }
        QCOMPARE(shownRows(), QStringList{QStringLiteral(" 1. e2-e4, \te7-e5")});
        window().game().board.setDirty(false);  // New asks nothing
        window().newGame();
        QCOMPARE(shownRows(), QStringList{});
    }

    void aGameOpenedShowsAllItsLines() {
        play({{"e2", "e4"}, {"e7", "e5"}, {"d2", "d4"}});
        QVERIFY(SaveGame(window().game(), window(), "three.vrn"));
        window().newGame();
        window().fileCommands().openPath("three.vrn");
        QCOMPARE(shownRows(), (QStringList{QStringLiteral(" 1. e2-e4, \te7-e5"),
                                           QStringLiteral(" 2. d2-d4, \t")}));
        play({{"d7", "d5"}});
        QCOMPARE(shownRows(), (QStringList{QStringLiteral(" 1. e2-e4, \te7-e5"),
                                           QStringLiteral(" 2. d2-d4, \td7-d5")}));
    }

    void aMoveChangesTheListByOneLine() {
        play({{"e2", "e4"}});
        QCoreApplication::processEvents();
        int inserted = 0;
        int changed = 0;
        int reset = 0;
        QAbstractItemModel* model = window().moveList()->model();
        connect(model, &QAbstractItemModel::rowsInserted, this, [&] { ++inserted; });
        connect(model, &QAbstractItemModel::dataChanged, this, [&] { ++changed; });
        connect(model, &QAbstractItemModel::modelReset, this, [&] { ++reset; });
        play({{"e7", "e5"}});
        play({{"g1", "f3"}});
        QCoreApplication::processEvents();
        QCOMPARE(changed, 1);
        QCOMPARE(inserted, 1);
        QCOMPARE(reset, 0);
    }

    // The list and its scroll bar repaint only what a change changes (a line, a strip that
    // scrolled in, the bar when its handle moves): what the window shows after each move, take
    // back and scroll must still be what painting the whole window afresh gives.
    void theWindowShowsWhatAFreshPaintingShows() {
        const auto settle = [] {
            for (int k = 0; k < 5; ++k) {
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents();
            }
        };
        const auto compareScreen = [&](const QString& when) {
            settle();
            const QImage shown = window()
                                     .screen()
                                     ->grabWindow(window().winId())
                                     .toImage()
                                     .convertToFormat(QImage::Format_RGB32);
            const QImage fresh = window().grab().toImage().convertToFormat(QImage::Format_RGB32);
            QVERIFY2(shown == fresh, qPrintable(when));
        };
        const Drags out = {{"g1", "f3"}, {"g8", "f6"}};
        const Drags back = {{"f3", "g1"}, {"f6", "g8"}};
        // From a list with room to spare to one far longer than it shows.
        for (int k = 0; k < 40; ++k) {
            play(k % 2 == 0 ? out : back);
            compareScreen(QStringLiteral("after move pair %1").arg(k + 1));
        }
        QScrollBar* bar = window().moveList()->verticalScrollBar();
        QVERIFY(bar->isVisible());
        for (int k = 0; k < 3; ++k) {
            takeBack();
            compareScreen(QStringLiteral("after take back %1").arg(k + 1));
        }
        bar->setValue(bar->value() - 1);
        compareScreen(QStringLiteral("scrolled up by one line"));
        bar->setValue(bar->minimum());
        compareScreen(QStringLiteral("scrolled to the top"));
        play({{"g1", "f3"}});
        compareScreen(QStringLiteral("a move while scrolled to the top"));
        bar->setValue(bar->maximum());
        compareScreen(QStringLiteral("scrolled to the end"));
    }

    void theListKeepsItsNameFontAndTabStops() {
        MoveListWidget* list = window().moveList();
        QCOMPARE(list->objectName(), QStringLiteral("move_list"));
        QCOMPARE(list->font().family(),
                 QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
        QCOMPARE(list->tabStopDistance(), list->fontMetrics().averageCharWidth() * 2.5);
    }
};

QTEST_MAIN(MoveListTest)
#include "tst_movelist.moc"
