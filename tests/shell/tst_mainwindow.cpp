// The main window as it opens and as its menus, shortcuts and buttons work: names, captions,
// layout, the start-up state, Take back and Mail Options from the keyboard, the tab stops of
// the move list, the switch button, and a screenshot after a few moves.
#include <QAction>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <optional>

#include "boardtestsupport.h"
#include "core/types.h"
#include "record/game.h"
#include "shell/centerwindow.h"
#include "shell/movelistwidget.h"
#include "shell/titleedit.h"
#include "shell/windowlayout.h"

using namespace varnel;
using namespace varnel::boardtest;

namespace {

QStringList listLines(const Board& board) {
    QStringList lines;
    for (int i = 0; i < board.moveList()->count(); ++i) {
        lines.append(board.moveList()->item(i)->text());
    }
    return lines;
}

QStringList rankLabels(const Board& board) {
    QStringList texts;
    for (int row = 0; row < 8; ++row) {
        texts.append(board.findChild<QLabel*>(QStringLiteral("Label4_%1").arg(row))->text());
    }
    return texts;
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
    std::optional<Folders> m_folders;
    std::unique_ptr<OpenWindow> m_open;
    std::unique_ptr<BoardMouse> m_mouse;

    Board& board() { return m_open->window; }
    Game& game() { return m_open->window.game(); }

  private Q_SLOTS:
    void initTestCase() { m_folders.emplace(); }

    void init() {
        m_open = std::make_unique<OpenWindow>();
        QVERIFY(QTest::qWaitForWindowExposed(&board()));
        m_mouse = std::make_unique<BoardMouse>(board());
    }

    void cleanup() {
        m_mouse->releaseHeld();
        m_mouse.reset();
        m_open.reset();
    }

    void menuItems_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("File") << "menu_f" << QStringList{"menu_fn", "menu_fo",     "menu_fs",
                                                         "menu_fa", "menu_fdash1", "menu_fm",
                                                         "menu_fe", "menu_fdash2", "menu_fx"}
                              << QStringList{"&New",        "&Open",      "&Save", "Save &as", "-",
                                             "&Mail Setup", "Mail S&end", "-",     "E&xit"};
        QTest::newRow("Edit") << "menu_e" << QStringList{"menu_et", "menu_eo"}
                              << QStringList{"&Take back", "Mail &Options"};
        QTest::newRow("Help") << "menu_h"
                              << QStringList{"menu_hc", "menu_hl", "menu_hdash1", "menu_ha"}
                              << QStringList{"&Contents", "&License Information", "-", "&About"};
    }

    void menuItems() {
        QFETCH(QString, menu);
        QFETCH(QStringList, items);
        QFETCH(QStringList, captions);
        auto* m = board().menuBar()->findChild<QMenu*>(menu);
        QVERIFY(m != nullptr);
        QStringList names;
        QStringList texts;
        for (QAction* a : m->actions()) {
            names.append(a->objectName());
            texts.append(a->isSeparator() ? QStringLiteral("-") : a->text());
        }
        QCOMPARE(names, items);
        QCOMPARE(texts, captions);
    }

    void menuBarOrder() {
        QStringList titles;
        for (QAction* a : board().menuBar()->actions()) {
            titles.append(a->text());
        }
        QCOMPARE(titles, (QStringList{"&File", "&Edit", "&Help"}));
    }

    void shortcuts_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::newRow("Take back") << "menu_et" << QKeySequence(Qt::CTRL | Qt::Key_T);
        QTest::newRow("Mail Options") << "menu_eo" << QKeySequence(Qt::CTRL | Qt::Key_O);
        QTest::newRow("New has none") << "menu_fn" << QKeySequence();
        QTest::newRow("Open has none") << "menu_fo" << QKeySequence();
        QTest::newRow("Save has none") << "menu_fs" << QKeySequence();
        QTest::newRow("Exit has none") << "menu_fx" << QKeySequence();
    }

    void shortcuts() {
        QFETCH(QString, item);
        QFETCH(QKeySequence, shortcut);
        auto* action = board().findChild<QAction*>(item);
        QVERIFY(action != nullptr);
        QCOMPARE(action->shortcut(), shortcut);
    }

    void theStartUpState() {
        QCOMPARE(board().objectName(), QStringLiteral("Board"));
        QCOMPARE(board().windowTitle(), QStringLiteral("Varnel"));
        QVERIFY(!board().findChild<QAction*>(QStringLiteral("menu_fs"))->isEnabled());
        QVERIFY(board().findChild<QAction*>(QStringLiteral("menu_et"))->isEnabled());
        QVERIFY(board().findChild<QToolButton*>(QStringLiteral("switch"))->isVisible());
        QCOMPARE(board().moveList()->count(), 0);
        QCOMPARE(board().titleBox()->text(), QString());
        QCOMPARE(board().findChild<QLabel*>(QStringLiteral("xaxis"))->text(),
                 QLatin1String(NormalFileLabel));
        QCOMPARE(rankLabels(board()),
                 (QStringList{" 8", " 7", " 6", " 5", " 4", " 3", " 2", " 1"}));
        QCOMPARE(board().squares().cell(60)->letter(), std::string("K"));
        QCOMPARE(board().squares().cell(4)->letter(), std::string("k"));
        QCOMPARE(int(game().core.GameDirty), 0);
        QCOMPARE(game().history.lastIndex(), 0);
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QVERIFY(!board().squares().dragTimer()->isActive());
    }

    void theWindowHasAFixedSizeAndIsCentred() {
        QCOMPARE(board().minimumSize(), board().maximumSize());
        QVERIFY(!(board().windowFlags() & Qt::WindowMaximizeButtonHint));
        const QRect screen = board().screen()->geometry();
        const QRect frame = board().frameGeometry();
        QVERIFY(qAbs(frame.center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(frame.center().y() - screen.center().y()) <= 1);
    }

    void centringHasNoClamping() {
        // A window larger than the screen gets a negative left and top.
        QWidget big;
        const QRect screen = big.screen()->geometry();
        big.resize(screen.width() + 200, screen.height() + 100);
        centerWindow(&big);
        QCOMPARE(big.pos(), QPoint(screen.x() - 100, screen.y() - 50));
    }

    void controlsStandWhereTheLayoutPutsThem_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("twips");
        using namespace layout;
        const auto q = [](TwipsRect r) { return QRect(r.left, r.top, r.width, r.height); };
        QTest::newRow("toolbar strip") << "SSPanel1" << q(ToolbarStrip);
        QTest::newRow("title box") << "Title" << q(TitleBox);
        QTest::newRow("move list") << "move_list" << q(MoveList);
        QTest::newRow("board picture") << "Image1" << q(BoardPictureRect);
        QTest::newRow("top left square") << "sq0" << QRect(1200, 1620, 495, 495);
        QTest::newRow("top right square") << "sq7" << QRect(1200 + 7 * 480, 1620, 495, 495);
        QTest::newRow("bottom left square") << "sq56" << QRect(1200, 1620 + 7 * 480, 495, 495);
        QTest::newRow("spare cell") << "sq65" << QRect(5280, 1620, 495, 495);
        QTest::newRow("top rank label") << "Label4_0" << QRect(600, 1740, 255, 255);
        QTest::newRow("bottom rank label") << "Label4_7" << QRect(600, 1740 + 7 * 480, 255, 255);
        QTest::newRow("file label") << "xaxis" << q(FileLabelRect);
        QTest::newRow("switch") << "switch" << q(SwitchButton);
    }

    void controlsStandWhereTheLayoutPutsThem() {
        QFETCH(QString, name);
        QFETCH(QRect, twips);
        auto* widget = board().findChild<QWidget*>(name);
        QVERIFY2(widget != nullptr, qPrintable(name));
        const QWidget* client = board().centralWidget();
        const QRect at(widget->mapTo(client, QPoint(0, 0)), widget->size());
        const double dpi = board().dotsPerInch();
        QCOMPARE(at, layout::toPixels({twips.x(), twips.y(), twips.width(), twips.height()}, dpi));
    }

    void toolbarButtons_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("left");
        QTest::newRow("Open") << "cmdOpen" << 0;
        QTest::newRow("Mail Send") << "cmdMail" << 600;
        QTest::newRow("Mail Options") << "SSCommand1" << 1200;
        QTest::newRow("Exit") << "cmdExit" << 1800;
    }

    void toolbarButtons() {
        QFETCH(QString, name);
        QFETCH(int, left);
        auto* button = board().findChild<QToolButton*>(name);
        QVERIFY(button != nullptr);
        QCOMPARE(button->parentWidget()->objectName(), QStringLiteral("SSPanel1"));
        QCOMPARE(button->text(), QString());
        QCOMPARE(button->geometry(), layout::toPixels({left, 0, 600, 600}, board().dotsPerInch()));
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
        auto* target = board().findChild<QWidget*>(focus);
        board().activateWindow();
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());

        QTest::keyClick(target, Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(listLines(board()), QStringList{QStringLiteral(" 1. e2-e4, \t")});
        QCOMPARE(board().squares().cell(12)->letter(), std::string("p"));
        QCOMPARE(board().squares().cell(28)->letter(), std::string());
        QCOMPARE(int(game().core.SideToMove), 1);
        // Typing into the title box was not what happened.
        QCOMPARE(board().titleBox()->text(), QString());

        QTest::keyClick(target, Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(listLines(board()), QStringList());
        QCOMPARE(board().squares().cell(52)->letter(), std::string("P"));
        QCOMPARE(int(game().core.SideToMove), 0);
        QVERIFY(board().findChild<QToolButton*>(QStringLiteral("switch"))->isVisible());
    }

    void ctrlOOpensMailOptionsNotOpen() {
        int options = 0;
        WindowCommands commands;
        commands.mailOptions = [&options] { ++options; };
        board().setWindowCommands(commands);
        board().activateWindow();
        board().titleBox()->setFocus();
        QTRY_VERIFY(board().titleBox()->hasFocus());
        ModalAnswerer answerer;  // an Open dialog would show here
        QTest::keyClick(board().titleBox(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(options, 1);
        QTest::qWait(50);
        QCOMPARE(answerer.seen, QStringList());
    }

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
        QTest::newRow("button Mail Send") << "cmdMail"
                                          << "mailSend";
        QTest::newRow("button Mail Options") << "SSCommand1"
                                             << "mailOptions";
    }

    void windowCommandsReachTheirHooks() {
        QFETCH(QString, control);
        QFETCH(QString, command);
        QStringList calls;
        const auto note = [&calls](const char* name) { return [&calls, name] { calls << name; }; };
        WindowCommands commands{note("mailSetup"),    note("mailOptions"), note("mailSend"),
                                note("helpContents"), note("license"),     note("about")};
        board().setWindowCommands(commands);
        if (auto* action = board().findChild<QAction*>(control)) {
            QVERIFY(action->isEnabled());
            action->trigger();
        } else {
            auto* button = board().findChild<QToolButton*>(control);
            QVERIFY(button != nullptr);
            QVERIFY(button->isEnabled());
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QCOMPARE(calls, QStringList{command});
    }

    void aCommandWithoutItsWindowIsDisabled() {
        board().setWindowCommands({});
        for (const char* name :
             {"menu_fm", "menu_fe", "menu_eo", "menu_hc", "menu_hl", "menu_ha"}) {
            QVERIFY2(!board().findChild<QAction*>(QLatin1String(name))->isEnabled(), name);
        }
        QVERIFY(!board().findChild<QToolButton*>(QStringLiteral("cmdMail"))->isEnabled());
    }

    void theMoveListHasTabStopsOfTwoAndAHalfCharacters() {
        MoveListWidget* list = board().moveList();
        const qreal average = list->fontMetrics().averageCharWidth();
        QCOMPARE(list->tabStopDistance(), average * 2.5);
        // Before the window's opening the list has no stops of its own.
        MoveListWidget fresh;
        QCOMPARE(fresh.tabStopDistance(), 0.0);
    }

    void aYieldRunsPendingEvents() {
        QTest::qWait(20);  // the previous pass of the event loop lies far enough back
        bool ran = false;
        QTimer::singleShot(0, &board(), [&ran] { ran = true; });
        board().yield();
        QVERIFY(ran);
    }

    void theBusyPointerIsAStateNotACount() {
        board().setBusyPointer(true);
        board().setBusyPointer(true);
        QVERIFY(QApplication::overrideCursor() != nullptr);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        board().setBusyPointer(false);
        QVERIFY(QApplication::overrideCursor() == nullptr);
        board().setBusyPointer(false);
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void theSwitchButtonTurnsTheBoard() {
        auto* switchButton = board().findChild<QToolButton*>(QStringLiteral("switch"));
        QTest::mouseClick(switchButton, Qt::LeftButton);
        QCOMPARE(board().findChild<QLabel*>(QStringLiteral("xaxis"))->text(),
                 QLatin1String(FlippedFileLabel));
        QCOMPARE(rankLabels(board()),
                 (QStringList{" 1", " 2", " 3", " 4", " 5", " 6", " 7", " 8"}));
        QCOMPARE(board().squares().cell(3)->letter(), std::string("K"));
        QCOMPARE(int(game().core.BoardFlipped), 1);
        QVERIFY(QApplication::overrideCursor() == nullptr);

        // e2-e4 on the turned board is cell 11 to cell 27.
        m_mouse->drag(11, 27);
        QCOMPARE(listLines(board()), QStringList{QStringLiteral(" 1. e2-e4, \t")});
        QVERIFY(!switchButton->isVisible());

        // New turns it back and offers the switch again.
        ModalAnswerer answerer;
        answerer.answerMessage(QMessageBox::No);
        board().findChild<QAction*>(QStringLiteral("menu_fn"))->trigger();
        QCOMPARE(int(game().core.BoardFlipped), 0);
        QVERIFY(switchButton->isVisible());
        QCOMPARE(board().findChild<QLabel*>(QStringLiteral("xaxis"))->text(),
                 QLatin1String(NormalFileLabel));
    }

    void screenshotAfterAFewMoves() {
        board().titleBox()->setText(QStringLiteral("Club game"));
        const int moves[][2] = {{52, 36}, {12, 28}, {62, 45}, {1, 18}, {61, 34}, {6, 21}};
        for (const auto& m : moves) {
            m_mouse->drag(m[0], m[1]);
        }
        QCOMPARE(board().moveList()->count(), 3);
        // The last piece is held half-way, to show the drag picture as well.
        m_mouse->press(m_mouse->cellCentre(51));
        m_mouse->moveTo(m_mouse->cellCentre(43) + QPoint(9, -7));
        const QImage shot = board().grab().toImage();
        m_mouse->moveTo(m_mouse->cellCentre(51));
        m_mouse->release();
        QDir().mkpath(QStringLiteral(VARNEL_SCREENSHOT_DIR));
        QVERIFY(shot.save(QStringLiteral(VARNEL_SCREENSHOT_DIR "/main.png")));
    }
};

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
