// Legal chess when the player moves, on the real window: a drag, two clicks or a typed move that
// chess does not allow goes back with the reason under the board, until View > Legal Chess
// Moves Only is turned off, which the next start remembers; a game that arrives is played as
// the move rules play it.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>

#include <memory>
#include <optional>

#include "app/settingsfile.h"
#include "chessrefusals.h"
#include "core/orientation.h"
#include "record/game.h"
#include "record/gamefile.h"
#include "record/replaycopy.h"
#include "windowfixture.h"

using namespace varnel;
using namespace varnel::boardtest;

class LegalChessTest : public QObject {
    Q_OBJECT
    std::optional<Folders> m_folders;
    std::unique_ptr<OpenWindow> m_open;
    std::unique_ptr<BoardMouse> m_mouse;

    MainWindow& window() { return m_open->window; }
    Game& game() { return m_open->window.game(); }
    QAction* legalChessItem() { return window().findChild<QAction*>(QStringLiteral("menu_vo")); }
    int cell(const std::string& name) {
        return name == "65" ? SpareIndex
                            : cellOfSquareName(name, game().board.position().orientation)->index();
    }
    QString told() { return window().statusBar()->currentMessage(); }
    void renew() {
        m_mouse.reset();
        m_open.reset();
        m_open = std::make_unique<OpenWindow>();
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        m_mouse = std::make_unique<BoardMouse>(window());
    }
    void playChess(const std::vector<std::string>& moves) {
        for (const std::string& m : moves) {
            m_mouse->drag(cell(m.substr(0, 2)), cell(m.substr(2, 2)));
        }
        QCOMPARE(halfMoveCount(game().history), static_cast<int>(moves.size()));
    }

  private Q_SLOTS:
    void initTestCase() { m_folders.emplace(); }
    void init() {
        QFile::remove(QString::fromStdString(settingsFilePath()));
        renew();
    }
    void cleanup() {
        m_mouse->releaseHeld();
        m_mouse.reset();
        m_open.reset();
    }

    void aMoveChessDoesNotAllowGoesBackWithTheReason_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("gesture");
        const auto& rows = testing::chessRefusalCases();
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            for (const char* gesture : {"drag", "two clicks", "typed"}) {
                if (std::string(rows[static_cast<std::size_t>(i)].to) == "65" &&
                    std::string(gesture) == "typed") {
                    continue;  // the spare square has no name to type
                }
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(
                    QString::fromLatin1(rows[static_cast<std::size_t>(i)].name),
                    QString::fromLatin1(gesture))))
                    << i << QString::fromLatin1(gesture);
            }
        }
    }

    void aMoveChessDoesNotAllowGoesBackWithTheReason() {
        QFETCH(int, row);
        QFETCH(QString, gesture);
        const testing::ChessRefusalCase& c =
            testing::chessRefusalCases()[static_cast<std::size_t>(row)];
        QVERIFY(legalChessItem()->isChecked());
        playChess(c.moves);
        const Position before = game().board.position();
        const int from = cell(c.from);
        const int to = cell(c.to);
        if (gesture == QStringLiteral("drag")) {
            m_mouse->drag(from, to);
        } else if (gesture == QStringLiteral("two clicks")) {
            m_mouse->click(from);
            QVERIFY(window().board().choosing());
            m_mouse->click(to);
        } else {
            auto* box = window().findChild<QLineEdit*>(QStringLiteral("move_box"));
            box->setFocus();
            QTest::keyClicks(box, QString::fromLatin1(c.from) + QString::fromLatin1(c.to));
            QTest::keyClick(box, Qt::Key_Return);
        }
        QVERIFY(!game().board.hold());
        const QString reason = QString::fromLatin1(c.reason);
        if (reason.isEmpty()) {
            QCOMPARE(halfMoveCount(game().history), static_cast<int>(c.moves.size()) + 1);
            QCOMPARE(told(), QString());
            return;
        }
        QCOMPARE(told(), reason);
        QCOMPARE(game().board.position(), before);
        QCOMPARE(halfMoveCount(game().history), static_cast<int>(c.moves.size()));
        // Told until a move is made.
        QTest::qWait(20);
        QCOMPARE(told(), reason);
    }

    void turnedOffTheMoveRulesAloneJudgeAndTheNextStartKnows() {
        const testing::ChessRefusalCase& pin = testing::chessRefusalCases()[3];
        QCOMPARE(QString::fromLatin1(pin.name), QStringLiteral("a pinned knight"));
        playChess(pin.moves);
        legalChessItem()->trigger();
        QVERIFY(!legalChessItem()->isChecked());
        m_mouse->drag(cell(pin.from), cell(pin.to));
        QCOMPARE(halfMoveCount(game().history), static_cast<int>(pin.moves.size()) + 1);
        QCOMPARE(told(), QString());
        QTRY_VERIFY(window().statusLine()->text().contains(QStringLiteral("left chess")));
        QCOMPARE(
            QString::fromStdString(m_open->app.settings().GetProfile("view", "LegalMovesOnly")),
            QStringLiteral("0"));

        renew();
        QVERIFY(!legalChessItem()->isChecked());
        legalChessItem()->trigger();
        QVERIFY(legalChessItem()->isChecked());
        QCOMPARE(
            QString::fromStdString(m_open->app.settings().GetProfile("view", "LegalMovesOnly")),
            QStringLiteral("1"));
    }

    void aGameThatLeftChessOpensAsTheMoveRulesPlayIt() {
        // A received or saved game is the move rules' own: held to chess or not, it is replayed
        // whole, and the player's moves after it are judged by the move rules alone.
        QVERIFY(legalChessItem()->isChecked());
        legalChessItem()->trigger();
        playChess({"e2e4", "f7f5", "d1h5", "a7a6"});
        QVERIFY(SaveGame(game(), window(), "left.vrn"));
        legalChessItem()->trigger();
        QVERIFY(legalChessItem()->isChecked());
        window().newGame();
        window().fileCommands().openPath("left.vrn");
        QCOMPARE(halfMoveCount(game().history), 4);
        QTRY_VERIFY(window().statusLine()->text().contains(QStringLiteral("left chess")));
        // The queen takes the king: no chess position is left to refuse it by.
        m_mouse->drag(cell("h5"), cell("e8"));
        QCOMPARE(halfMoveCount(game().history), 5);
        QCOMPARE(told(), QString());
    }
};

QTEST_MAIN(LegalChessTest)
#include "tst_legalchess.moc"
