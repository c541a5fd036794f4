// The File commands through the real window: the save question on New, Open and the close
// (menu, toolbar button and close box), the file dialogs with their filters, default extension
// and working folder, and the caption and Save state that follow the game's file.
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/gamereadahead.h"
#include "core/types.h"
#include "record/game.h"
#include "record/gamefile.h"
#include "shell/titleedit.h"
#include "windowfixture.h"

using namespace varnel;
using namespace varnel::boardtest;

namespace {

// Each test drives a command of a real window and then compares what the user would see and what
// lies on disk. The usual path is to queue answers in a ModalAnswerer, start the command, and
// check the answerer's record of the dialogs, in order, against the strings below. The answers
// have to be queued first, because the dialogs open and close inside the call that starts the
// command. Tests share the process's current folder, so init() moves to a new one before it makes
// the window, and cleanup() takes the window down again.
const QString SaveFirst = QStringLiteral("message question [Varnel]: Do you wish to save first?");
// The wording differs from the question on New and Open, so a comparison with this string also
// proves that the close path did the asking.
const QString SaveBeforeExit =
    QStringLiteral("message question [Varnel]: Do you wish to save before exiting?");
const QString SaveAsDialog = QStringLiteral("file dialog: Save As");
const QString OpenDialog = QStringLiteral("file dialog: Open");

// The game file of 1. e2-e4 e7-e5 2. g1-f3 with Black to move, titled "Club game".
const QByteArray ClubGame =
    "\"varnel file starts here:\"\r\n\"Club game\"\r\n0\r\n2\r\n"
    "52,36,\"P\",\"\",\"False\",\"e2-e4\"\r\n12,28,\"p\",\"\",\"False\",\"e7-e5\"\r\n"
    "62,45,\"N\",\"\",\"False\",\"g1-f3\"\r\n-1,0,\"\",\"\",\"False\",\"\"\r\n"
    "2,\"\",\"move.txt\",0,\"\",1,1,0\r\n\"varnel file ends here:\"\r\n";

// The file is opened without QIODevice::Text, so the CR LF pairs reach the disk unchanged on each
// platform; the byte comparison after saving again depends on that. The QFile destructor flushes
// and closes the file on return, before the program opens it.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

}  // namespace

// QtTest runs initTestCase() once, then init() and cleanup() around each test function and each
// data row. A slot named like a test with "_data" added fills that test's table, and QFETCH reads
// the columns by name and type, so both must agree with addColumn.
class FileCommandsTest : public QObject {
    Q_OBJECT
    std::optional<Folders> m_folders;
    // Declared before m_mouse, which is built on this window: members are destroyed in reverse
    // order, so the mouse goes first here too, as it does in cleanup().
    std::unique_ptr<OpenWindow> m_open;
    std::unique_ptr<BoardMouse> m_mouse;
    QString m_work;

    MainWindow& window() { return m_open->window; }
    Game& game() { return m_open->window.game(); }
    // Finds the command by its object name. findChild returns null for an unknown name and the
    // callers use the result directly, so the names in the tests must match those the window gives
    // its actions.
    QAction* action(const char* name) { return window().findChild<QAction*>(QLatin1String(name)); }

    // One move, so that the game has changed.
    void playAMove() {
        // Squares count from a8 = 0 along each rank down to h1 = 63. e2 is row 6, column 4, so 6 *
        // 8 + 4 = 52, and e4 is 4 * 8 + 4 = 36. The drag is therefore e2-e4, legal from the
        // starting position that init() leaves.
        m_mouse->drag(52, 36);
        QVERIFY(game().board.dirty());
    }

    // A fresh working folder per test, so files of one test do not reach the next.
    void freshWorkFolder() {
        // The counter is static because it must outlast the single test: each call yields the next
        // name, work1, work2 and so on, also for every row of a table.
        static int n = 0;
        m_work = QDir(m_folders->root()).filePath(QStringLiteral("work%1").arg(++n));
        QVERIFY(QDir().mkpath(m_work));
        // Relative names such as "before" or "kept.vrn" resolve against the current folder, so
        // this puts them in the new folder. It also undoes the folder change that an earlier
        // test's Open or Save as made.
        QVERIFY(QDir::setCurrent(m_work));
    }

  private Q_SLOTS:
    // Runs before the first init(), which needs the root folder from here to make its work folder.
    void initTestCase() { m_folders.emplace(); }

    void init() {
        freshWorkFolder();
        m_open = std::make_unique<OpenWindow>();
        // Mouse input and the reading of painted squares need a window that is really on the
        // screen, so nothing goes on until it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        m_mouse = std::make_unique<BoardMouse>(window());
    }

    void cleanup() {
        // A button still held from a drag is let go while the window exists; after that the mouse
        // is dropped before the window it works on.
        m_mouse->releaseHeld();
        m_mouse.reset();
        m_open.reset();
    }

    // An answer of 0 means that no message box is expected, and an empty saveAsName means that the
    // file dialog is cancelled. savedFile is the one game file that must be in the work folder
    // afterwards, or empty for none.
    void newAsksWhenChanged_data() {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("saveAsName");
        QTest::addColumn<QStringList>("seen");
        QTest::addColumn<bool>("newGame");
        QTest::addColumn<QString>("savedFile");

        QTest::newRow("unchanged: no question")
            << false << 0 << QString() << QStringList{} << true << QString();
        QTest::newRow("No: the game goes") << true << int(QMessageBox::No) << QString()
                                           << QStringList{SaveFirst} << true << QString();
        QTest::newRow("Cancel: the game stays") << true << int(QMessageBox::Cancel) << QString()
                                                << QStringList{SaveFirst} << false << QString();
        // Only Cancel in the question keeps the game. Once the answer is Yes, cancelling the file
        // dialog does not stop New, so the move is lost without a file.
        QTest::newRow("Yes without a file: Save as, cancelled, the game goes")
            << true << int(QMessageBox::Yes) << QString() << QStringList{SaveFirst, SaveAsDialog}
            << true << QString();
        // The typed name has no extension, and the dialog's default suffix turns "before" into
        // "before.vrn".
        QTest::newRow("Yes without a file: Save as, saved, then New")
            << true << int(QMessageBox::Yes) << QStringLiteral("before")
            << QStringList{SaveFirst, SaveAsDialog} << true << QStringLiteral("before.vrn");
    }

    void newAsksWhenChanged() {
        QFETCH(bool, changed);
        QFETCH(int, answer);
        QFETCH(QString, saveAsName);
        QFETCH(QStringList, seen);
        QFETCH(bool, newGame);
        QFETCH(QString, savedFile);
        if (changed) {
            playAMove();
        }
        ModalAnswerer answerer;
        if (changed) {
            answerer.answerMessage(QMessageBox::StandardButton(answer));
        }
        // Yes leads to a second dialog here because the game has no file yet. Its answer is queued
        // after that for the question, matching the order in which they appear.
        if (answer == QMessageBox::Yes) {
            answerer.answerFileDialog(saveAsName);
        }
        action("menu_fn")->trigger();
        QCOMPARE(answerer.seen, seen);
        // The comparison of seen finds a dialog too many or in the wrong place; this finds an
        // answer that was queued but not used.
        QVERIFY(answerer.allAnswered());
        // The list has a line per full move, so the single move e2-e4 makes one line, and a new
        // game has none.
        QCOMPARE(window().moveList()->count(), newGame ? 0 : 1);
        // Square 52 is e2: the pawn is back there in a new game and gone from it while e2-e4 still
        // stands. The next check reads the same square from the painted board, so a board that was
        // reset but not repainted fails.
        QCOMPARE(shown(window(), 52), QString(newGame ? "P" : ""));
        QCOMPARE(paintedLetter(window().board(), 52), QString(newGame ? "P" : ""));
        // A game kept with its changes says so in the caption.
        QCOMPARE(window().windowTitle(),
                 newGame ? QStringLiteral("Varnel") : QStringLiteral("*Varnel"));
        if (!savedFile.isEmpty()) {
            QVERIFY(fileBytes(savedFile).startsWith("\"varnel file starts here:\"\r\n"));
            QVERIFY(fileBytes(savedFile).contains("\"e2-e4\""));
        }
        // The whole folder is listed, so a file saved under an unexpected name fails the test, as
        // does any game file in the rows that expect none.
        QCOMPARE(QDir(m_work).entryList(QDir::Files).filter(QStringLiteral(".vrn")),
                 savedFile.isEmpty() ? QStringList() : QStringList{savedFile});
    }

    void yesWithAFileSavesWithoutADialog() {
        // Save as first, so the game has a file; then change it and answer Yes on New.
        ModalAnswerer answerer;
        answerer.answerFileDialog(QStringLiteral("kept"));
        action("menu_fa")->trigger();
        QCOMPARE(window().windowTitle(), QStringLiteral("Varnel (kept.vrn)"));
        QVERIFY(action("menu_fs")->isEnabled());
        // The file as saved before any move, kept to prove below that answering Yes really wrote
        // it again.
        const QByteArray empty = fileBytes(QStringLiteral("kept.vrn"));

        playAMove();
        answerer.answerMessage(QMessageBox::Yes);
        action("menu_fn")->trigger();
        // One answerer serves both commands, so its record runs on. The first entry is the Save as
        // made by the test, and the lack of a second one after the question shows that Yes wrote
        // straight to kept.vrn.
        QCOMPARE(answerer.seen, (QStringList{SaveAsDialog, SaveFirst}));
        QVERIFY(fileBytes(QStringLiteral("kept.vrn")) != empty);
        QVERIFY(fileBytes(QStringLiteral("kept.vrn")).contains("\"e2-e4\""));
        // The new game does not inherit the file: its name leaves the caption and Save is
        // disabled, so the next save cannot overwrite kept.vrn.
        QCOMPARE(window().windowTitle(), QStringLiteral("Varnel"));
        QVERIFY(!action("menu_fs")->isEnabled());
    }

    // initialName serves twice, as the title given to the game and as the name the Save as dialog
    // must offer. The Open row leaves it empty, and the test does not check it there.
    void theDialogsOfferGameFiles_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("initialName");
        QTest::newRow("Open") << "menu_fo" << OpenDialog << QString();
        QTest::newRow("Save as without a title") << "menu_fa" << SaveAsDialog << QString();
        QTest::newRow("Save as offers the title") << "menu_fa" << SaveAsDialog << "Club game";
    }

    // A title with control characters (a NUL, a tab) is offered with blanks instead, and the
    // dialog has nothing to complain about.
    void theSaveDialogOffersNoControlCharacters() {
        // The length is given because the text holds a NUL, at which a plain C string would end
        // after "Club". It counts 4 + 1 + 4 + 1 + 5 + 1 = 16 characters, and the expected name has
        // 16 as well, with a blank for each of the three control characters.
        game().title = std::string("Club\0game\tround\x01", 16);
        window().setTitleText(game().title);
        // A Qt message handler is a plain function pointer, so the lambda cannot capture anything.
        // A static list can be used without a capture, but it keeps its content between runs and
        // is cleared first.
        static QStringList messages;
        messages.clear();
        const QtMessageHandler old = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { messages << text; });
        ModalAnswerer answerer;
        answerer.answerFileDialog(QString());
        action("menu_fa")->trigger();
        // Restored before the first check, because a failing QCOMPARE returns at once and would
        // leave the handler in place for the tests that follow.
        qInstallMessageHandler(old);
        QCOMPARE(answerer.seen, QStringList{SaveAsDialog});
        QCOMPARE(answerer.lastInitialName, QStringLiteral("Club game round "));
        // Only messages that speak of a filename count, so other output from Qt during the dialog
        // does not fail the test.
        QCOMPARE(messages.filter(QStringLiteral("filename"), Qt::CaseInsensitive), QStringList());
    }

    void theDialogsOfferGameFiles() {
        QFETCH(QString, command);
        QFETCH(QString, title);
        QFETCH(QString, initialName);
        // The title is set both in the game and in the window's title box, so the two agree
        // whichever of them the offered name is taken from.
        game().title = initialName.toStdString();
        window().setTitleText(game().title);
        ModalAnswerer answerer;
        answerer.answerFileDialog(QString());
        action(command.toLatin1().constData())->trigger();
        QCOMPARE(answerer.seen, QStringList{title});
        QCOMPARE(answerer.lastFilters,
                 (QStringList{QStringLiteral("Varnel (*.vrn)"), QStringLiteral("All (*.*)")}));
        QCOMPARE(answerer.lastSelectedFilter, QStringLiteral("Varnel (*.vrn)"));
        QCOMPARE(answerer.lastSuffix, QStringLiteral("vrn"));
        QCOMPARE(answerer.lastDirectory, QDir(m_work).absolutePath());
        if (command == QLatin1String("menu_fa")) {
            QCOMPARE(answerer.lastInitialName, initialName);
        }
        // Cancelled: nothing changed.
        QCOMPARE(window().windowTitle(), QStringLiteral("Varnel"));
        QVERIFY(!action("menu_fs")->isEnabled());
        // Cancelling must leave the working folder alone; it moves only when a file is chosen, as
        // the next test shows.
        QCOMPARE(QDir::currentPath(), QDir(m_work).absolutePath());
    }

    // The default suffix fills in a missing extension only: "game" becomes game.vrn, while
    // game.txt keeps its own.
    void saveAsInAnotherFolderMakesItTheWorkingFolder_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("file");
        QTest::newRow("without an extension") << "sub/game"
                                              << "game.vrn";
        QTest::newRow("with the extension") << "sub/game.vrn"
                                            << "game.vrn";
        QTest::newRow("with another extension") << "sub/game.txt"
                                                << "game.txt";
    }

    void saveAsInAnotherFolderMakesItTheWorkingFolder() {
        QFETCH(QString, typed);
        QFETCH(QString, file);
        QVERIFY(QDir(m_work).mkpath(QStringLiteral("sub")));
        playAMove();
        ModalAnswerer answerer;
        // The name is given with its full path, so the change of folder comes from the chosen file
        // and not from browsing in the dialog.
        answerer.answerFileDialog(QDir(m_work).filePath(typed));
        action("menu_fa")->trigger();
        const QString folder = QDir(m_work).filePath(QStringLiteral("sub"));
        QCOMPARE(QDir::currentPath(), QDir(folder).absolutePath());
        QCOMPARE(window().windowTitle(), QStringLiteral("Varnel (%1)").arg(file));
        // The game keeps the absolute path, so a later Save does not depend on the current folder.
        QCOMPARE(game().GamePath, QDir(folder).absoluteFilePath(file).toStdString());
        QVERIFY(QFileInfo::exists(QDir(folder).filePath(file)));
        QVERIFY(!game().board.dirty());
        QVERIFY(action("menu_fs")->isEnabled());
    }

    // The menu item and the toolbar button must lead to the same result, so both rows go through
    // the same checks.
    void openReplaysTheChosenGame_data() {
        QTest::addColumn<QString>("via");
        QTest::newRow("menu") << "menu_fo";
        QTest::newRow("toolbar button") << "cmdOpen";
    }

    void openReplaysTheChosenGame() {
        QFETCH(QString, via);
        QVERIFY(QDir(m_work).mkpath(QStringLiteral("games")));
        const QString path = QDir(m_work).filePath(QStringLiteral("games/club.vrn"));
        writeFile(path, ClubGame);
        ModalAnswerer answerer;
        answerer.answerFileDialog(path);
        if (via == QLatin1String("cmdOpen")) {
            QTest::mouseClick(window().findChild<QToolButton*>(via), Qt::LeftButton);
        } else {
            action("menu_fo")->trigger();
        }
        QCOMPARE(answerer.seen, QStringList{OpenDialog});
        QCOMPARE(window().windowTitle(), QStringLiteral("Varnel (club.vrn)"));
        QCOMPARE(window().titleBox()->text(), QStringLiteral("Club game"));
        // Three single moves fill two lines: 1. e2-e4 e7-e5, and 2. g1-f3 with Black's half still
        // open. That is why the line checked next ends at the tab.
        QCOMPARE(window().moveList()->count(), 2);
        QCOMPARE(window().moveList()->lineText(1), QStringLiteral(" 2. g1-f3, \t"));
        QCOMPARE(shown(window(), 45), QStringLiteral("N"));
        // The knight must be painted on f3 (45) and gone from g1 (62), which shows that the moves
        // were carried out on the visible board and not merely listed.
        QCOMPARE(paintedLetter(window().board(), 45), QStringLiteral("N"));
        QCOMPARE(paintedLetter(window().board(), 62), QString());
        QVERIFY(game().board.position().sideToMove == Side::Black);
        QVERIFY(!game().board.dirty());
        QCOMPARE(QDir::currentPath(), QFileInfo(path).absolutePath());
        // An override cursor applies to the whole application until it is restored, so one left
        // over from loading would stay after the command.
        QVERIFY(QApplication::overrideCursor() == nullptr);

        // Saving again gives the same bytes.
        action("menu_fs")->trigger();
        QCOMPARE(fileBytes(path), ClubGame);
    }

    void openAsksFirstWhenChanged_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("seen");
        QTest::newRow("Cancel: no dialog") << int(QMessageBox::Cancel) << QStringList{SaveFirst};
        QTest::newRow("No: the dialog")
            << int(QMessageBox::No) << QStringList{SaveFirst, OpenDialog};
    }

    void openAsksFirstWhenChanged() {
        QFETCH(int, answer);
        QFETCH(QStringList, seen);
        playAMove();
        ModalAnswerer answerer;
        answerer.answerMessage(QMessageBox::StandardButton(answer));
        // The table row itself tells whether the file dialog is expected. An answer queued in the
        // Cancel row would stay unused and fail allAnswered().
        if (seen.size() > 1) {
            answerer.answerFileDialog(QString());
        }
        action("menu_fo")->trigger();
        QCOMPARE(answerer.seen, seen);
        QVERIFY(answerer.allAnswered());
        // The move survives in both rows. After No the file dialog is cancelled, so answering No
        // does not throw the game away by itself; unlike New, Open replaces it only when a file
        // loads.
        QCOMPARE(window().moveList()->count(), 1);
    }

    void anInvalidFileIsToldAndChangesNothingElse() {
        writeFile(QDir(m_work).filePath(QStringLiteral("bad.vrn")), "just some text\r\n");
        playAMove();
        // Three dialogs follow each other in one command: the question, the file dialog and then
        // the warning, so the answers are queued in that order.
        ModalAnswerer answerer;
        answerer.answerMessage(QMessageBox::No);
        answerer.answerFileDialog(QDir(m_work).filePath(QStringLiteral("bad.vrn")));
        answerer.answerMessage(QMessageBox::Ok);
        action("menu_fo")->trigger();
        QCOMPARE(answerer.seen, (QStringList{SaveFirst, OpenDialog,
                                             QStringLiteral("message warning [Varnel]: Data file "
                                                            "is not valid.")}));
        // The game played on stays as it was: changed, without a file.
        QCOMPARE(window().windowTitle(), QStringLiteral("*Varnel"));
        QCOMPARE(window().moveList()->count(), 1);
        QCOMPARE(shown(window(), 36), QStringLiteral("P"));
        QCOMPARE(paintedLetter(window().board(), 36), QStringLiteral("P"));
    }

    // A game opened from its file, then File > Open of a file that fails: the open game keeps
    // its file name in the caption, its Save and its board, also while the warning shows.
    void aFailedOpenLeavesTheOpenGameWithItsFile_data() {
        QTest::addColumn<QByteArray>("bytes");  // empty: no such file
        QTest::addColumn<QString>("warning");   // the class or message the failure shows
        QTest::newRow("random bytes")
            << QByteArray("\x8f\x13\xfe\x00\x9a\x01garbage\xff\x10", 16)
            << QStringLiteral("message warning [Varnel]: Data file is not valid.");
        // The first 28 bytes are the quoted marker line, 26 characters, with its CR LF. The file
        // therefore begins like a real one and ends before any game data, so testing the marker
        // alone is not enough to accept it.
        QTest::newRow("the start marker alone")
            << ClubGame.left(28)
            << QStringLiteral("message warning [Varnel]: Data file is not valid.");
    }
    void aFailedOpenLeavesTheOpenGameWithItsFile() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, warning);
        const QString path = QDir(m_work).filePath(QStringLiteral("club.vrn"));
        writeFile(path, ClubGame);
        const QString bad = QDir(m_work).filePath(QStringLiteral("bad.vrn"));
        if (!bytes.isEmpty()) {
            writeFile(bad, bytes);
        }
        // Opens the good file without a dialog. The game is then unchanged and has a file, so the
        // Open command below goes to the file dialog without asking to save.
        window().fileCommands().openPath(path.toStdString());
        QCOMPARE(window().windowTitle(), QStringLiteral("Varnel (club.vrn)"));
        ModalAnswerer answerer;
        answerer.answerFileDialog(bad);
        QString captionDuringWarning;
        // Runs while the warning is on the screen, the only moment when a caption changed too
        // early and put back later could be noticed. The callback must also close the box, since
        // the command does not return until it is gone.
        answerer.then([&](QWidget* w) {
            captionDuringWarning = window().windowTitle();
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                box->button(QMessageBox::Ok)->click();
            } else {
                w->close();
            }
        });
        action("menu_fo")->trigger();
        QTRY_VERIFY(answerer.allAnswered() || warning.isEmpty());
        QCOMPARE(answerer.seen.value(0), OpenDialog);
        if (!warning.isEmpty()) {
            QCOMPARE(answerer.seen.value(1), warning);
            QCOMPARE(captionDuringWarning, QStringLiteral("Varnel (club.vrn)"));
        }
        QCOMPARE(window().windowTitle(), QStringLiteral("Varnel (club.vrn)"));
        QVERIFY(action("menu_fs")->isEnabled());
        QCOMPARE(window().moveList()->count(), 2);
        QCOMPARE(shown(window(), 45), QStringLiteral("N"));
        // Save writes to this path, so it must still name club.vrn and not the file that was
        // refused.
        QCOMPARE(QString::fromStdString(game().GamePath), QFileInfo(path).absoluteFilePath());
        // Save still writes the open game to its own file, not to the one that failed.
        glbMouseDown(game().board, 12);
        glbDragDrop(game().board, 28, std::nullopt);
        action("menu_fs")->trigger();
        QVERIFY(fileBytes(path).contains("e7-e5"));
        QCOMPARE(QFile::exists(bad), !bytes.isEmpty());
        if (!bytes.isEmpty()) {
            // Equal bytes show that neither the failed open nor the Save after it wrote to the
            // refused file.
            QCOMPARE(fileBytes(bad), bytes);
        }
    }

    void theCloseAsksBeforeExiting_data() {
        QTest::addColumn<QString>("via");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QStringList>("seen");
        const QStringList asked{SaveBeforeExit};
        // Each way of closing gets the same three rows, which with the one after the loop makes
        // ten. The way is part of the row name to keep the names distinct in the test output.
        for (const char* via : {"menu_fx", "cmdExit", "close box"}) {
            const QByteArray v(via);
            QTest::newRow((v + ", unchanged").constData())
                << via << false << 0 << true << QStringList{};
            QTest::newRow((v + ", Cancel keeps the window").constData())
                << via << true << int(QMessageBox::Cancel) << false << asked;
            QTest::newRow((v + ", No ends").constData())
                << via << true << int(QMessageBox::No) << true << asked;
        }
        // As with New, only Cancel in the question itself keeps the window; cancelling the file
        // dialog after Yes still ends the program and the move is not saved.
        QTest::newRow("Yes without a file: cancelled Save as still ends")
            << "menu_fx" << true << int(QMessageBox::Yes) << true
            << QStringList{SaveBeforeExit, SaveAsDialog};
    }

    void theCloseAsksBeforeExiting() {
        QFETCH(QString, via);
        QFETCH(bool, changed);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(QStringList, seen);
        if (changed) {
            playAMove();
        }
        // The spy has to exist before the command, because it counts only signals sent after its
        // construction.
        QSignalSpy ended(&window(), &MainWindow::programEnded);
        ModalAnswerer answerer;
        if (changed) {
            answerer.answerMessage(QMessageBox::StandardButton(answer));
        }
        if (answer == QMessageBox::Yes) {
            answerer.answerFileDialog(QString());
        }
        if (via == QLatin1String("cmdExit")) {
            QTest::mouseClick(window().findChild<QToolButton*>(via), Qt::LeftButton);
        } else if (via == QLatin1String("menu_fx")) {
            action("menu_fx")->trigger();
        } else {
            // The close box: the window system asks the window to close.
            QVERIFY(window().windowHandle()->close() == closed);
        }
        QCOMPARE(answerer.seen, seen);
        // The window object belongs to m_open and outlives its closing, so it can still be asked.
        // The signal must come exactly once when the window closes and not at all when it stays.
        QCOMPARE(window().isVisible(), !closed);
        QCOMPARE(ended.count(), closed ? 1 : 0);
        if (!closed) {
            QCOMPARE(window().moveList()->count(), 1);
        }
    }

    // A game named on the command line and read ahead while the window was made shows in the
    // window exactly as the same file read after the window: the caption, the title, the
    // squares, the list and the status line, which reads on from the chess reading made ahead.
    void aGameReadAheadShowsAsTheFileReadAfterTheWindow() {
        // The moves are e2-e4 e7-e5, f1-c4 b8-c6, d1-h5 g8-f6, h5xf7 mate. A finished game gives
        // the status line a definite text to compare.
        for (const auto& [from, to] : std::vector<std::pair<int, int>>{
                 {52, 36}, {12, 28}, {61, 34}, {1, 18}, {59, 31}, {6, 21}, {31, 13}}) {
            m_mouse->drag(from, to);
        }
        QTest::keyClicks(window().titleBox(), "Quick mate");
        const std::string path = QDir(m_work).filePath(QStringLiteral("mate.vrn")).toStdString();
        QVERIFY(SaveGame(game(), window(), path));
        // The fixture's window is closed once the file is written, so the two windows compared
        // below both get the game from disk and not from the board it was played on.
        m_mouse.reset();
        m_open.reset();

        // Declared before both windows, so it is destroyed after them and the pointer passed to
        // openAtStart() stays valid as long as they live.
        GameReadAhead ahead(path);
        OpenWindow readAhead;
        OpenWindow readAfter;
        readAhead.window.openAtStart(path, &ahead);
        readAfter.window.openAtStart(path, nullptr);
        // Without this check, a first window that had quietly read the file itself would pass
        // every comparison below.
        QVERIFY(ahead.gaveTheGame());
        QVERIFY(QTest::qWaitForWindowExposed(&readAhead.window));
        QVERIFY(QTest::qWaitForWindowExposed(&readAfter.window));
        QCoreApplication::processEvents();
        // The text is checked against a fixed string first, since two windows that were both wrong
        // in the same way would still agree with each other.
        QCOMPARE(readAhead.window.statusLine()->text(), QStringLiteral("Checkmate: White wins."));
        QCOMPARE(readAhead.window.statusLine()->text(), readAfter.window.statusLine()->text());
        QCOMPARE(readAhead.window.windowTitle(), readAfter.window.windowTitle());
        QCOMPARE(readAhead.window.titleText(), readAfter.window.titleText());
        QCOMPARE(listLines(readAhead.window), listLines(readAfter.window));
        // Seven single moves make four lines, the last with White's move only. The fixed number
        // rules out two equally empty lists.
        QCOMPARE(listLines(readAhead.window).size(), 4);
        for (int cell = 0; cell < 64; ++cell) {
            QCOMPARE(shown(readAhead.window, cell), shown(readAfter.window, cell));
        }
        // Both go on alike: a take back, and the status line read again.
        for (OpenWindow* open : {&readAhead, &readAfter}) {
            // The take back starts from a position reached in two different ways, so it shows
            // whether the game read ahead also carries what is needed to undo a move.
            open->window.findChild<QAction*>(QStringLiteral("menu_et"))->trigger();
        }
        QCoreApplication::processEvents();
        QCOMPARE(readAhead.window.statusLine()->text(), readAfter.window.statusLine()->text());
        QCOMPARE(listLines(readAhead.window), listLines(readAfter.window));

        // The fixture's own window again, for cleanup.
        m_open = std::make_unique<OpenWindow>();
        // Made after the window, which its constructor takes. cleanup() calls through m_mouse, so
        // it must hold an object again when the test ends.
        m_mouse = std::make_unique<BoardMouse>(window());
    }
};

// Supplies main(), which creates the application object and runs the slots. The class has Q_OBJECT
// in a .cpp file, so the moc output has to be included below it, where the class is already
// defined.
QTEST_MAIN(FileCommandsTest)
#include "tst_filecommands.moc"
