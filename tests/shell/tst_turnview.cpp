// View > Turn Board on the real window: the board drawn, labelled and pressed from the other
// side, while the game, its recorded orientation, its cells and its file stay exactly as they
// are; moves made on the turned view are the moves made on the board as the game lies.
#include <QAction>
#include <QTest>
#include <QToolButton>

#include <optional>

#include "record/game.h"
#include "windowfixture.h"

using namespace varnel;
using namespace varnel::boardtest;

namespace {

const QString NormalFiles = QStringLiteral("   A      B      C      D      E      F      G      H");
const QString TurnedFiles = QStringLiteral("   H      G      F      E      D      C      B      A");

}  // namespace

class TurnViewTest : public QObject {
    Q_OBJECT
    std::optional<Folders> m_folders;
    std::unique_ptr<OpenWindow> m_open;
    std::unique_ptr<BoardMouse> m_mouse;

    MainWindow& window() { return m_open->window; }
    BoardWidget& board() { return m_open->window.board(); }
    varnel::Game& game() { return m_open->window.game(); }
    QAction* turnItem() { return window().findChild<QAction*>(QStringLiteral("menu_vt")); }
    QStringList ranks() {
        QStringList out;
        for (int row = 0; row < 8; ++row) {
            out.append(board().rankLabelText(row));
        }
        return out;
    }
    QStringList lines() { return listLines(window()); }
    // Where the design puts the place of a cell, in the board's coordinates, untouched by the
    // view: the place of cell 0 is the top left one.
    QRect placeOf(int cell) {
        board().setViewTurned(false);
        const QRect r = board().cellRect(cell);
        board().setViewTurned(turnItem()->isChecked());
        return r;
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

    void theBoardIsDrawnFromTheOtherSide() {
        QVERIFY(turnItem()->isCheckable());
        QVERIFY(!turnItem()->isChecked());
        const QRect topLeft = placeOf(0);
        const QRect bottomRight = placeOf(63);
        turnItem()->trigger();
        QVERIFY(turnItem()->isChecked());
        QVERIFY(board().viewTurned());
        // White's king (cell 60, e1) is drawn at the top, Black's (cell 4, e8) at the bottom.
        QCOMPARE(board().cellRect(60), placeOf(3));
        QCOMPARE(board().cellRect(4), placeOf(59));
        QCOMPARE(board().cellRect(0), bottomRight);
        QCOMPARE(board().cellRect(63), topLeft);
        QCOMPARE(board().cellRect(SpareIndex), placeOf(SpareIndex));
        QCOMPARE(paintedLetter(board(), 60), QStringLiteral("K"));
        QCOMPARE(paintedLetter(board(), 4), QStringLiteral("k"));
        QCOMPARE(board().cellAt(placeOf(3).center()), 60);
        QCOMPARE(ranks(), (QStringList{" 1", " 2", " 3", " 4", " 5", " 6", " 7", " 8"}));
        QCOMPARE(board().fileLabelText(), TurnedFiles);
        // The game is as it was.
        QVERIFY(game().board.position().orientation.isNormal());
        QVERIFY(!game().board.position().turned);
        QCOMPARE(shown(window(), 60), QStringLiteral("K"));
        QVERIFY(!game().board.dirty());
        QCOMPARE(window().windowTitle(), QStringLiteral("Varnel"));
        // And back.
        turnItem()->trigger();
        QCOMPARE(board().cellRect(0), topLeft);
        QCOMPARE(ranks(), (QStringList{" 8", " 7", " 6", " 5", " 4", " 3", " 2", " 1"}));
        QCOMPARE(board().fileLabelText(), NormalFiles);
    }

    void movesOnTheTurnedViewAreTheGamesOwn() {
        turnItem()->trigger();
        // e2-e4 and e7-e5: the same cells of the game, pressed where the view draws them.
        m_mouse->drag(52, 36);
        m_mouse->click(12);
        m_mouse->click(28);
        QCOMPARE(lines(), QStringList{QStringLiteral(" 1. e2-e4, \te7-e5")});
        const auto& record = game().history.records()[1];
        QCOMPARE(record.Half[0].FromSquare, 52);
        QCOMPARE(record.Half[0].ToSquare, 36);
        QCOMPARE(record.Half[1].FromSquare, 12);
        QCOMPARE(record.Half[1].ToSquare, 28);
        QCOMPARE(paintedLetter(board(), 36), QStringLiteral("P"));
        QCOMPARE(paintedLetter(board(), 28), QStringLiteral("p"));
        QTRY_COMPARE(board().lastMoveTo(), 28);
    }

    void theSwitchButtonKeepsItsOwnMeaning() {
        turnItem()->trigger();
        auto* switchButton = window().findChild<QToolButton*>(QStringLiteral("switch"));
        QVERIFY(switchButton->isVisible());
        QTest::mouseClick(switchButton, Qt::LeftButton);
        // The game is turned (Black at the bottom of the game's own board), the view turned
        // on top of it: White's pieces are drawn at the bottom again, and the labels read as
        // the normal ones.
        QVERIFY(game().board.position().orientation.isFlipped());
        QVERIFY(board().viewTurned());
        QCOMPARE(shown(window(), 3), QStringLiteral("K"));
        QCOMPARE(board().cellRect(3), placeOf(60));
        QCOMPARE(ranks(), (QStringList{" 8", " 7", " 6", " 5", " 4", " 3", " 2", " 1"}));
        QCOMPARE(board().fileLabelText(), NormalFiles);
        // e2-e4 on the flipped game is cell 11 to cell 27.
        m_mouse->drag(11, 27);
        QCOMPARE(lines(), QStringList{QStringLiteral(" 1. e2-e4, \t")});
    }

    void turningTheViewLeavesTheFileByteForByte() {
        // A received game, flipped, with moves: opened, looked at from the other side, saved.
        const QString source = QStringLiteral(VARNEL_TEST_DATA_DIR "/cli-flipped-game.vrn");
        QVERIFY(QFile::copy(source, QStringLiteral("turned.vrn")));
        const QByteArray before = fileBytes(QStringLiteral("turned.vrn"));
        window().fileCommands().openPath("turned.vrn");
        QCOMPARE(window().windowTitle(), QStringLiteral("Varnel (turned.vrn)"));
        const Position position = game().board.position();
        const auto records = game().history.records();
        turnItem()->trigger();
        QVERIFY(!game().board.dirty());
        QCOMPARE(window().windowTitle(), QStringLiteral("Varnel (turned.vrn)"));
        window().findChild<QAction*>(QStringLiteral("menu_fs"))->trigger();
        QCOMPARE(fileBytes(QStringLiteral("turned.vrn")), before);
        turnItem()->trigger();
        window().findChild<QAction*>(QStringLiteral("menu_fs"))->trigger();
        QCOMPARE(fileBytes(QStringLiteral("turned.vrn")), before);
        QVERIFY(game().board.position() == position);
        QCOMPARE(game().history.records().size(), records.size());
    }
};

QTEST_MAIN(TurnViewTest)
#include "tst_turnview.moc"
