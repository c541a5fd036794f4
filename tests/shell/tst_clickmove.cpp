// The other ways to move on the real window: a click on a piece and a click on its target, and
// a move typed into the move box (or begun by a key press on the board), each recorded exactly
// as the drag of the same move; and the ways a chosen piece goes back.
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <optional>

#include "core/types.h"
#include "record/game.h"
#include "record/gamefile.h"
#include "shell/titleedit.h"
#include "windowfixture.h"

using namespace varnel;
using namespace varnel::boardtest;

namespace {

// One half-move of the game every way plays: its squares, and the piece a promotion takes (the
// chooser's answer, -1 for none); with the same move as SAN and as squares typed.
struct Step {
    const char* from;
    const char* to;
    int promotion;
    const char* san;
    const char* typed;
};

// En passant, a capture with a promotion to a knight, castling short.
const Step TheGame[] = {
    {"e2", "e4", -1, "e4", "e2e4"},     {"d7", "d5", -1, "d5", "d7-d5"},
    {"e4", "e5", -1, "e5", "E4E5"},     {"f7", "f5", -1, "f5", "f7 f5"},
    {"e5", "f6", -1, "exf6", "e5xf6"},  {"g8", "h6", -1, "Nh6", "g8h6"},
    {"f6", "g7", -1, "fxg7", "f6g7"},   {"c8", "d7", -1, "Bd7", "c8d7"},
    {"g7", "h8", 3, "gxh8=N", "g7h8n"}, {"b8", "c6", -1, "Nc6", "b8c6"},
    {"g1", "f3", -1, "Nf3", "g1f3"},    {"e7", "e6", -1, "e6", "e7e6"},
    {"f1", "e2", -1, "Be2", "f1-e2"},   {"f8", "d6", -1, "Bd6", "f8d6"},
    {"e1", "g1", -1, "O-O", "e1g1"},
};

enum class Way { Drag, Clicks, TypedSan, TypedSquares };

}  // namespace

class ClickMoveTest : public QObject {
    Q_OBJECT
    std::optional<Folders> m_folders;
    std::unique_ptr<OpenWindow> m_open;
    std::unique_ptr<BoardMouse> m_mouse;

    MainWindow& window() { return m_open->window; }
    BoardWidget& board() { return m_open->window.board(); }
    varnel::Game& game() { return m_open->window.game(); }
    QWindow* handle() { return window().windowHandle(); }
    int cell(const char* square) {
        return cellOfSquareName(square, game().board.position().orientation)->index();
    }
    QString shownOn(const char* square) { return shown(window(), cell(square)); }
    QString message() { return window().statusBar()->currentMessage(); }
    QStringList lines() { return listLines(window()); }
    QToolButton* switchButton() { return window().findChild<QToolButton*>("switch"); }

    void typeMove(const QString& text) {
        window().moveBox()->setFocus();
        window().moveBox()->selectAll();
        typeOnKeyboard(handle(), text);
        QTest::keyClick(handle(), Qt::Key_Return);
    }

    // Plays the whole game one way on a new window and saves it; returns the file's bytes.
    QByteArray playAndSave(Way way, const QString& name) {
        renew();
        ModalAnswerer answerer;
        for (const Step& step : TheGame) {
            if (step.promotion >= 0 && (way == Way::Drag || way == Way::Clicks)) {
                answerer.answerPromotion(step.promotion);
            }
            switch (way) {
                case Way::Drag:
                    m_mouse->drag(cell(step.from), cell(step.to));
                    break;
                case Way::Clicks:
                    m_mouse->click(cell(step.from));
                    m_mouse->click(cell(step.to));
                    break;
                case Way::TypedSan:
                    typeMove(QLatin1String(step.san));
                    break;
                case Way::TypedSquares:
                    typeMove(QLatin1String(step.typed));
                    break;
            }
            if (message() != QString()) {
                qWarning("%s-%s: %s", step.from, step.to, qPrintable(message()));
            }
        }
        if (!answerer.allAnswered() || answerer.seen.size() != (way <= Way::Clicks ? 1 : 0)) {
            qWarning("modal windows: %s", qPrintable(answerer.seen.join(QLatin1String("; "))));
            return {};
        }
        if (!SaveGame(game(), window(), name.toStdString())) {
            return {};
        }
        return fileBytes(name);
    }

    void renew() {
        m_mouse.reset();
        m_open.reset();
        m_open = std::make_unique<OpenWindow>();
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        m_mouse = std::make_unique<BoardMouse>(window());
    }

  private Q_SLOTS:
    void initTestCase() { m_folders.emplace(); }
    void init() { renew(); }
    void cleanup() {
        m_mouse->releaseHeld();
        m_mouse.reset();
        m_open.reset();
    }

    void everyWayRecordsTheGameAsTheDragDoes() {
        const QByteArray dragged = playAndSave(Way::Drag, QStringLiteral("dragged.vrn"));
        QVERIFY(dragged.contains("\"g7-h8\""));
        QVERIFY(dragged.contains("\"N\""));
        QVERIFY(dragged.contains("\"e1-g1\""));
        QCOMPARE(lines().size(), 8);
        QCOMPARE(playAndSave(Way::Clicks, QStringLiteral("clicked.vrn")), dragged);
        QCOMPARE(playAndSave(Way::TypedSan, QStringLiteral("san.vrn")), dragged);
        QCOMPARE(playAndSave(Way::TypedSquares, QStringLiteral("squares.vrn")), dragged);
        // And the board the last way left is the one the drag left.
        QCOMPARE(shownOn("h8"), QStringLiteral("N"));
        QCOMPARE(shownOn("g1"), QStringLiteral("K"));
        QCOMPARE(shownOn("f1"), QStringLiteral("R"));
        QCOMPARE(shownOn("f5"), QString());
    }

    void aClickChoosesThePieceAndTheNextClickMovesIt() {
        m_mouse->click(cell("g1"));
        // Chosen: still in the hand, shown on its own square, nothing played yet.
        QVERIFY(board().choosing());
        QVERIFY(!board().dragging());
        QVERIFY(game().board.hold().has_value());
        QCOMPARE(paintedLetter(board(), cell("g1")), QStringLiteral("N"));
        QVERIFY(!board().dragTimer()->isActive());
        QVERIFY(switchButton()->isVisible());
        // However long the player thinks, the piece waits.
        QTest::qWait(BoardWidget::DragTimeoutMs + 500);
        QVERIFY(board().choosing());
        m_mouse->click(cell("f3"));
        QVERIFY(!board().choosing());
        QVERIFY(!game().board.hold());
        QCOMPARE(shownOn("f3"), QStringLiteral("N"));
        QCOMPARE(paintedLetter(board(), cell("f3")), QStringLiteral("N"));
        QCOMPARE(paintedLetter(board(), cell("g1")), QString());
        QCOMPARE(lines(), QStringList{QStringLiteral(" 1. g1-f3, \t")});
        QVERIFY(!switchButton()->isVisible());
    }

    void aChosenPieceGoesBack_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("switchShown");  // a drop withdraws the switch, a put-back not
        QTest::newRow("a second click on it") << "again" << false;
        QTest::newRow("Escape") << "escape" << true;
        QTest::newRow("a click on the move list") << "move_list" << true;
        QTest::newRow("a click on the title box") << "Title" << true;
        QTest::newRow("a click beside the squares") << "beside" << true;
        QTest::newRow("a refused target") << "e5" << false;
    }

    void aChosenPieceGoesBack() {
        QFETCH(QString, how);
        QFETCH(bool, switchShown);
        m_mouse->click(cell("e2"));
        QVERIFY(board().choosing());
        QCOMPARE(shownOn("e2"), QString());
        if (how == QLatin1String("again")) {
            m_mouse->click(cell("e2"));
        } else if (how == QLatin1String("escape")) {
            QTest::keyClick(handle(), Qt::Key_Escape);
        } else if (how == QLatin1String("beside")) {
            const QRect label = board().rankLabelRect(3);
            m_mouse->press(m_mouse->boardPoint(label.center()));
            m_mouse->release();
        } else if (how == QLatin1String("e5")) {
            m_mouse->click(cell("e5"));
        } else {
            m_mouse->clickOn(window().findChild<QWidget*>(how));
        }
        QVERIFY(!board().choosing());
        QVERIFY(!game().board.hold());
        QCOMPARE(shownOn("e2"), QStringLiteral("P"));
        QCOMPARE(paintedLetter(board(), cell("e2")), QStringLiteral("P"));
        QCOMPARE(lines(), QStringList());
        QCOMPARE(game().board.position().sideToMove, Side::White);
        QCOMPARE(switchButton()->isVisible(), switchShown);
        // The next click chooses again.
        m_mouse->click(cell("d2"));
        QVERIFY(board().choosing());
    }

    void anotherOwnPieceIsChosenInstead() {
        m_mouse->click(cell("e2"));
        m_mouse->click(cell("d2"));
        QVERIFY(board().choosing());
        QCOMPARE(game().board.hold()->from.index(), cell("d2"));
        QCOMPARE(shownOn("e2"), QStringLiteral("P"));
        m_mouse->click(cell("d4"));
        QCOMPARE(lines(), QStringList{QStringLiteral(" 1. d2-d4, \t")});
        QCOMPARE(shownOn("e2"), QStringLiteral("P"));
    }

    void aChosenPieceMayStillBeDragged() {
        m_mouse->click(cell("e2"));
        m_mouse->drag(cell("e2"), cell("e4"));
        QCOMPARE(lines(), QStringList{QStringLiteral(" 1. e2-e4, \t")});
        QVERIFY(!board().choosing());
    }

    void aKeyPressOnTheBoardStartsATypedMove() {
        // The board has the keys once it was clicked; the first letter opens the move box.
        m_mouse->click(cell("e4"));  // an empty square: nothing is chosen
        QCOMPARE(QApplication::focusWidget(), &board());
        typeOnKeyboard(handle(), QStringLiteral("e2e4"));
        QCOMPARE(QApplication::focusWidget(), window().moveBox());
        QCOMPARE(window().moveBox()->text(), QStringLiteral("e2e4"));
        QTest::keyClick(handle(), Qt::Key_Return);
        QCOMPARE(lines(), QStringList{QStringLiteral(" 1. e2-e4, \t")});
        QCOMPARE(window().moveBox()->text(), QString());
        // Escape in the box gives the keys back to the board.
        typeOnKeyboard(handle(), QStringLiteral("Nc"));
        QTest::keyClick(handle(), Qt::Key_Escape);
        QCOMPARE(window().moveBox()->text(), QString());
        QCOMPARE(QApplication::focusWidget(), &board());
        // Keys in the title box stay the title's.
        window().titleBox()->setFocus();
        typeOnKeyboard(handle(), QStringLiteral("e7e5"));
        QCOMPARE(window().titleBox()->text(), QStringLiteral("e7e5"));
        QCOMPARE(lines(), QStringList{QStringLiteral(" 1. e2-e4, \t")});
    }

    void aTypedMoveTheBoardTakesNoneOfSaysWhy_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("switchShown");  // a refused drop withdraws it, as a drag's does
        QTest::newRow("refused by the move rules") << "e2e5"
                                                   << "The move rules do not allow e2-e5." << false;
        QTest::newRow("not legal in SAN") << "Nf4"
                                          << "\"Nf4\" is not a legal move here." << true;
        QTest::newRow("the other side's piece")
            << "e7e5"
            << "The piece on e7 is Black's, and it is White's move." << true;
        QTest::newRow("no move")
            << "xyz"
            << "\"xyz\" is not a move: type it as e2e4, e2-e4 or e7e8q, or in SAN such as Nf3 or "
               "O-O."
            << true;
    }

    void aTypedMoveTheBoardTakesNoneOfSaysWhy() {
        QFETCH(QString, typed);
        QFETCH(QString, said);
        QFETCH(bool, switchShown);
        typeMove(typed);
        QCOMPARE(message(), said);
        QCOMPARE(lines(), QStringList());
        QCOMPARE(shownOn("e2"), QStringLiteral("P"));
        QVERIFY(!game().board.hold());
        QCOMPARE(switchButton()->isVisible(), switchShown);
        // The text stays, chosen, for the next try; a key replaces it and the message goes.
        QCOMPARE(window().moveBox()->text(), typed);
        QCOMPARE(window().moveBox()->selectedText(), typed);
        typeOnKeyboard(handle(), QStringLiteral("e2e4"));
        QCOMPARE(message(), QString());
        QTest::keyClick(handle(), Qt::Key_Return);
        QCOMPARE(lines(), QStringList{QStringLiteral(" 1. e2-e4, \t")});
        // Under the board the game's own line again.
        QTRY_COMPARE(window().statusLine()->text(), QStringLiteral("Black to move."));
    }

    // A drag or click-click the move rules refuse puts the piece back and says why under the
    // board, as a typed move's refusal does, until a move is made.
    void aRefusedDropSaysWhy_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("clicks");  // click the piece, then the target
        QTest::addColumn<QString>("said");
        QTest::newRow("a pawn three squares, dragged")
            << "e2"
            << "e5" << false << "The move rules do not allow e2-e5.";
        QTest::newRow("a bishop through its pawn, by clicks")
            << "f1"
            << "c4" << true << "The move rules do not allow f1-c4.";
        QTest::newRow("a knight onto its own pawn")
            << "g1"
            << "e2" << false << "The move rules do not allow g1-e2.";
    }

    void aRefusedDropSaysWhy() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, clicks);
        QFETCH(QString, said);
        const QByteArray f = from.toLatin1();
        const QByteArray t = to.toLatin1();
        const QString piece = shownOn(f.constData());
        const QString target = shownOn(t.constData());
        if (clicks) {
            m_mouse->click(cell(f.constData()));
            m_mouse->click(cell(t.constData()));
        } else {
            m_mouse->drag(cell(f.constData()), cell(t.constData()));
        }
        QCOMPARE(message(), said);
        QCOMPARE(lines(), QStringList());
        QCOMPARE(shownOn(f.constData()), piece);
        QCOMPARE(shownOn(t.constData()), target);
        QVERIFY(!game().board.hold());
        QCOMPARE(window().statusLine()->text(), said);
        m_mouse->drag(cell("d2"), cell("d4"));
        QTRY_COMPARE(message(), QString());
        QTRY_COMPARE(window().statusLine()->text(), QStringLiteral("Black to move."));
    }

    void aTypedPromotionWithoutItsPieceAsksAsTheDragDoes() {
        for (const char* move : {"a2a4", "h7h6", "a4a5", "h6h5", "a5a6", "h5h4", "a6b7", "h4h3"}) {
            typeMove(QLatin1String(move));
        }
        ModalAnswerer answerer;
        answerer.answerPromotion(1);
        typeMove(QStringLiteral("b7a8"));
        QCOMPARE(answerer.seen, QStringList{QStringLiteral("promotion [Promotion]: QRBN")});
        QCOMPARE(shownOn("a8"), QStringLiteral("R"));
        QCOMPARE(QString::fromStdString(game().history.records().back().Half[0].Promotion.str()),
                 QStringLiteral("R"));
    }
};

QTEST_MAIN(ClickMoveTest)
#include "tst_clickmove.moc"
