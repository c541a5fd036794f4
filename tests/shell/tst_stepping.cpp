// Stepping through the game on the real window: the arrows, Home and End, a click on a line of
// the move list; the past position painted in place of the game's, marked as not the current
// one; every way back to the game as it stands; the game and its file untouched throughout;
// and the move list keeping its current line in sight as moves are added.
#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QScrollBar>
#include <QTest>

#include <optional>

#include "record/game.h"
#include "shell/gamestepper.h"
#include "windowfixture.h"

using namespace varnel;
using namespace varnel::boardtest;

namespace {

// 1. e2-e4 e7-e5 2. g1-f3 b8-c6 3. f1-c4: five half-moves.
const char* const Opening[][2] = {
    {"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}, {"b8", "c6"}, {"f1", "c4"}};

}  // namespace

class SteppingTest : public QObject {
    Q_OBJECT
    std::optional<Folders> m_folders;
    std::unique_ptr<OpenWindow> m_open;
    std::unique_ptr<BoardMouse> m_mouse;

    MainWindow& window() { return m_open->window; }
    BoardWidget& board() { return m_open->window.board(); }
    GameStepper& stepper() { return m_open->window.stepper(); }
    varnel::Game& game() { return m_open->window.game(); }
    QWindow* handle() { return window().windowHandle(); }
    int cell(const char* square) {
        return cellOfSquareName(square, game().board.position().orientation)->index();
    }
    QString painted(const char* square) { return paintedLetter(board(), cell(square)); }
    QString status() { return window().statusLine()->text(); }
    QAbstractItemView* list() { return window().moveList(); }
    int selectedLine() {
        const QModelIndexList rows = list()->selectionModel()->selectedIndexes();
        return rows.size() == 1 ? rows.front().row() : -1;
    }
    // A line of the move list in the window's coordinates.
    QPoint linePoint(int row) {
        const QRect r = list()->visualRect(list()->model()->index(row, 0));
        return list()->viewport()->mapTo(&window(), r.center());
    }
    void key(Qt::Key k) { QTest::keyClick(handle(), k); }

    void playOpening() {
        for (const auto& d : Opening) {
            m_mouse->drag(cell(d[0]), cell(d[1]));
        }
        QTRY_COMPARE(status(), QStringLiteral("Black to move."));
        // The board takes the keys, as after any click on it.
        board().setFocus();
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

    void theArrowsStepThroughTheGame() {
        playOpening();
        QVERIFY(!board().showingPast());
        QCOMPARE(stepper().halfMoveCount(), 5);

        key(Qt::Key_Left);  // after 2... b8-c6: the bishop still on f1
        QVERIFY(board().showingPast());
        QCOMPARE(stepper().shownHalfMoves(), 4);
        QCOMPARE(painted("f1"), QStringLiteral("B"));
        QCOMPARE(painted("c4"), QString());
        QCOMPARE(painted("c6"), QStringLiteral("n"));
        QCOMPARE(board().lastMoveFrom(), cell("b8"));
        QCOMPARE(board().lastMoveTo(), cell("c6"));
        QCOMPARE(selectedLine(), 1);
        QCOMPARE(status(), QStringLiteral("Shown: after 2... b8-c6; in the game Black is to move. "
                                          "End goes back."));
        // The game itself is where it was.
        QCOMPARE(shown(window(), cell("c4")), QStringLiteral("B"));
        QCOMPARE(game().board.position().sideToMove, Side::Black);

        key(Qt::Key_Home);
        QCOMPARE(stepper().shownHalfMoves(), 0);
        QCOMPARE(painted("e2"), QStringLiteral("P"));
        QCOMPARE(painted("g1"), QStringLiteral("N"));
        QCOMPARE(board().lastMoveFrom(), -1);
        QCOMPARE(selectedLine(), -1);
        QCOMPARE(status(), QStringLiteral("Shown: the starting position; in the game Black is to "
                                          "move. End goes back."));
        key(Qt::Key_Left);  // nothing before the start
        QCOMPARE(stepper().shownHalfMoves(), 0);

        key(Qt::Key_Right);
        QCOMPARE(stepper().shownHalfMoves(), 1);
        QCOMPARE(painted("e4"), QStringLiteral("P"));
        QCOMPARE(painted("e7"), QStringLiteral("p"));
        QCOMPARE(selectedLine(), 0);
        QVERIFY(status().startsWith(QStringLiteral("Shown: after 1. e2-e4;")));

        key(Qt::Key_Down);  // the next line: after 2... b8-c6
        QCOMPARE(stepper().shownHalfMoves(), 4);
        key(Qt::Key_Up);
        QCOMPARE(stepper().shownHalfMoves(), 2);

        // Right past the last half-move is the game as it stands.
        for (int k = 0; k < 4; ++k) {
            key(Qt::Key_Right);
        }
        QVERIFY(!board().showingPast());
        QCOMPARE(painted("c4"), QStringLiteral("B"));
        QCOMPARE(board().lastMoveTo(), cell("c4"));
        QCOMPARE(selectedLine(), -1);
        QCOMPARE(status(), QStringLiteral("Black to move."));
    }

    void aLineOfTheMoveListShowsThePositionAfterIt() {
        playOpening();
        m_mouse->press(linePoint(0));
        m_mouse->release();
        QVERIFY(board().showingPast());
        QCOMPARE(stepper().shownHalfMoves(), 2);
        QCOMPARE(painted("e5"), QStringLiteral("p"));
        QCOMPARE(painted("f3"), QString());
        QCOMPARE(selectedLine(), 0);
        // The list's own keys step too.
        QCOMPARE(QApplication::focusWidget(), list());
        key(Qt::Key_Right);
        QCOMPARE(stepper().shownHalfMoves(), 3);
        QCOMPARE(painted("f3"), QStringLiteral("N"));
        key(Qt::Key_End);
        QVERIFY(!board().showingPast());
        // The last line is the game as it stands: White's half alone.
        m_mouse->press(linePoint(2));
        m_mouse->release();
        QVERIFY(!board().showingPast());
        QCOMPARE(selectedLine(), -1);
    }

    void everyWayBackToTheGameAsItStands_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("End") << "end";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("a click on the board") << "click";
        QTest::newRow("a typed move") << "typed";
        QTest::newRow("Take back") << "takeback";
        QTest::newRow("New") << "new";
    }

    void everyWayBackToTheGameAsItStands() {
        QFETCH(QString, how);
        playOpening();
        key(Qt::Key_Home);
        QVERIFY(board().showingPast());
        int halfMoves = 5;
        if (how == QLatin1String("end")) {
            key(Qt::Key_End);
        } else if (how == QLatin1String("escape")) {
            key(Qt::Key_Escape);
        } else if (how == QLatin1String("click")) {
            // On Black's knight of the starting position, where now stands nothing: the click
            // only brings the game back, it moves nothing.
            m_mouse->click(cell("b8"));
            QVERIFY(!game().board.hold());
            QVERIFY(!board().choosing());
        } else if (how == QLatin1String("typed")) {
            typeOnKeyboard(handle(), QStringLiteral("g8f6"));
            QTest::keyClick(handle(), Qt::Key_Return);
            halfMoves = 6;
        } else if (how == QLatin1String("takeback")) {
            QTest::keyClick(handle(), Qt::Key_T, Qt::ControlModifier);
            halfMoves = 4;
        } else {
            ModalAnswerer answerer;
            answerer.answerMessage(QMessageBox::No);
            window().findChild<QAction*>(QStringLiteral("menu_fn"))->trigger();
            halfMoves = 0;
        }
        QVERIFY(!board().showingPast());
        QCOMPARE(stepper().halfMoveCount(), halfMoves);
        QCOMPARE(stepper().shownHalfMoves(), halfMoves);
        QCOMPARE(selectedLine(), -1);
        QTRY_VERIFY(!status().startsWith(QStringLiteral("Shown:")));
    }

    void steppingLeavesTheGameAndItsFileAsTheyAre() {
        playOpening();
        {
            ModalAnswerer answerer;
            answerer.answerFileDialog(QStringLiteral("stepped"));
            window().findChild<QAction*>(QStringLiteral("menu_fa"))->trigger();
            QVERIFY(answerer.allAnswered());
        }
        const QByteArray saved = fileBytes(QStringLiteral("stepped.vrn"));
        const Position before = game().board.position();
        QCOMPARE(window().windowTitle(), QStringLiteral("Varnel (stepped.vrn)"));

        key(Qt::Key_Home);
        for (int k = 0; k < 3; ++k) {
            key(Qt::Key_Right);
        }
        m_mouse->press(linePoint(1));
        m_mouse->release();
        board().setFocus();
        key(Qt::Key_Left);
        QVERIFY(board().showingPast());
        QVERIFY(!game().board.dirty());
        QCOMPARE(window().windowTitle(), QStringLiteral("Varnel (stepped.vrn)"));
        QVERIFY(game().board.position() == before);
        // Saved while a past position is shown: the game as it stands goes into the file.
        window().findChild<QAction*>(QStringLiteral("menu_fs"))->trigger();
        QCOMPARE(fileBytes(QStringLiteral("stepped.vrn")), saved);
        key(Qt::Key_End);
        QVERIFY(game().board.position() == before);
        QCOMPARE(fileBytes(QStringLiteral("stepped.vrn")), saved);
    }

    void theCurrentLineStaysInSightAsMovesAreAdded() {
        // The knights out and back, until the list holds far more lines than it shows.
        const char* const knights[][2] = {{"g1", "f3"}, {"g8", "f6"}, {"f3", "g1"}, {"f6", "g8"}};
        QScrollBar* bar = list()->verticalScrollBar();
        for (int k = 0; k < 60; ++k) {
            const auto& d = knights[k % 4];
            m_mouse->drag(cell(d[0]), cell(d[1]));
            QCoreApplication::processEvents();
            const int lines = list()->model()->rowCount();
            const QRect last = list()->visualRect(list()->model()->index(lines - 1, 0));
            QVERIFY2(
                list()->viewport()->rect().contains(last),
                qPrintable(QStringLiteral("line %1 out of sight: %2,%3 %4x%5 in %6x%7 bar %8 of %9")
                               .arg(lines)
                               .arg(last.x())
                               .arg(last.y())
                               .arg(last.width())
                               .arg(last.height())
                               .arg(list()->viewport()->width())
                               .arg(list()->viewport()->height())
                               .arg(bar->value())
                               .arg(bar->maximum())));
        }
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        // Stepping back to the start brings the first line into sight, End the last again.
        board().setFocus();
        key(Qt::Key_Home);
        key(Qt::Key_Right);
        QVERIFY(
            list()->viewport()->rect().contains(list()->visualRect(list()->model()->index(0, 0))));
        key(Qt::Key_End);
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), bar->maximum());
    }
};

QTEST_MAIN(SteppingTest)
#include "tst_stepping.moc"
