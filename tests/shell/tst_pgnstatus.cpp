// The window and chess: the status line under the board after every move and after opening a
// game, and the PGN commands of the menus, driven through the real window.
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>

#include <optional>
#include <vector>

#include "record/gamefile.h"
#include "shell/pgngamechooser.h"
#include "shell/windowlayout.h"
#include "windowfixture.h"

using namespace varnel;
using namespace varnel::boardtest;

namespace {

using Drags = std::vector<std::pair<const char*, const char*>>;

// Seven half-moves ending in mate by White. The last one, h5-f7, is also taken back and played
// again on its own.
const Drags ScholarsMate = {{"e2", "e4"}, {"e7", "e5"}, {"f1", "c4"}, {"b8", "c6"},
                            {"d1", "h5"}, {"g8", "f6"}, {"h5", "f7"}};

// Nineteen half-moves, the last by White. Black's king on g6 is then not in check, yet Black has
// no legal move.
const Drags QuickStalemate = {{"e2", "e3"}, {"a7", "a5"}, {"d1", "h5"}, {"a8", "a6"}, {"h5", "a5"},
                              {"h7", "h5"}, {"h2", "h4"}, {"a6", "h6"}, {"a5", "c7"}, {"f7", "f6"},
                              {"c7", "d7"}, {"e8", "f7"}, {"d7", "b7"}, {"d8", "d3"}, {"b7", "b8"},
                              {"d3", "h7"}, {"b8", "c8"}, {"f7", "g6"}, {"c8", "e6"}};

// Finds the action by its object name and fires it without opening a menu. The name must match
// exactly, since findChild gives null when it finds nothing.
void triggerMenu(MainWindow& window, const char* name) {
    window.findChild<QAction*>(QLatin1String(name))->trigger();
}

}  // namespace

// One set of folders serves the whole run, while window and mouse are made anew for each test and
// each data row, so no test starts from another's position. Checks made after an action mostly
// wait with QTRY_COMPARE, which lets the event loop run until the text is there.
class PgnStatusTest : public QObject {
    Q_OBJECT
    std::optional<Folders> m_folders;
    std::unique_ptr<OpenWindow> m_open;
    // Built on the window that m_open holds, so it must go before that window does; cleanup()
    // keeps this order.
    std::unique_ptr<BoardMouse> m_mouse;

    // Valid between init() and cleanup(), while m_open holds a window.
    MainWindow& window() { return m_open->window; }
    // The game's own line, whatever message stands in its place for a while.
    QString status() { return window().statusLine()->gameText(); }

    // The orientation is read at each call, because the same square lies in another cell once the
    // board is flipped. Ask again after a flip rather than keep an index. The name must be that of
    // a real square, as the result is used unchecked.
    int cellOf(const char* square) {
        return cellOfSquareName(square, window().game().board.position().orientation)->index();
    }
    // Does not check that a drag was accepted: a refused one is passed over and the next is tried.
    // The rows with refused moves below depend on this.
    void play(const Drags& drags) {
        for (const auto& [from, to] : drags) {
            m_mouse->drag(cellOf(from), cellOf(to));
        }
    }
    // The macro must expand to a string literal, as it is joined to the slash at compile time.
    QString dataFile(const char* name) {
        return QStringLiteral(VARNEL_TEST_DATA_DIR "/") + QLatin1String(name);
    }

  private Q_SLOTS:
    void initTestCase() { m_folders.emplace(); }

    // Qt Test runs this before every test function and once for each data row. The wait comes
    // before the mouse is made, so that drags go to a window already on the screen.
    void init() {
        m_open = std::make_unique<OpenWindow>();
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        m_mouse = std::make_unique<BoardMouse>(window());
    }

    // A failed check returns from its test at once, so this may run in the middle of a test's
    // work. The mouse is let go while its window still exists.
    void cleanup() {
        m_mouse->releaseHeld();
        m_mouse.reset();
        m_open.reset();
    }

    void theLineSaysWhatTheGameIs_data() {
        QTest::addColumn<Drags>("drags");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("chess");  // View > Legal Chess Moves Only, on by default
        // With no drags the text must come from the starting position alone.
        QTest::newRow("a new game") << Drags{} << "White to move." << true;
        QTest::newRow("a move") << Drags{{"e2", "e4"}} << "Black to move." << true;
        // f7-f6 opens the diagonal from h5 to e8, so the queen's move gives check.
        QTest::newRow("check") << Drags{{"e2", "e4"}, {"f7", "f6"}, {"d1", "h5"}}
                               << "Black to move: check." << true;
        QTest::newRow("checkmate") << ScholarsMate << "Checkmate: White wins." << true;
        QTest::newRow("stalemate") << QuickStalemate << "Stalemate: the game is drawn." << true;
        // The king cannot go two squares, so the text must be the one of the row before last
        // check: still Black's turn, still check.
        QTest::newRow("a refused drag changes nothing")
            << Drags{{"e2", "e4"}, {"f7", "f6"}, {"d1", "h5"}, {"e8", "e6"}}
            << "Black to move: check." << true;
        // With the rule off, a7-a6 may ignore the check from h5. It is Black's second move, hence
        // "2...". The queen then takes the king on e8, and the text still names the first move
        // that left chess, not this later one.
        QTest::newRow("the game leaves chess")
            << Drags{{"e2", "e4"}, {"f7", "f5"}, {"d1", "h5"}, {"a7", "a6"}, {"h5", "e8"}}
            << "Black to move. The game left chess with 2... a7-a6: the king is left in check."
            << false;
        // The same drags with the rule on: a7-a6 is refused, so it stays Black's turn and h5-e8 is
        // refused as well. The game stands as it did after d1-h5.
        QTest::newRow("held to chess, the game does not leave it")
            << Drags{{"e2", "e4"}, {"f7", "f5"}, {"d1", "h5"}, {"a7", "a6"}, {"h5", "e8"}}
            << "Black to move: check." << true;
    }

    void theLineSaysWhatTheGameIs() {
        QFETCH(Drags, drags);
        QFETCH(QString, text);
        QFETCH(bool, chess);
        // Triggering a checkable action toggles it, so it is fired just when its state differs
        // from the one the row asks for.
        QAction* legalChess = window().findChild<QAction*>(QStringLiteral("menu_vo"));
        if (legalChess->isChecked() != chess) {
            legalChess->trigger();
        }
        play(drags);
        QTRY_COMPARE(status(), text);
        // The line lies below the board's client, whose design stays as it was; a refusal is
        // told in its place.
        QVERIFY(window().statusLine()->isVisible() ||
                !window().statusBar()->currentMessage().isEmpty());
        const QRect client = window().centralWidget()->geometry();
        // QRect::bottom() is the last row inside the rectangle, top + height - 1. A client with
        // top 20 and height 300 has bottom 319, and the height above the status bar is then 320,
        // which is why the check below adds 1.
        QVERIFY(window().statusBar()->geometry().top() >= client.bottom());
        QCOMPARE(window().statusBar()->height(), layout::toPixels(layout::StatusLineHeight, 96.0));
        QCOMPARE(window().height() - window().statusBar()->height(), client.bottom() + 1);
        QCOMPARE(client.size(), QSize(layout::toPixels(layout::ClientWidth, 96.0),
                                      layout::toPixels(layout::ClientHeight, 96.0)));
    }

    // At the design size every text under the board can be read: shown whole, or cut with an
    // ellipsis within the line's width and whole in its tooltip.
    void everyTextIsReadableAtTheDesignSize_data() {
        QTest::addColumn<Drags>("drags");
        QTest::addColumn<QString>("typed");  // a refused typed move, shown for a while instead
        QTest::addColumn<bool>("stepBack");  // Home: the starting position shown
        QTest::addColumn<bool>("whole");     // short enough to be shown whole
        // A false "whole" allows a cut but does not demand one: where the font is narrow enough
        // the full text passes too.
        QTest::newRow("the game left chess")
            << Drags{{"e2", "e4"}, {"f7", "f5"}, {"d1", "h5"}, {"a7", "a6"}, {"h5", "e8"}}
            << QString() << false << false;
        QTest::newRow("a past position shown")
            << Drags{{"e2", "e4"}, {"e7", "e5"}} << QString() << true << true;
        QTest::newRow("a typed move that is none")
            << Drags{} << QStringLiteral("xyz") << false << false;
        QTest::newRow("a typed move of a long text")
            << Drags{} << QStringLiteral("Qd1xh5-and-then-something-very-long-indeed") << false
            << false;
    }

    void everyTextIsReadableAtTheDesignSize() {
        QFETCH(Drags, drags);
        QFETCH(QString, typed);
        QFETCH(bool, stepBack);
        QFETCH(bool, whole);
        // Checked first, because the widths measured below mean something only at this size.
        QCOMPARE(window().centralWidget()->size(),
                 QSize(layout::toPixels(layout::ClientWidth, 96.0),
                       layout::toPixels(layout::ClientHeight, 96.0)));
        play(drags);
        QTRY_VERIFY(!status().isEmpty());
        StatusLine* line = window().statusLine();
        // The step back goes through the list's Home key. Waiting for "Shown:" keeps the text of
        // the latest position from being measured instead.
        if (stepBack) {
            QTest::keyClick(window().moveList(), Qt::Key_Home);
            QTRY_VERIFY(status().startsWith(QStringLiteral("Shown:")));
        }
        if (!typed.isEmpty()) {
            window().moveBox()->setText(typed);
            QTest::keyClick(window().moveBox(), Qt::Key_Return);
            // text() is what the line says at the moment, here the refusal; status() would still
            // give the game's own line.
            QTRY_COMPARE(line->text(), window().statusBar()->currentMessage());
        }
        const QString text = line->text();
        QCOMPARE(line->toolTip(), text);
        const QString shown = line->shownText();
        QVERIFY2(line->fontMetrics().horizontalAdvance(shown) <= line->contentsRect().width(),
                 qPrintable(shown));
        QVERIFY(line->width() <= window().width());
        if (whole) {
            QCOMPARE(shown, text);
        } else if (shown != text) {
            // U+2026 is the ellipsis. Without that last character the shown text must be a true
            // beginning of the full one: "Black to m" plus the ellipsis passes for "Black to
            // move."
            QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
            QVERIFY(text.startsWith(shown.chopped(1)));
        }
        // The window is not widened by the text.
        QCOMPARE(window().centralWidget()->width(), layout::toPixels(layout::ClientWidth, 96.0));
    }

    // File > New leaves no mail option of the game before behind: neither the export's tags nor
    // the next save take the earlier game's recipient.
    void newKeepsNoOptionOfTheGameBefore() {
        // This reference is read again after New, so New has to clear this same Game object, not
        // put another in its place.
        Game& game = window().game();
        game.MailOptions.Recipient = "bob@example.org";
        game.MailOptions.SendMethod = MailMethod::Clipboard;
        game.MailOptionsSet = true;
        play({{"e2", "e4"}});
        // Shows that the recipient does reach the PGN while the option is set; without this, its
        // absence later would prove nothing.
        QVERIFY(window().pgnCommands().pgn().find("bob@example.org") != std::string::npos);
        ModalAnswerer answerer;
        // Queued before newGame(), which stops in a modal question because the move played is not
        // saved.
        answerer.answerMessage(QMessageBox::No);
        window().newGame();
        QTRY_VERIFY(answerer.allAnswered());
        play({{"d2", "d4"}, {"d7", "d5"}});
        QVERIFY(!game.MailOptionsSet);
        QCOMPARE(game.MailOptions, MailOptions{});
        // Kept in a local so that the message below can print the very text that was searched.
        const std::string pgn = window().pgnCommands().pgn();
        QVERIFY2(pgn.find("bob@example.org") == std::string::npos, pgn.c_str());
        // The saved file is searched as raw bytes, which finds the address wherever in the file it
        // might stand.
        QVERIFY(SaveGame(game, window(), "after-new.vrn"));
        QVERIFY(!fileBytes(QStringLiteral("after-new.vrn")).contains("bob@example.org"));
    }

    void theLineFollowsTakeBackNewAndOpen() {
        play(ScholarsMate);
        QTRY_COMPARE(status(), QStringLiteral("Checkmate: White wins."));
        triggerMenu(window(), "menu_et");
        QTRY_COMPARE(status(), QStringLiteral("White to move."));
        play({{"h5", "f7"}});
        QTRY_COMPARE(status(), QStringLiteral("Checkmate: White wins."));
        // Saving first also means that New has no unsaved moves to ask about, so no ModalAnswerer
        // is needed here.
        QVERIFY(SaveGame(window().game(), window(), "mate.vrn"));
        window().newGame();
        QTRY_COMPARE(status(), QStringLiteral("White to move."));
        window().fileCommands().openPath("mate.vrn");
        QTRY_COMPARE(status(), QStringLiteral("Checkmate: White wins."));
    }

    void aPromotionIsToldOnceItIsDone() {
        // The pawn goes a2-a4, takes on b5, a6 and b7, and stands one step from promotion after
        // eight half-moves, with White to move and a rook to take on a8.
        play({{"a2", "a4"},
              {"b7", "b5"},
              {"a4", "b5"},
              {"a7", "a6"},
              {"b5", "a6"},
              {"c8", "b7"},
              {"a6", "b7"},
              {"b8", "c6"}});
        QTRY_COMPARE(status(), QStringLiteral("White to move."));
        ModalAnswerer answerer;
        QString whileAsked;
        // Runs while the dialog is open. Events are processed before the status is read, so that
        // an update made too early would show up in whileAsked.
        answerer.then([&](QWidget* w) {
            QCoreApplication::processEvents();
            whileAsked = status();
            auto* chooser = qobject_cast<PromotionDialog*>(w);
            QVERIFY(chooser != nullptr);
            QTest::mouseClick(chooser->image(0), Qt::LeftButton);
        });
        // The drag opens the promotion dialog, so the answer had to be queued before it.
        play({{"b7", "a8"}});
        QTRY_VERIFY(answerer.allAnswered());
        QCOMPARE(whileAsked, QStringLiteral("White to move."));
        QTRY_COMPARE(status(), QStringLiteral("Black to move."));
        // The first image in the dialog is the queen.
        QCOMPARE(shown(window(), cellOf("a8")), QStringLiteral("Q"));
    }

    void copyPgnPutsTheGameOnTheClipboard() {
        QTest::keyClicks(window().titleBox(), "Quick one");
        play(ScholarsMate);
        triggerMenu(window(), "menu_ec");
        const QString text = QGuiApplication::clipboard()->text();
        QVERIFY2(text.startsWith(QStringLiteral("[Event \"Quick one\"]\n")), qPrintable(text));
        // The line breaks at both ends require the moves to fill a line of their own, closed by
        // the result.
        QVERIFY(text.contains(QStringLiteral("\n1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6 4. Qxf7# 1-0\n")));
    }

    void exportPgnWritesTheChosenFile() {
        // The slash cannot stand in a file name, so the suggested name must carry a dash in its
        // place.
        QTest::keyClicks(window().titleBox(), "Club/night");
        play({{"e2", "e4"}});
        ModalAnswerer answerer;
        answerer.answerFileDialog(QStringLiteral("exported.pgn"));
        triggerMenu(window(), "menu_fp");
        QTRY_VERIFY(answerer.allAnswered());
        QCOMPARE(answerer.seen, QStringList{QStringLiteral("file dialog: Export PGN")});
        QCOMPARE(answerer.lastInitialName, QStringLiteral("Club-night.pgn"));
        QCOMPARE(answerer.lastSuffix, QStringLiteral("pgn"));
        // Compared byte for byte, so a changed line end or encoding on the way to the file fails.
        QCOMPARE(fileBytes(QStringLiteral("exported.pgn")),
                 QByteArray::fromStdString(window().pgnCommands().pgn()));
    }

    void importPgnChoosesAGameAndTheBoardsWay() {
        ModalAnswerer answerer;
        // The answers are used in the order queued: the file dialog, then the chooser. The board
        // is untouched, so no question about saving comes before them.
        answerer.answerFileDialog(dataFile("pgn-three-games-windows-1252-crlf.pgn"));
        QStringList listed;
        answerer.then([&](QWidget* w) {
            auto* chooser = qobject_cast<PgnGameChooser*>(w);
            QVERIFY(chooser != nullptr);
            for (int k = 0; k < chooser->list()->topLevelItemCount(); ++k) {
                listed.append(chooser->list()->topLevelItem(k)->text(1));
            }
            // Rows count from 0, so this is the second game, the one by Müller.
            chooser->list()->setCurrentItem(chooser->list()->topLevelItem(1));
            chooser->flippedBox()->setChecked(true);
            chooser->accept();
        });
        triggerMenu(window(), "menu_fi");
        QTRY_VERIFY(answerer.allAnswered());
        // The expected names are spelled as UTF-8 bytes, so the check does not depend on the
        // encoding of this source.
        QCOMPARE(listed, (QStringList{QStringLiteral("Huber, Eva"),
                                      QString::fromUtf8("M\xC3\xBCller, J\xC3\xB6rg"),
                                      QStringLiteral("Novak, Ivo")}));
        QCOMPARE(window().titleBox()->text(), QString::fromUtf8("Caf\xC3\xA9 blitz"));
        // An imported game is a new game not saved yet.
        QCOMPARE(window().windowTitle(), QStringLiteral("*Varnel"));
        // Files running from H to A show that the ticked box turned the board.
        QCOMPARE(window().board().fileLabelText(),
                 QStringLiteral("   H      G      F      E      D      C      B      A"));
        // Six full lines are twelve half-moves, so it is White's turn again.
        QCOMPARE(listLines(window()).size(), 6);
        QCOMPARE(listLines(window()).last(), QStringLiteral(" 6. g1-f3, \tb8-d7"));
        QTRY_COMPARE(status(), QStringLiteral("White to move."));
        QVERIFY(window().game().board.dirty());
    }

    // Every player's name in the list can be read: shown whole, also in rows below the first
    // screenful, or, past a bound, cut with the whole name as its tooltip.
    void theImportListShowsWholeNames() {
        const QString medium = QStringLiteral("Vachier-Lagrave, Maxime");
        const QString long_ = QStringLiteral(
            "Grandmaster Alexandrovich-Petrosyan-Kasparovsky, Konstantin Vladimirovich");
        QByteArray pgn;
        for (int k = 1; k <= 60; ++k) {
            // Game k is in row k - 1: the medium name is read from row 49 and the long one from
            // row 54.
            const QString white = k == 50 ? medium : k == 55 ? long_ : QStringLiteral("Bo");
            pgn += "[Event \"Game " + QByteArray::number(k) + "\"]\n[White \"" + white.toUtf8() +
                   "\"]\n[Black \"Al\"]\n\n1. e4 e5 *\n\n";
        }
        {
            // The block ends the file's life before the import, which closes it and writes out
            // what is still buffered.
            QFile file(QStringLiteral("names.pgn"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(pgn);
        }
        ModalAnswerer answerer;
        answerer.answerFileDialog(QDir::current().absoluteFilePath(QStringLiteral("names.pgn")));
        answerer.then([&](QWidget* w) {
            auto* chooser = qobject_cast<PgnGameChooser*>(w);
            QVERIFY(chooser != nullptr);
            QTreeWidget* list = chooser->list();
            const QFontMetrics metrics(list->font());
            QTreeWidgetItem* whole = list->topLevelItem(49);
            QCOMPARE(whole->text(1), medium);
            // Strictly wider than the text, since a cell also needs room for its margins.
            QVERIFY2(list->columnWidth(1) > metrics.horizontalAdvance(medium),
                     qPrintable(QString::number(list->columnWidth(1))));
            QCOMPARE(whole->toolTip(1), QString());
            QTreeWidgetItem* cut = list->topLevelItem(54);
            QCOMPARE(cut->text(1), long_);
            // Whether the long name is cut depends on font and bound; a tooltip is demanded just
            // when it does not fit.
            if (list->columnWidth(1) <= metrics.horizontalAdvance(long_)) {
                QCOMPARE(cut->toolTip(1), long_);
            }
            // The window fits the screen.
            QVERIFY(chooser->frameGeometry().width() <=
                    chooser->screen()->availableGeometry().width());
            // Leaves without importing, so no further dialog has to be answered.
            chooser->reject();
        });
        triggerMenu(window(), "menu_fi");
        QTRY_VERIFY(answerer.allAnswered());
    }

    void aRefusedImportSaysWhyAndKeepsTheGame() {
        play({{"e2", "e4"}});
        QTRY_COMPARE(status(), QStringLiteral("Black to move."));
        ModalAnswerer answerer;
        // Four dialogs follow in this order: the question about saving, the file dialog, the
        // chooser and the warning. The count of 4 below catches one too many or too few.
        answerer.answerMessage(QMessageBox::No);  // do not save first
        answerer.answerFileDialog(dataFile("pgn-illegal-move.pgn"));
        // Accepts the chooser with the game it has selected by itself, which the warning then
        // names as game 1.
        answerer.then([](QWidget* w) { qobject_cast<QDialog*>(w)->accept(); });
        answerer.answerMessage(QMessageBox::Ok);
        triggerMenu(window(), "menu_fi");
        QTRY_VERIFY(answerer.allAnswered());
        QCOMPARE(answerer.seen.size(), 4);
        QCOMPARE(answerer.seen.last(),
                 QStringLiteral("message warning [Varnel]: Game 1 cannot be imported: 8. Ke2 is "
                                "not a legal move here. The open game is as it was."));
        // The list, like the status, must still hold the single move played before the import.
        QCOMPARE(listLines(window()), QStringList{QStringLiteral(" 1. e2-e4, \t")});
        QCOMPARE(status(), QStringLiteral("Black to move."));
    }
};

// Makes a main() that runs the private slots. The moc output is included below because the
// Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(PgnStatusTest)
#include "tst_pgnstatus.moc"
