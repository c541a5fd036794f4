// The board played from the keyboard alone, on the real window: the focus brought to the board
// with Tab, the keyboard's square moved with the arrows as the board is drawn (a flipped game and
// View > Turn Board included), Space or Enter to pick up and put down, Escape to put back; the
// moves recorded as the mouse's are. And the board as assistive technology reads it: a table of
// 64 named squares, the status line's announcement, and the answers of the View menu.
#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>

#include <optional>

#include "core/orientation.h"
#include "record/game.h"
#include "record/replaycopy.h"
#include "shell/gamestepper.h"
#include "shell/pieceimage.h"
#include "shell/promotiondialog.h"
#include "shell/speechwindow.h"
#include "windowfixture.h"

using namespace varnel;
using namespace varnel::boardtest;

namespace {

// What an interface that must be there points to; a test without it cannot go on.
template <typename T>
T& sure(T* p) {
    if (p == nullptr) {
        qFatal("an accessible interface is missing");
    }
    return *p;
}

}  // namespace

class BoardKeysTest : public QObject {
    Q_OBJECT
    std::optional<Folders> m_folders;
    std::unique_ptr<OpenWindow> m_open;

    MainWindow& window() { return m_open->window; }
    BoardWidget& board() { return m_open->window.board(); }
    varnel::Game& game() { return m_open->window.game(); }
    int cell(const char* square) {
        return cellOfSquareName(square, game().board.position().orientation)->index();
    }
    Cell cell_(const char* square) {
        return *cellOfSquareName(square, game().board.position().orientation);
    }
    QString squareOf(int c) {
        return QString::fromStdString(varnel::squareName(c, game().board.position().orientation));
    }
    void key(Qt::Key k, int times = 1) {
        for (int i = 0; i < times; ++i) {
            QTest::keyClick(&board(), k);
        }
    }
    void tabToBoard() {
        board().setFocus(Qt::TabFocusReason);
        QVERIFY(board().hasFocus());
    }
    // The last half-move as the history recorded it.
    QString lastMoveText() {
        const std::optional<HalfMoveIndex> last = lastHalfMove(game().history);
        if (!last) {
            return {};
        }
        return QString::fromStdString(game()
                                          .history.records()[static_cast<std::size_t>(last->number)]
                                          .Half[static_cast<std::size_t>(last->half)]
                                          .MoveText.str());
    }
    QAction* action(const char* name) { return window().findChild<QAction*>(name); }
    QAccessibleInterface* boardInterface() {
        return QAccessible::queryAccessibleInterface(&board());
    }
    // The name of the square drawn at a row and column of the screen, as the table gives it.
    QString tableName(int row, int column) {
        return sure(sure(sure(boardInterface()).tableInterface()).cellAt(row, column))
            .text(QAccessible::Name);
    }

  private Q_SLOTS:
    void initTestCase() { m_folders.emplace(); }
    void init() {
        m_open = std::make_unique<OpenWindow>();
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
    }
    void cleanup() { m_open.reset(); }

    void theArrowsMoveFromThePlayersSide_data() {
        QTest::addColumn<bool>("flipped");
        QTest::addColumn<bool>("turnedView");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("afterRightAndUp");
        QTest::newRow("White at the bottom") << false << false << "a1"
                                             << "b2";
        QTest::newRow("a flipped game") << true << false << "h8"
                                        << "g7";
        QTest::newRow("the view turned") << false << true << "h8"
                                         << "g7";
        QTest::newRow("a flipped game, the view turned") << true << true << "a1"
                                                         << "b2";
    }
    void theArrowsMoveFromThePlayersSide() {
        QFETCH(bool, flipped);
        QFETCH(bool, turnedView);
        QFETCH(QString, start);
        QFETCH(QString, afterRightAndUp);
        if (flipped) {
            window().switchSides();
        }
        window().turnView(turnedView);
        tabToBoard();
        QVERIFY(board().keyCellShown());
        QCOMPARE(squareOf(board().keyCell()), start);
        key(Qt::Key_Right);
        key(Qt::Key_Up);
        QCOMPARE(squareOf(board().keyCell()), afterRightAndUp);
        // The edges hold it.
        key(Qt::Key_Down, 9);
        key(Qt::Key_Left, 9);
        QCOMPARE(squareOf(board().keyCell()), start);
        // The keyboard's square is where the arrows took it, whatever the game: the arrows did
        // not step through the game.
        QVERIFY(!window().stepper().stepping());
    }

    void spaceAndEnterPlayAMoveAsTheMouseRecordsIt() {
        tabToBoard();
        key(Qt::Key_Right, 4);  // e1
        key(Qt::Key_Up);        // e2
        key(Qt::Key_Space);
        QVERIFY(game().board.hold());
        QCOMPARE(board().heldCell(), cell("e2"));
        QVERIFY(board().choosing());
        // The squares the pawn may go to are marked, and said so.
        QVERIFY(board().hintCells().test(static_cast<std::size_t>(cell("e4"))));
        QCOMPARE(board().cellSpeech(cell("e2")), QStringLiteral("e2, white pawn, in the hand"));
        key(Qt::Key_Up, 2);
        QCOMPARE(board().cellSpeech(cell("e4")),
                 QStringLiteral("e4, empty, the piece in the hand can go here"));
        key(Qt::Key_Return);
        QVERIFY(!game().board.hold());
        QCOMPARE(halfMoveCount(game().history), 1);
        QCOMPARE(lastMoveText(), QStringLiteral("e2-e4"));
        QCOMPARE(shown(window(), cell("e4")), QStringLiteral("P"));

        // Black's reply from the keyboard too: d7-d5, with Enter of the keypad.
        key(Qt::Key_Up, 3);  // e7
        key(Qt::Key_Left);   // d7
        QTest::keyClick(&board(), Qt::Key_Enter, Qt::KeypadModifier);
        key(Qt::Key_Down, 2);  // d5
        key(Qt::Key_Space);
        QCOMPARE(halfMoveCount(game().history), 2);
        QCOMPARE(lastMoveText(), QStringLiteral("d7-d5"));
        QCOMPARE(listLines(window()).size(), 1);
    }

    void escapeOrTheSameSquarePutsBackAndAnotherPieceIsTakenInstead() {
        tabToBoard();
        board().setKeyCell(cell("g1"));
        key(Qt::Key_Space);
        QCOMPARE(board().heldCell(), cell("g1"));
        key(Qt::Key_Escape);
        QVERIFY(!game().board.hold());
        QCOMPARE(shown(window(), cell("g1")), QStringLiteral("N"));

        key(Qt::Key_Space);
        key(Qt::Key_Space);  // its own square again: back, no move
        QVERIFY(!game().board.hold());
        QCOMPARE(halfMoveCount(game().history), 0);

        key(Qt::Key_Space);
        board().setKeyCell(cell("b1"));
        key(Qt::Key_Space);  // another piece of White's: that one is in the hand now
        QCOMPARE(board().heldCell(), cell("b1"));
        QCOMPARE(shown(window(), cell("g1")), QStringLiteral("N"));

        // A refused target puts the knight back, as a refused drop does.
        board().setKeyCell(cell("b4"));
        key(Qt::Key_Space);
        QVERIFY(!game().board.hold());
        QCOMPARE(halfMoveCount(game().history), 0);
        QCOMPARE(shown(window(), cell("b1")), QStringLiteral("N"));
        // The other side's piece is not picked up.
        board().setKeyCell(cell("b8"));
        key(Qt::Key_Space);
        QVERIFY(!game().board.hold());
    }

    void thePromotionIsChosenFromTheKeyboardToo() {
        Position p = game().board.position();
        p.squares = {};
        p.squares[8] = Piece(Side::White, PieceKind::Pawn);  // a7
        p.squares[60] = Piece(Side::White, PieceKind::King);
        p.squares[39] = Piece(Side::Black, PieceKind::King);
        p.sideToMove = Side::White;
        game().board.setPosition(p);
        tabToBoard();
        board().setKeyCell(cell("a7"));
        QStringList names;
        bool firstFocused = false;
        ModalAnswerer answerer;
        answerer.then([&](QWidget* w) {
            auto* chooser = qobject_cast<PromotionDialog*>(w);
            if (chooser == nullptr) {
                w->close();
                return;
            }
            for (int k = 0; k < 4; ++k) {
                names.append(chooser->image(k)->accessibleName());
            }
            firstFocused = chooser->image(0)->hasFocus();
            QTest::keyClick(chooser->image(0), Qt::Key_Right);
            QTest::keyClick(chooser->image(1), Qt::Key_Space);
        });
        key(Qt::Key_Space);
        key(Qt::Key_Up);
        key(Qt::Key_Space);
        QTRY_VERIFY(answerer.allAnswered());
        QCOMPARE(names, (QStringList{"white queen", "white rook", "white bishop", "white knight"}));
        QVERIFY(firstFocused);
        QVERIFY(game().board.position().squares[0].is(Side::White, PieceKind::Rook));
        QCOMPARE(lastMoveText(), QStringLiteral("a7-a8"));
    }

    void theSpareCellLiesRightOfTheTopRow() {
        // A knight waits on the spare cell, to be placed on any square by either side.
        Position p = game().board.position();
        p.spare = Piece(Side::Black, PieceKind::Knight);
        game().board.setPosition(p);
        tabToBoard();
        QCOMPARE(sure(sure(boardInterface()).child(64)).text(QAccessible::Name),
                 QStringLiteral("spare cell, black knight"));
        board().setKeyCell(cell("b8"));
        key(Qt::Key_Right, 6);
        QCOMPARE(squareOf(board().keyCell()), QStringLiteral("h8"));
        key(Qt::Key_Right);
        QCOMPARE(board().keyCell(), SpareIndex);
        key(Qt::Key_Right);
        key(Qt::Key_Up);
        QCOMPARE(board().keyCell(), SpareIndex);
        key(Qt::Key_Space);
        QCOMPARE(board().heldCell(), SpareIndex);
        QCOMPARE(board().cellSpeech(SpareIndex),
                 QStringLiteral("spare cell, black knight, in the hand"));
        key(Qt::Key_Down);
        QCOMPARE(squareOf(board().keyCell()), QStringLiteral("h8"));
        key(Qt::Key_Down, 3);  // h5
        // Held to chess, the game's position is not to be changed from outside it.
        key(Qt::Key_Space);
        QVERIFY(!game().board.hold());
        QVERIFY(game().board.position().spare.is(Side::Black, PieceKind::Knight));
        QCOMPARE(window().statusBar()->currentMessage(),
                 QStringLiteral("A piece from the spare square is set down outside chess."));
        // Left to the move rules, it is placed, unrecorded, as a drag from the spare cell is.
        window().findChild<QAction*>(QStringLiteral("menu_vo"))->trigger();
        board().setKeyCell(SpareIndex);
        key(Qt::Key_Space);
        QCOMPARE(board().heldCell(), SpareIndex);
        key(Qt::Key_Down, 4);  // h5
        key(Qt::Key_Space);
        QVERIFY(!game().board.hold());
        QVERIFY(game().board.position()[cell_("h5")].is(Side::Black, PieceKind::Knight));
        QVERIFY(game().board.position().spare.isEmpty());
        QCOMPARE(halfMoveCount(game().history), 0);
        // Turned, the top right square is a1, and the spare cell is right of it still.
        window().turnView(true);
        board().setKeyCell(cell("a1"));
        key(Qt::Key_Right);
        QCOMPARE(board().keyCell(), SpareIndex);
        key(Qt::Key_Left);
        QCOMPARE(squareOf(board().keyCell()), QStringLiteral("a1"));
        // Held to chess again, as the next start would find it otherwise.
        window().findChild<QAction*>(QStringLiteral("menu_vo"))->trigger();
    }

    void aClickLeavesTheArrowsToTheGame() {
        window().game();
        tabToBoard();
        key(Qt::Key_Right, 4);
        key(Qt::Key_Up);
        key(Qt::Key_Space);
        key(Qt::Key_Up, 2);
        key(Qt::Key_Space);
        BoardMouse mouse(window());
        mouse.click(cell("e7"));
        QVERIFY(!board().keyCellShown());
        QCOMPARE(board().keyCell(), cell("e7"));
        mouse.click(cell("e5"));
        QCOMPARE(halfMoveCount(game().history), 2);
        // The arrows step through the game again, as they did before the keyboard's square.
        key(Qt::Key_Left);
        QVERIFY(window().stepper().stepping());
        // Space gives the keyboard its square back: here it asks for the game as it stands.
        key(Qt::Key_Space);
        QVERIFY(!window().stepper().stepping());
        QVERIFY(board().keyCellShown());
    }

    void theTableNamesEverySquareAsDrawn() {
        QAccessibleInterface* table = &sure(boardInterface());
        QCOMPARE(table->role(), QAccessible::Table);
        QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Board"));
        QVERIFY(!table->text(QAccessible::Description).isEmpty());
        QCOMPARE(table->childCount(), 65);
        QCOMPARE(sure(table->child(64)).text(QAccessible::Name),
                 QStringLiteral("spare cell, empty"));
        QVERIFY(sure(table->child(64)).tableCellInterface() == nullptr);
        QCOMPARE(sure(table->tableInterface()).rowCount(), 8);
        QCOMPARE(sure(table->tableInterface()).columnCount(), 8);
        QCOMPARE(tableName(0, 0), QStringLiteral("a8, black rook"));
        QCOMPARE(tableName(7, 6), QStringLiteral("g1, white knight"));
        QCOMPARE(tableName(4, 3), QStringLiteral("d4, empty"));
        QAccessibleInterface* g1 = &sure(table->child(62));
        QCOMPARE(g1->role(), QAccessible::Cell);
        QCOMPARE(table->indexOfChild(g1), 62);
        QCOMPARE(g1->parent(), table);
        QCOMPARE(sure(g1->tableCellInterface()).rowIndex(), 7);
        QCOMPARE(sure(g1->tableCellInterface()).columnIndex(), 6);
        QCOMPARE(g1->rect().center(), board().mapToGlobal(board().cellRect(cell("g1")).center()));
        QCOMPARE(table->childAt(g1->rect().center().x(), g1->rect().center().y()), g1);
        QCOMPARE(sure(table->tableInterface()).columnDescription(0), QStringLiteral("A"));
        QCOMPARE(sure(table->tableInterface()).rowDescription(0), QStringLiteral("8"));

        // The press action plays the keyboard's Space on its square: Nf3 in two presses.
        sure(g1->actionInterface()).doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(board().hasFocus());
        QCOMPARE(board().heldCell(), cell("g1"));
        QVERIFY(sure(table->child(62)).state().selected);
        QVERIFY(sure(table->child(62)).state().focused);
        sure(sure(sure(table->tableInterface()).cellAt(5, 5)).actionInterface())
            .doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(lastMoveText(), QStringLiteral("g1-f3"));
        QTRY_COMPARE(tableName(5, 5), QStringLiteral("f3, white knight, last move"));
        QCOMPARE(tableName(7, 6), QStringLiteral("g1, empty, last move"));
        QCOMPARE(table->focusChild(), table->child(45));

        // Turned, the table is read as it is drawn: the top left is h1 now.
        window().turnView(true);
        QCOMPARE(tableName(0, 0), QStringLiteral("h1, white rook"));
        QCOMPARE(tableName(2, 2), QStringLiteral("f3, white knight, last move"));
        QCOMPARE(sure(table->tableInterface()).columnDescription(0), QStringLiteral("H"));
    }

    void theStatusLineAnnouncesTheMoveAndWhatFollows() {
        QLabel* status = window().statusLine();
        QAccessibleInterface* line = &sure(QAccessible::queryAccessibleInterface(status));
        QCOMPARE(line->role(), QAccessible::StatusBar);
        QVERIFY(!line->text(QAccessible::Description).isEmpty());
        board().playMove(*Cell::fromIndex(cell("e2")), *Cell::fromIndex(cell("e4")), std::nullopt);
        QTRY_COMPARE(line->text(QAccessible::Name),
                     QStringLiteral("White played e2-e4. Black to move."));
        board().playMove(*Cell::fromIndex(cell("f7")), *Cell::fromIndex(cell("f6")), std::nullopt);
        board().playMove(*Cell::fromIndex(cell("d1")), *Cell::fromIndex(cell("h5")), std::nullopt);
        QTRY_COMPARE(line->text(QAccessible::Name),
                     QStringLiteral("White played d1-h5. Black to move: check."));
        // The line itself keeps its words.
        QCOMPARE(status->text(), QStringLiteral("Black to move: check."));
    }

    void aRefusedTypedMoveIsAnnouncedWithItsReason() {
        QStatusBar* bar = window().statusBar();
        QAccessibleInterface* iface = &sure(QAccessible::queryAccessibleInterface(bar));
        window().moveBox()->setFocus();
        QTest::keyClicks(window().moveBox(), QStringLiteral("e2e5"));
        QTest::keyClick(window().moveBox(), Qt::Key_Return);
        QVERIFY(!bar->currentMessage().isEmpty());
        QCOMPARE(iface->text(QAccessible::Name), bar->currentMessage());
        // Typing again takes the message away, and the bar its name.
        QTest::keyClick(window().moveBox(), Qt::Key_Backspace);
        QTRY_VERIFY(bar->currentMessage().isEmpty());
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Status bar"));
    }

    void theMoveListIsReadLineByLine() {
        QAccessibleInterface* list =
            &sure(QAccessible::queryAccessibleInterface(window().moveList()));
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Move list"));
        QCOMPARE(list->childCount(), 0);
        board().playMove(*Cell::fromIndex(cell("e2")), *Cell::fromIndex(cell("e4")), std::nullopt);
        board().playMove(*Cell::fromIndex(cell("e7")), *Cell::fromIndex(cell("e5")), std::nullopt);
        board().playMove(*Cell::fromIndex(cell("g1")), *Cell::fromIndex(cell("f3")), std::nullopt);
        window().moveList()->showAppendedLines();
        QTRY_COMPARE(list->childCount(), 2);
        QCOMPARE(sure(list->child(0)).text(QAccessible::Name), QStringLiteral("1. e2-e4, e7-e5"));
        QCOMPARE(sure(list->child(1)).text(QAccessible::Name), QStringLiteral("2. g1-f3,"));
        QCOMPARE(sure(list->child(1)).role(), QAccessible::ListItem);
        QCOMPARE(list->indexOfChild(list->child(1)), 1);
        // Stepping back to the first line chooses it.
        window().moveList()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(window().moveList(), Qt::Key_Up);
        QTRY_VERIFY(window().stepper().stepping());
        QVERIFY(sure(list->child(0)).state().selected);
        QCOMPARE(list->focusChild(), list->child(0));
    }

    void theViewMenuAnswersInABoxTheReaderReads_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("begins");
        QTest::newRow("where are the pieces")
            << "menu_vp" << QKeySequence("Ctrl+Shift+W") << "Where are the pieces?"
            << "White: King e1, Queen d1, Rooks a1 h1,";
        QTest::newRow("last move") << "menu_vl" << QKeySequence("Ctrl+Shift+L") << "Last move"
                                   << "White played e2-e4.";
        QTest::newRow("whose move")
            << "menu_vc" << QKeySequence("Ctrl+Shift+C") << "Whose move and the clocks"
            << "Black to move. ";
    }
    void theViewMenuAnswersInABoxTheReaderReads() {
        QFETCH(QString, item);
        QFETCH(QKeySequence, shortcut);
        QFETCH(QString, title);
        QFETCH(QString, begins);
        board().playMove(*Cell::fromIndex(cell("e2")), *Cell::fromIndex(cell("e4")), std::nullopt);
        QCOMPARE(action(item.toLatin1().constData())->shortcut(), shortcut);
        QString seenTitle;
        QString seenText;
        bool focused = false;
        bool readOnly = false;
        ModalAnswerer answerer;
        answerer.then([&](QWidget* w) {
            seenTitle = w->windowTitle();
            auto* box = w->findChild<QPlainTextEdit*>(QStringLiteral("speech_text"));
            if (box != nullptr) {
                seenText = box->toPlainText();
                // The focus of its window, whether or not the window is active yet.
                focused = w->focusWidget() == box;
                readOnly = box->isReadOnly();
                QCOMPARE(box->accessibleName(), title);
            }
            QTest::keyClick(w, Qt::Key_Escape);
        });
        QTest::keySequence(window().windowHandle(), shortcut);
        QTRY_VERIFY(answerer.allAnswered());
        QCOMPARE(seenTitle, title);
        QVERIFY2(seenText.startsWith(begins), qPrintable(seenText));
        QVERIFY(focused);
        QVERIFY(readOnly);
    }

    void everyControlOfTheWindowHasANameAndTheSwitchIsReachedWithTab() {
        for (const char* name : {"cmdOpen", "cmdMail", "cmdOptions", "cmdExit", "cmdFetch",
                                 "switch", "Title", "move_box", "move_list", "board"}) {
            auto* w = window().findChild<QWidget*>(name);
            QVERIFY2(w != nullptr, name);
            QAccessibleInterface* iface = &sure(QAccessible::queryAccessibleInterface(w));
            QVERIFY2(!iface->text(QAccessible::Name).isEmpty(), name);
            QVERIFY2(!iface->text(QAccessible::Description).isEmpty() || qstrcmp(name, "board"),
                     name);
        }
        auto* turn = window().findChild<QWidget*>("switch");
        QVERIFY(turn->isVisible());
        QVERIFY(turn->focusPolicy() & Qt::TabFocus);
    }
};

QTEST_MAIN(BoardKeysTest)
#include "tst_boardkeys.moc"
