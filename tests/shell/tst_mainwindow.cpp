// The main window as it opens and as its menus, shortcuts and buttons work: names, captions,
// layout, the start-up state, Take back and Mail Options from the keyboard, the tab stops of
// the move list, the switch button, and a screenshot after a few moves.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <optional>

#include "core/types.h"
#include "record/game.h"
#include "shell/centerwindow.h"
#include "shell/movelistwidget.h"
#include "shell/titleedit.h"
#include "shell/windowlayout.h"
#include "windowfixture.h"

using namespace varnel;
using namespace varnel::boardtest;

namespace {

// The texts are compared blank for blank with what the board returns: three blanks before the
// first letter and six between letters. The turned text holds the same letters in reverse order
// with the same spacing.
const QString NormalFiles = QStringLiteral("   A      B      C      D      E      F      G      H");
const QString TurnedFiles = QStringLiteral("   H      G      F      E      D      C      B      A");

// Rows count from the top of the board, whichever way it is turned. Row 0 therefore reads " 8" on
// a normal board and " 1" on a turned one, and the leading blank is part of the text.
QStringList rankLabels(MainWindow& window) {
    QStringList texts;
    for (int row = 0; row < 8; ++row) {
        texts.append(window.board().rankLabelText(row));
    }
    return texts;
}

// Where a part of the window stands in the client: a control by its name, or one of the parts
// the board paints by the name it had as a control of its own (sq<cell>, Image1, Label4_<row>,
// xaxis).
QRect placedInClient(MainWindow& window, const QString& name) {
    QWidget* client = window.centralWidget();
    BoardWidget& board = window.board();
    // The board answers in its own coordinates, while the layout's rectangles are measured in the
    // client. Each rectangle taken from the board is moved by this offset before it is returned.
    const QPoint boardAt = board.mapTo(client, QPoint(0, 0));
    if (name.startsWith(QLatin1String("sq"))) {
        // The cell number follows the two letters, so "sq56" gives 56. A suffix that is not a
        // number would turn into 0 and quietly measure the top left cell.
        return board.cellRect(name.mid(2).toInt()).translated(boardAt);
    }
    if (name.startsWith(QLatin1String("Label4_"))) {
        // The prefix is seven characters long, so "Label4_7" leaves 7, the bottom row.
        return board.rankLabelRect(name.mid(7).toInt()).translated(boardAt);
    }
    if (name == QLatin1String("Image1")) {
        return board.boardPictureRect().translated(boardAt);
    }
    if (name == QLatin1String("xaxis")) {
        return board.fileLabelRect().translated(boardAt);
    }
    const auto* widget = window.findChild<QWidget*>(name);
    if (widget == nullptr) {
        // A null rectangle stands for an unknown name. The caller checks for it first, so that a
        // misspelt name fails with that name and not with a puzzling difference in coordinates.
        return {};
    }
    // mapTo() needs the client to be an ancestor of the widget, so this branch serves controls
    // inside the central widget and not, for example, the menu bar.
    return QRect(widget->mapTo(client, QPoint(0, 0)), widget->size());
}

// A file that cannot be opened reads as empty, so a test that looks for text in it fails at its
// own check.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hidden top-level widgets are found as well, and the first match wins. A caller that waits for a
// window to appear must also check that it is visible.
QWidget* findTopLevel(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name) {
            return w;
        }
    }
    return nullptr;
}

}  // namespace

// Each test function, and each row of a data-driven one, gets a window of its own: init() opens it
// and cleanup() destroys it, so menus, board and history start fresh. The folders are made once
// and shared by all the tests, so files written by one test can still be there for the next. Most
// tests act through real key and mouse events, then compare the game's state with the controls and
// with the painted pixels.
class MainWindowTest : public QObject {
    Q_OBJECT
    std::optional<Folders> m_folders;
    // Declared before the mouse helper, which is built on this window. Members are destroyed in
    // reverse order, so the helper goes first even without cleanup().
    std::unique_ptr<OpenWindow> m_open;
    std::unique_ptr<BoardMouse> m_mouse;

    // These accessors follow m_open without a check and are valid only between init() and
    // cleanup().
    MainWindow& window() { return m_open->window; }
    BoardWidget& boardWidget() { return m_open->window.board(); }
    Game& game() { return m_open->window.game(); }
    // Cells count from the top left, eight to a row: 60 = 7 * 8 + 4 is the fifth cell of the
    // bottom row, e1 on a normal board. Capital letters are White's pieces and small ones Black's.
    // Tests often check paintedLetter() beside this, so that a board whose painting lags behind is
    // caught too.
    QString shownOn(int square) { return shown(window(), square); }
    // Gives 0 while White is to move and 1 while Black is: 0 on a new game, 1 after e2-e4.
    int sideToMove() { return sideIndex(game().board.position().sideToMove); }

  private Q_SLOTS:
    // Runs once, ahead of the first init(), so the folders are in place before any window is
    // opened.
    void initTestCase() { m_folders.emplace(); }

    void init() {
        m_open = std::make_unique<OpenWindow>();
        // Exposure matters beyond mere visibility: the busy pointer is ignored before it, and the
        // tests that read the screen need a window that is really drawn.
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        m_mouse = std::make_unique<BoardMouse>(window());
    }

    void cleanup() {
        // A test that fails between a press and its release returns at once and leaves the button
        // down. It is let go while the window still exists; then the helper is dropped, and the
        // window last.
        m_mouse->releaseHeld();
        m_mouse.reset();
        m_open.reset();
    }

    // Names and captions are matched by position, so the two lists of a row must have the same
    // length and order. Separators take a place in both: their object name in the first, "-" in
    // the second.
    void menuItems_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("File") << "menu_f"
                              << QStringList{"menu_fn",     "menu_fo",       "menu_fr", "menu_fs",
                                             "menu_fa",     "menu_fdashpgn", "menu_fi", "menu_fp",
                                             "menu_fdash1", "menu_fm",       "menu_fl", "menu_fe",
                                             "menu_ff",     "menu_fdash2",   "menu_fx"}
                              << QStringList{"&New",
                                             QStringLiteral("&Open\u2026"),
                                             "Recent &Games",
                                             "&Save",
                                             QStringLiteral("Save &as\u2026"),
                                             "-",
                                             QStringLiteral("&Import PGN\u2026"),
                                             QStringLiteral("Ex&port PGN\u2026"),
                                             "-",
                                             "&Mail Setup",
                                             QString::fromUtf8("Open Mai&l\xE2\x80\xA6"),
                                             "Mail S&end",
                                             "Fetch &Reply",
                                             "-",
                                             "E&xit"};
        QTest::newRow("Edit") << "menu_e" << QStringList{"menu_et", "menu_eo", "menu_ep", "menu_ec"}
                              << QStringList{"&Take back", "Mail &Options", "&Paste Mail",
                                             "&Copy PGN"};
        QTest::newRow("View") << "menu_v" << QStringList{"menu_vt", "menu_vh", "menu_vo",
                                                         "menu_vn", "menu_vb", "menu_vdash1",
                                                         "menu_vp", "menu_vl", "menu_vc"}
                              << QStringList{"Turn &Board",
                                             "Move &Hints",
                                             "Legal Chess Moves &Only",
                                             "&Notation",
                                             "Board &Colours",
                                             "-",
                                             "&Where Are the Pieces?",
                                             "&Last Move",
                                             "Whose Move and the &Clocks"};
        QTest::newRow("Help") << "menu_h"
                              << QStringList{"menu_hc", "menu_hl", "menu_hdash1", "menu_ha"}
                              << QStringList{"&Contents", "&License Information", "-", "&About"};
    }

    void menuItems() {
        QFETCH(QString, menu);
        QFETCH(QStringList, items);
        QFETCH(QStringList, captions);
        auto* m = window().menuBar()->findChild<QMenu*>(menu);
        QVERIFY(m != nullptr);
        QStringList names;
        QStringList texts;
        for (QAction* a : m->actions()) {
            names.append(a->objectName());
            // Writing a separator as "-" makes its place part of the comparison: one that is lost,
            // added or moved fails the test like any other item.
            texts.append(a->isSeparator() ? QStringLiteral("-") : a->text());
        }
        QCOMPARE(names, items);
        QCOMPARE(texts, captions);
    }

    void menuBarOrder() {
        QStringList titles;
        for (QAction* a : window().menuBar()->actions()) {
            titles.append(a->text());
        }
        // The extra parentheses keep the commas of the braced list from being read as further
        // arguments of the macro.
        QCOMPARE(titles, (QStringList{"&File", "&Edit", "&View", "&Help"}));
    }

    void shortcuts_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::newRow("Take back") << "menu_et" << QKeySequence(Qt::CTRL | Qt::Key_T);
        QTest::newRow("Mail Options") << "menu_eo" << QKeySequence(Qt::CTRL | Qt::Key_O);
        QTest::newRow("New") << "menu_fn" << QKeySequence(Qt::CTRL | Qt::Key_N);
        // An empty key sequence is an expectation too: the item must have no shortcut at all.
        QTest::newRow("Open has none: Ctrl+O is Mail Options'") << "menu_fo" << QKeySequence();
        QTest::newRow("Save") << "menu_fs" << QKeySequence(Qt::CTRL | Qt::Key_S);
        QTest::newRow("Save as") << "menu_fa" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
        QTest::newRow("Exit") << "menu_fx" << QKeySequence(Qt::CTRL | Qt::Key_Q);
        QTest::newRow("Help") << "menu_hc" << QKeySequence(Qt::Key_F1);
        QTest::newRow("Fetch Reply") << "menu_ff" << QKeySequence(Qt::CTRL | Qt::Key_R);
        QTest::newRow("Copy PGN leaves Ctrl+C to the text boxes") << "menu_ec" << QKeySequence();
        QTest::newRow("Paste Mail leaves Ctrl+V to the text boxes") << "menu_ep" << QKeySequence();
    }

    // No key is ever two commands at once: among the enabled actions each key is one's.
    void noKeyIsTwoCommands() {
        // Both states of Save are tried, because enabling or disabling it changes which actions
        // compete for a key.
        for (const bool saved : {false, true}) {
            window().setSaveEnabled(saved);
            QMap<QString, QString> owner;
            for (QAction* a : window().findChildren<QAction*>()) {
                // Qt does not trigger a disabled action by its shortcut. Two actions may therefore
                // carry the same key, as long as they are not enabled together.
                if (!a->isEnabled()) {
                    continue;
                }
                // An action can have several shortcuts, and each counts as taken. The shortcuts()
                // test below looks at the first one alone.
                for (const QKeySequence& shortcut : a->shortcuts()) {
                    const QString key = shortcut.toString();
                    QVERIFY2(!owner.contains(key),
                             qPrintable(key + QStringLiteral(": ") + owner[key] +
                                        QStringLiteral(" and ") + a->objectName()));
                    owner.insert(key, a->objectName());
                }
            }
            // Ctrl+S must have an owner in both passes. While Save is disabled some other enabled
            // action has to carry it, which is what lets the key ask for a file name on a game
            // that has none.
            QVERIFY(owner.contains(QKeySequence(Qt::CTRL | Qt::Key_S).toString()));
        }
        window().setSaveEnabled(false);
    }

    void theStandardKeysDoTheirCommands() {
        // Keys sent to the window handle take the route of keys from the window system, so the
        // shortcut handling is tested along with the commands.
        QWindow* handle = window().windowHandle();
        ModalAnswerer answerer;
        // Ctrl+S on a game without a file asks for its name, as Save As does.
        answerer.answerFileDialog(QStringLiteral("keys.vrn"));
        // The answer is queued before the key is pressed: a modal window may keep keyClick() from
        // returning until it has been closed.
        QTest::keyClick(handle, Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(answerer.allAnswered());
        QCOMPARE(answerer.seen, QStringList{QStringLiteral("file dialog: Save As")});
        QVERIFY(QFile::exists(QStringLiteral("keys.vrn")));
        // Ctrl+S on a game with its file saves it there.
        m_mouse->drag(52, 36);
        // Cell 52 = 6 * 8 + 4 is e2 and 36 = 4 * 8 + 4 is e4. The move makes the game dirty, so
        // the next Ctrl+S has something to write, and the cleared flag proves that it was written.
        QVERIFY(game().board.dirty());
        window().activateWindow();
        // Window shortcuts act only while their window is active, and activation arrives as an
        // event. Without this wait, a key pressed soon after a dialog has closed could be lost.
        QVERIFY(QTest::qWaitForWindowActive(&window()));
        QTest::keyClick(handle, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!game().board.dirty());
        // The list keeps everything met since the start of the test. A count that is still 1 shows
        // that this save opened no second dialog.
        QCOMPARE(answerer.seen.size(), 1);
        QVERIFY(readFile(QStringLiteral("keys.vrn")).contains("e2-e4"));
        // Ctrl+Shift+S asks for a new name.
        answerer.answerFileDialog(QString());
        window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window()));
        QTest::keyClick(handle, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(answerer.allAnswered());
        QCOMPARE(answerer.seen.last(), QStringLiteral("file dialog: Save As"));
        // Ctrl+N starts a new game.
        m_mouse->drag(12, 28);
        answerer.answerMessage(QMessageBox::No);
        window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window()));
        QTest::keyClick(handle, Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(answerer.allAnswered());
        // A new game holds one record, its starting position at index 0. A size of 1 therefore
        // means that both the e-pawn moves are gone from the history.
        QCOMPARE(game().history.records().size(), std::size_t(1));
        // F1 opens the help.
        window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window()));
        QTest::keyClick(handle, Qt::Key_F1);
        QWidget* help = nullptr;
        // The help window may appear some time after the key, so the lookup is repeated on each
        // try. The assignment inside the condition keeps the pointer for close(), and the
        // visibility check is needed because findTopLevel() also finds hidden windows.
        QTRY_VERIFY((help = findTopLevel(QStringLiteral("HelpWindow"))) != nullptr &&
                    help->isVisible());
        // The help window takes the activation with it. The main window must be active again
        // before Ctrl+Q can reach its action.
        help->close();
        window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window()));
        // Ctrl+Q leaves the program.
        QSignalSpy ended(&window(), &MainWindow::programEnded);
        // The spy is connected before the key, and the signal must have come by the time
        // keyClick() returns. Ctrl+N has just left an unplayed game, and no answer is queued for a
        // question here.
        QTest::keyClick(handle, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(ended.count(), 1);
    }

    void shortcuts() {
        QFETCH(QString, item);
        QFETCH(QKeySequence, shortcut);
        auto* action = window().findChild<QAction*>(item);
        QVERIFY(action != nullptr);
        // shortcut() returns the first of an action's shortcuts, so any further ones are not seen
        // by this comparison.
        QCOMPARE(action->shortcut(), shortcut);
    }

    void theStartUpState() {
        QCOMPARE(window().objectName(), QStringLiteral("main_window"));
        QCOMPARE(window().windowTitle(), QStringLiteral("Varnel"));
        QVERIFY(!window().findChild<QAction*>(QStringLiteral("menu_fs"))->isEnabled());
        // Take back is enabled from the start, although there is no move to take back yet; Save is
        // not.
        QVERIFY(window().findChild<QAction*>(QStringLiteral("menu_et"))->isEnabled());
        QVERIFY(window().findChild<QToolButton*>(QStringLiteral("switch"))->isVisible());
        QCOMPARE(window().moveList()->count(), 0);
        QCOMPARE(window().titleBox()->text(), QString());
        QCOMPARE(boardWidget().objectName(), QStringLiteral("board"));
        QCOMPARE(boardWidget().fileLabelText(), NormalFiles);
        QCOMPARE(rankLabels(window()),
                 (QStringList{" 8", " 7", " 6", " 5", " 4", " 3", " 2", " 1"}));
        QCOMPARE(shownOn(60), QStringLiteral("K"));
        QCOMPARE(shownOn(4), QStringLiteral("k"));
        QCOMPARE(paintedLetter(boardWidget(), 60), QStringLiteral("K"));
        QCOMPARE(paintedLetter(boardWidget(), 4), QStringLiteral("k"));
        // Both the empty cell 36 (e4) and the spare cell must be painted without a letter.
        QCOMPARE(paintedLetter(boardWidget(), 36), QString());
        QCOMPARE(paintedLetter(boardWidget(), SpareIndex), QString());
        QVERIFY(!game().board.dirty());
        QCOMPARE(game().history.lastIndex(), 0);
        QCOMPARE(sideToMove(), 0);
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QVERIFY(!boardWidget().dragTimer()->isActive());
        QVERIFY(!boardWidget().dragging());
    }

    void theWindowOpensAtItsDesignSizeAndIsCentred() {
        // The design size is kept in twips, 1440 to the inch, and converted with the window's own
        // resolution. At 96 dots per inch, 15 twips make one pixel.
        const double dpi = window().dotsPerInch();
        const QSize design(layout::toPixels(layout::ClientWidth, dpi),
                           layout::toPixels(layout::ClientHeight, dpi));
        QCOMPARE(window().centralWidget()->size(), design);
        QCOMPARE(boardWidget().scale(), 1.0);
        const QRect screen = window().screen()->geometry();
        const QRect frame = window().frameGeometry();
        // One pixel of slack is needed: when the frame and the screen differ by an odd number of
        // pixels, no whole position is the exact middle, and QRect::center() rounds as well.
        QVERIFY(qAbs(frame.center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(frame.center().y() - screen.center().y()) <= 1);
    }

    void aWindowLargerThanTheScreenKeepsItsTitleBarOnIt() {
        // Centred, it would stand off the screen's top and left edges, and its title bar with
        // it: it goes to the top left corner of the room the screen leaves for windows.
        QWidget big;
        const QRect room = big.screen()->availableGeometry();
        // The window exceeds the room in both directions, so the fallback to the corner is tested
        // on each axis.
        big.resize(room.width() + 200, room.height() + 100);
        centerWindow(&big);
        // The frame is compared, not the client: its top left corner includes the title bar, the
        // part that must stay within reach.
        QCOMPARE(big.frameGeometry().topLeft(), room.topLeft());
    }

    void controlsStandWhereTheLayoutPutsThem_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("twips");
        using namespace layout;
        // Turns the layout's own rectangle type into a QRect, which a test data column can hold
        // without further registration.
        const auto q = [](TwipsRect r) { return QRect(r.left, r.top, r.width, r.height); };
        // Each part the board paints is named as the control that once stood there.
        QTest::newRow("toolbar strip") << "tool_strip" << q(ToolbarStrip);
        QTest::newRow("title box") << "Title" << q(TitleBox);
        QTest::newRow("move list") << "move_list" << q(MoveList);
        QTest::newRow("board picture") << "Image1" << q(BoardPictureRect);
        QTest::newRow("top left square") << "sq0" << QRect(1200, 1620, 495, 495);
        // Cells are 480 twips apart but 495 wide, so neighbours overlap by 15 twips, one pixel at
        // 96 dots per inch. The last cell of the row starts at 1200 + 7 * 480 = 4560 and ends at
        // 5055.
        QTest::newRow("top right square") << "sq7" << QRect(1200 + 7 * 480, 1620, 495, 495);
        QTest::newRow("bottom left square") << "sq56" << QRect(1200, 1620 + 7 * 480, 495, 495);
        // The spare cell has the size and top of the first row and starts 225 twips to the right
        // of the board's edge at 5055.
        QTest::newRow("spare cell") << "sq65" << QRect(5280, 1620, 495, 495);
        // A rank label is centred on its row: 1740 is 120 below the cell's top at 1620, and 120 +
        // 255 + 120 gives the cell's height of 495.
        QTest::newRow("top rank label") << "Label4_0" << QRect(600, 1740, 255, 255);
        QTest::newRow("bottom rank label") << "Label4_7" << QRect(600, 1740 + 7 * 480, 255, 255);
        QTest::newRow("file label") << "xaxis" << q(FileLabelRect);
        QTest::newRow("switch") << "switch" << q(SwitchButton);
    }

    void controlsStandWhereTheLayoutPutsThem() {
        QFETCH(QString, name);
        QFETCH(QRect, twips);
        const QRect at = placedInClient(window(), name);
        QVERIFY2(!at.isNull(), qPrintable(name));
        const double dpi = window().dotsPerInch();
        // The table is in twips and is converted here with the window's resolution, so the same
        // rows hold on any screen.
        QCOMPARE(at, layout::toPixels({twips.x(), twips.y(), twips.width(), twips.height()}, dpi));
    }

    // Each button is 600 twips wide and the left edges are 600 apart, so the buttons adjoin
    // without gaps.
    void toolbarButtons_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("left");
        QTest::newRow("Open") << "cmdOpen" << 0;
        QTest::newRow("Mail Send") << "cmdMail" << 600;
        QTest::newRow("Mail Options") << "cmdOptions" << 1200;
        QTest::newRow("Exit") << "cmdExit" << 1800;
        QTest::newRow("Fetch Reply") << "cmdFetch" << 2400;
    }

    void toolbarButtons() {
        QFETCH(QString, name);
        QFETCH(int, left);
        auto* button = window().findChild<QToolButton*>(name);
        QVERIFY(button != nullptr);
        // geometry() is relative to the parent. The offsets in the table are right only while the
        // buttons are direct children of the strip.
        QCOMPARE(button->parentWidget()->objectName(), QStringLiteral("tool_strip"));
        QCOMPARE(button->text(), QString());
        QCOMPARE(button->geometry(), layout::toPixels({left, 0, 600, 600}, window().dotsPerInch()));
    }

    void ctrlTTakesBackFromAnywhere_data() {
        QTest::addColumn<QString>("focus");
        QTest::newRow("title box") << "Title";
        QTest::newRow("move list") << "move_list";
    }

    void ctrlTTakesBackFromAnywhere() {
        QFETCH(QString, focus);
        m_mouse->drag(52, 36);  // e2-e4
        m_mouse->drag(12, 28);  // e7-e5
        auto* target = window().findChild<QWidget*>(focus);
        window().activateWindow();
        target->setFocus();
        // Focus is granted through events after the window becomes active, so it is waited for.
        // Otherwise the key could be sent before the widget under test really has the focus.
        QTRY_VERIFY(target->hasFocus());

        QTest::keyClick(target, Qt::Key_T, Qt::ControlModifier);
        // One line holds a move of each side. With Black's reply taken back, White's half stays,
        // and the line ends at the tab after which the reply would stand.
        QCOMPARE(listLines(window()), QStringList{QStringLiteral(" 1. e2-e4, \t")});
        QCOMPARE(shownOn(12), QStringLiteral("p"));
        QCOMPARE(shownOn(28), QString());
        QCOMPARE(paintedLetter(boardWidget(), 12), QStringLiteral("p"));
        QCOMPARE(paintedLetter(boardWidget(), 28), QString());
        // One press takes back a single half-move, so after e2-e4, e7-e5 it is Black's turn again.
        // The second press below returns to the start, where the switch button is offered once
        // more.
        QCOMPARE(sideToMove(), 1);
        // Typing into the title box was not what happened.
        QCOMPARE(window().titleBox()->text(), QString());

        QTest::keyClick(target, Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(listLines(window()), QStringList());
        QCOMPARE(shownOn(52), QStringLiteral("P"));
        QCOMPARE(paintedLetter(boardWidget(), 52), QStringLiteral("P"));
        QCOMPARE(sideToMove(), 0);
        QVERIFY(window().findChild<QToolButton*>(QStringLiteral("switch"))->isVisible());
    }

    void ctrlOOpensMailOptionsNotOpen() {
        int options = 0;
        WindowCommands commands;
        // Only this one hook is set. Ctrl+O must lead to it even with the focus in the title box.
        commands.mailOptions = [&options] { ++options; };
        window().setWindowCommands(commands);
        window().activateWindow();
        window().titleBox()->setFocus();
        QTRY_VERIFY(window().titleBox()->hasFocus());
        ModalAnswerer answerer;  // an Open dialog would show here
        QTest::keyClick(window().titleBox(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(options, 1);
        // A dialog opened a little late would escape an immediate check, so the answerer gets 50
        // ms to notice one before its list must still be empty.
        QTest::qWait(50);
        QCOMPARE(answerer.seen, QStringList());
    }

    // A menu item and a toolbar button for the same command share one hook: "menu_fe" and
    // "cmdMail" must both arrive at mailSend.
    void windowCommandsReachTheirHooks_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("command");
        QTest::newRow("menu Mail Setup") << "menu_fm"
                                         << "mailSetup";
        QTest::newRow("menu Mail Send") << "menu_fe"
                                        << "mailSend";
        QTest::newRow("menu Mail Options") << "menu_eo"
                                           << "mailOptions";
        QTest::newRow("menu Contents") << "menu_hc"
                                       << "helpContents";
        QTest::newRow("menu License") << "menu_hl"
                                      << "license";
        QTest::newRow("menu About") << "menu_ha"
                                    << "about";
        QTest::newRow("menu Open Mail") << "menu_fl"
                                        << "openMail";
        QTest::newRow("menu Paste Mail") << "menu_ep"
                                         << "pasteMail";
        QTest::newRow("button Mail Send") << "cmdMail"
                                          << "mailSend";
        QTest::newRow("button Mail Options") << "cmdOptions"
                                             << "mailOptions";
        QTest::newRow("menu Fetch Reply") << "menu_ff"
                                          << "fetchReply";
        QTest::newRow("button Fetch Reply") << "cmdFetch"
                                            << "fetchReply";
    }

    void windowCommandsReachTheirHooks() {
        QFETCH(QString, control);
        QFETCH(QString, command);
        QStringList calls;
        // Builds a hook that writes down its own name. The name is captured by value and points to
        // a string literal; the list is captured by reference, so the hooks may be called only
        // while this test runs.
        const auto note = [&calls](const char* name) { return [&calls, name] { calls << name; }; };
        // The hooks are given by position, in the order of the fields of WindowCommands. All share
        // one type, so a changed field order would still compile and would show here as a wrong
        // name.
        WindowCommands commands{note("mailSetup"),    note("mailOptions"), note("mailSend"),
                                note("helpContents"), note("license"),     note("about"),
                                note("openMail"),     note("pasteMail"),   note("fetchReply")};
        window().setWindowCommands(commands);
        if (auto* action = window().findChild<QAction*>(control)) {
            // trigger() does nothing on a disabled action. Checking first tells a disabled command
            // apart from one wired to the wrong hook.
            QVERIFY(action->isEnabled());
            action->trigger();
        } else {
            auto* button = window().findChild<QToolButton*>(control);
            QVERIFY(button != nullptr);
            QVERIFY(button->isEnabled());
            QTest::mouseClick(button, Qt::LeftButton);
        }
        // The whole list is compared, so a control that calls its hook twice, or another hook as
        // well, fails.
        QCOMPARE(calls, QStringList{command});
    }

    void aCommandWithoutItsWindowIsDisabled() {
        // With every hook empty, each of the nine menu items that depend on one must be disabled,
        // so that no item can be chosen that would do nothing.
        window().setWindowCommands({});
        for (const char* name : {"menu_fm", "menu_fe", "menu_eo", "menu_hc", "menu_hl", "menu_ha",
                                 "menu_fl", "menu_ep", "menu_ff"}) {
            QVERIFY2(!window().findChild<QAction*>(QLatin1String(name))->isEnabled(), name);
        }
        QVERIFY(!window().findChild<QToolButton*>(QStringLiteral("cmdMail"))->isEnabled());
        QVERIFY(!window().findChild<QToolButton*>(QStringLiteral("cmdFetch"))->isEnabled());
    }

    void theMoveListHasTabStopsOfTwoAndAHalfCharacters() {
        MoveListWidget* list = window().moveList();
        const qreal average = list->fontMetrics().averageCharWidth();
        // The stop follows the font: an average width of 6 pixels gives 15. It is not a fixed
        // number, so a change of font must go through the same calculation.
        QCOMPARE(list->tabStopDistance(), average * 2.5);
        // Before the window's opening the list has no stops of its own.
        MoveListWidget fresh;
        QCOMPARE(fresh.tabStopDistance(), 0.0);
    }

    void theBusyPointerIsAStateNotACount() {
        window().setBusy(true);
        // Qt keeps override cursors on a stack, where two pushes need two restores. The second
        // call must push nothing, or the single setBusy(false) below would leave a busy pointer
        // behind.
        window().setBusy(true);
        QVERIFY(QApplication::overrideCursor() != nullptr);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        window().setBusy(false);
        QVERIFY(QApplication::overrideCursor() == nullptr);
        // Turning it off once more must be harmless as well, with nothing left on the stack to
        // restore.
        window().setBusy(false);
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void aBusyPointerLeftOnGoesWithTheWindow() {
        Application other;
        {
            // The inner block ends this window's life while it is still busy. The override cursor
            // belongs to the whole application, so the window has to take it back when it is
            // destroyed.
            MainWindow window(other);
            window.open();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.setBusy(true);
            QVERIFY(QApplication::overrideCursor() != nullptr);
        }
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // Before the window is first drawn (a game opened at start) there is no one to see a busy
    // pointer: it is not set, and turning it off afterwards leaves nothing behind.
    void aBusyPointerWaitsForTheWindowToBeDrawn() {
        Application other;
        MainWindow window(other);
        window.setBusy(true);
        QVERIFY(QApplication::overrideCursor() == nullptr);
        window.setBusy(false);
        window.open();
        QVERIFY(window.isVisible());
        // open() shows the window, but exposure is reported through events and none have been
        // processed yet. This is the gap between visible and drawn, in which setBusy() must still
        // do nothing.
        QVERIFY(!window.windowHandle()->isExposed());
        window.setBusy(true);
        QVERIFY(QApplication::overrideCursor() == nullptr);
        window.setBusy(false);
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.setBusy(true);
        QVERIFY(QApplication::overrideCursor() != nullptr);
        window.setBusy(false);
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // The switch button on screen, as the window system shows it: the window's own pixels.
    QImage switchOnScreen() {
        // Pending events are handled first, so that repaints already asked for reach the screen.
        // The function stands among the slots, but Qt Test does not run it as a test, since it
        // returns a value.
        QCoreApplication::processEvents();
        auto* switchButton = window().findChild<QToolButton*>(QStringLiteral("switch"));
        const QRect where(switchButton->mapTo(&window(), QPoint(0, 0)), switchButton->size());
        // Reads the pixels from the screen. Rendering the widget afresh would hide the fault
        // looked for here, a button that is hidden but whose picture was never painted over.
        const QPixmap shot = window().screen()->grabWindow(window().winId());
        return shot.toImage().copy(where);
    }

    // The first move on a turned board takes the switch button away, however the hand moves:
    // a quick drag right after the turn, a refused drop first, a drop back on the origin. Each
    // is tried over and over, and the button must be gone from the screen every time.
    void theSwitchButtonGoesAfterTheFirstMoveOnATurnedBoard_data() {
        QTest::addColumn<QList<int>>("drags");  // pairs of cells, on the turned board
        QTest::addColumn<int>("waitMs");        // between the turn and the first drag
        // On a turned board a cell is 63 minus its normal number: e2 is 63 - 52 = 11 and e4 is 63
        // - 36 = 27. In the refused drop, 43 is 63 - 20, the square e6, which a pawn on e2 cannot
        // reach.
        QTest::newRow("e2-e4 at once") << QList<int>{11, 27} << 0;
        QTest::newRow("e2-e4 after a pause") << QList<int>{11, 27} << 50;
        QTest::newRow("a refused drop, then e2-e4") << QList<int>{11, 43, 11, 27} << 0;
        // A click chooses the piece; the second click on it drops it back on its square.
        QTest::newRow("a drop on the origin") << QList<int>{11, 11, 11, 11} << 0;
        QTest::newRow("the knight g1-f3") << QList<int>{1, 18} << 0;
    }
    void theSwitchButtonGoesAfterTheFirstMoveOnATurnedBoard() {
        QFETCH(QList<int>, drags);
        QFETCH(int, waitMs);
        auto* switchButton = window().findChild<QToolButton*>(QStringLiteral("switch"));
        for (int round = 0; round < 10; ++round) {
            ModalAnswerer answerer;
            // An answer is queued for New in each round, but whether it was used is not checked:
            // in round 0 the game is untouched, while later rounds start from a game with a move
            // in it.
            answerer.answerMessage(QMessageBox::No);
            window().findChild<QAction*>(QStringLiteral("menu_fn"))->trigger();
            QVERIFY(switchButton->isVisible());
            // Taken while the button is known to be visible, as the picture the screen must no
            // longer show at the end of the round.
            const QImage shown = switchOnScreen();
            QTest::mouseClick(window().windowHandle(), Qt::LeftButton, Qt::NoModifier,
                              m_mouse->widgetCentre(switchButton));
            QVERIFY(game().board.position().orientation.isFlipped());
            QTest::qWait(waitMs);
            // The list is read in pairs: {11, 43, 11, 27} drags 11 to 43 and then 11 to 27.
            for (int k = 0; k + 1 < drags.size(); k += 2) {
                m_mouse->drag(drags[k], drags[k + 1]);
            }
            QVERIFY2(!switchButton->isVisible(), qPrintable(QString::number(round)));
            // The hidden state alone does not prove that the pixels changed. The area must differ
            // clearly from the earlier picture, and the message gives the round because a failure
            // may come only now and then.
            QVERIFY2(largestDifference(switchOnScreen(), shown) > 100,
                     qPrintable(QStringLiteral("round %1: the button is still drawn").arg(round)));
        }
    }

    void theSwitchButtonTurnsTheBoard() {
        auto* switchButton = window().findChild<QToolButton*>(QStringLiteral("switch"));
        // Renders the board at a pixel ratio of 1 and cuts out one rectangle, so pictures taken
        // before and after the turn can be compared pixel by pixel.
        const auto paintedPart = [this](const QRect& r) {
            return devicePart(rendered(&boardWidget(), 1.0), r);
        };
        const QImage bottomRankBefore = paintedPart(boardWidget().rankLabelRect(7));
        const QImage topRankBefore = paintedPart(boardWidget().rankLabelRect(0));
        const QImage filesBefore = paintedPart(boardWidget().fileLabelRect());
        QTest::mouseClick(switchButton, Qt::LeftButton);
        // The painted labels follow: " 1" now stands at the top, " 8" at the bottom.
        QCOMPARE(largestDifference(paintedPart(boardWidget().rankLabelRect(0)), bottomRankBefore),
                 0);
        QCOMPARE(largestDifference(paintedPart(boardWidget().rankLabelRect(7)), topRankBefore), 0);
        // The two rank labels trade places exactly, hence the differences of 0 above. The file
        // letters run the other way, so their strip must look different.
        QVERIFY(largestDifference(paintedPart(boardWidget().fileLabelRect()), filesBefore) > 100);
        QCOMPARE(boardWidget().fileLabelText(), TurnedFiles);
        QCOMPARE(rankLabels(window()),
                 (QStringList{" 1", " 2", " 3", " 4", " 5", " 6", " 7", " 8"}));
        // Turning maps each cell to 63 minus its number: White's king goes from 60 to 3, and
        // Black's queen from 3 to 60.
        QCOMPARE(shownOn(3), QStringLiteral("K"));
        QCOMPARE(paintedLetter(boardWidget(), 3), QStringLiteral("K"));
        QCOMPARE(paintedLetter(boardWidget(), 60), QStringLiteral("q"));
        QVERIFY(game().board.position().orientation.isFlipped());
        QVERIFY(QApplication::overrideCursor() == nullptr);

        // e2-e4 on the turned board is cell 11 to cell 27.
        m_mouse->drag(11, 27);
        QCOMPARE(listLines(window()), QStringList{QStringLiteral(" 1. e2-e4, \t")});
        QVERIFY(!switchButton->isVisible());

        // New turns it back and offers the switch again.
        ModalAnswerer answerer;
        // The game now holds a move that was not saved, so New asks first; No lets it go on
        // without saving.
        answerer.answerMessage(QMessageBox::No);
        window().findChild<QAction*>(QStringLiteral("menu_fn"))->trigger();
        QVERIFY(game().board.position().orientation.isNormal());
        QVERIFY(switchButton->isVisible());
        QCOMPARE(boardWidget().fileLabelText(), NormalFiles);
        QCOMPARE(rankLabels(window()),
                 (QStringList{" 8", " 7", " 6", " 5", " 4", " 3", " 2", " 1"}));
        QCOMPARE(largestDifference(paintedPart(boardWidget().fileLabelRect()), filesBefore), 0);
        QCOMPARE(largestDifference(paintedPart(boardWidget().rankLabelRect(0)), topRankBefore), 0);
        QCOMPARE(paintedLetter(boardWidget(), 60), QStringLiteral("K"));
    }

    void screenshotAfterAFewMoves() {
        window().titleBox()->setText(QStringLiteral("Club game"));
        // The moves are e2-e4 e7-e5, g1-f3 b8-c6, f1-c4 g8-f6, with White and Black in turn. Six
        // half-moves fill three lines of the list.
        const int moves[][2] = {{52, 36}, {12, 28}, {62, 45}, {1, 18}, {61, 34}, {6, 21}};
        for (const auto& m : moves) {
            m_mouse->drag(m[0], m[1]);
        }
        QCOMPARE(window().moveList()->count(), 3);
        // The last piece is held half-way, to show the drag picture as well.
        m_mouse->press(m_mouse->cellCentre(51));
        // The piece from d2 is held near the centre of d3, 9 pixels to the right and 7 up, so that
        // its picture clearly stands off the grid.
        m_mouse->moveTo(m_mouse->cellCentre(43) + QPoint(9, -7));
        const QImage shot = window().grab().toImage();
        // The piece goes back to its own square before the release, so the test ends without a
        // further move and with no button held.
        m_mouse->moveTo(m_mouse->cellCentre(51));
        m_mouse->release();
        // save() does not create folders, so the target folder is made first. The macro must be a
        // string literal, because it is joined to the file name at compile time.
        QDir().mkpath(QStringLiteral(VARNEL_SCREENSHOT_DIR));
        QVERIFY(shot.save(QStringLiteral(VARNEL_SCREENSHOT_DIR "/main.png")));
    }
};

// Creates the QApplication, then the test object, and runs its private slots in the order they are
// declared. The moc file is included below because the class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
