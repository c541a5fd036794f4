// The title box: a double quote never gets in, whether typed or pasted, and every key press that
// gives a character marks the game changed.
#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTest>

#include <optional>

#include "core/types.h"
#include "record/game.h"
#include "shell/titleedit.h"
#include "windowfixture.h"

using namespace varnel;
using namespace varnel::boardtest;

using KeyList = QList<int>;
// Lets a QVariant hold a KeyList, which the data table needs: addColumn<KeyList> stores the cell
// in one and QFETCH takes it out again.
Q_DECLARE_METATYPE(KeyList)

class TitleBoxTest : public QObject {
    Q_OBJECT
    std::optional<Folders> m_folders;
    // Renewed around every data row, since QTest runs init() and cleanup() for each row, so no
    // title or changed mark carries over.
    std::unique_ptr<OpenWindow> m_open;

    MainWindow& window() { return m_open->window; }
    Game& game() { return m_open->window.game(); }
    TitleEdit* title() { return window().titleBox(); }

  private Q_SLOTS:
    void initTestCase() { m_folders.emplace(); }

    void init() {
        m_open = std::make_unique<OpenWindow>();
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        // Activation and focus arrive through the event loop, and hasFocus() is true only in the
        // active window, hence the waiting check at the end.
        window().activateWindow();
        title()->setFocus();
        QTRY_VERIFY(title()->hasFocus());
    }

    void cleanup() { m_open.reset(); }

    // Each row gives the text set beforehand, the characters typed, the keys pressed after them,
    // and then the expected text and changed mark.
    void typing_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<KeyList>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("changed");

        QTest::newRow("letters") << ""
                                 << "Club game" << KeyList{} << "Club game" << true;
        QTest::newRow("a double quote is discarded")
            << ""
            << "Club \"game\"" << KeyList{} << "Club game" << true;
        // The text stays empty and yet the game counts as changed: the mark follows the key press,
        // not a difference in the text.
        QTest::newRow("a lone double quote still marks the game changed")
            << ""
            << "\"" << KeyList{} << "" << true;
        QTest::newRow("Backspace") << "ab"
                                   << "" << KeyList{Qt::Key_Backspace} << "a" << true;
        // Backspace and Enter carry a control character as their key text, so they mark the game
        // even where the text stays as it was.
        QTest::newRow("Backspace in an empty box")
            << ""
            << "" << KeyList{Qt::Key_Backspace} << "" << true;
        QTest::newRow("Enter") << "ab"
                               << "" << KeyList{Qt::Key_Return} << "ab" << true;
        QTest::newRow("arrow keys give no character")
            << "ab"
            << "" << KeyList{Qt::Key_Left, Qt::Key_Home, Qt::Key_End} << "ab" << false;
        QTest::newRow("Shift alone gives no character")
            << "ab"
            << "" << KeyList{Qt::Key_Shift} << "ab" << false;
    }

    void typing() {
        QFETCH(QString, start);
        QFETCH(QString, typed);
        QFETCH(KeyList, keys);
        QFETCH(QString, text);
        QFETCH(bool, changed);
        title()->setText(start);
        // Filling the box by setText() must not mark the game; this also ensures that a mark found
        // at the end comes from the keys.
        QVERIFY(!game().board.dirty());
        QTest::keyClicks(title(), typed);
        for (int key : keys) {
            QTest::keyClick(title(), Qt::Key(key));
        }
        QCOMPARE(title()->text(), text);
        QCOMPARE(game().board.dirty(), changed);
    }

    void pasting_data() {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("text");
        QTest::newRow("Ctrl+V") << "x\"y\"z"
                                << "keys"
                                << "Title: xyz";
        QTest::newRow("the context menu's Paste") << "x\"y\"z"
                                                  << "paste"
                                                  << "Title: xyz";
        QTest::newRow("only quotes") << "\"\""
                                     << "paste"
                                     << "Title: ";
        QTest::newRow("nothing to take out") << "plain"
                                             << "paste"
                                             << "Title: plain";
    }

    void pasting() {
        QFETCH(QString, clipboard);
        QFETCH(QString, how);
        QFETCH(QString, text);
        // setText() leaves the cursor at the end, so the paste is appended: "Title: " and x"y"z
        // give "Title: xyz".
        title()->setText(QStringLiteral("Title: "));
        // Cleared so that the mark checked at the end can only come from the paste.
        game().board.setDirty(false);
        QGuiApplication::clipboard()->setText(clipboard);
        // Makes sure the clipboard really holds the text, so that a clipboard failure isn't taken
        // for one of the title box.
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
        if (how == QLatin1String("keys")) {
            QTest::keyClick(title(), Qt::Key_V, Qt::ControlModifier);
        } else {
            // Pastes without any key press, so the changed mark can't depend on one here.
            title()->paste();
        }
        QCOMPARE(title()->text(), text);
        // The cursor stands after the cleaned text, at 10 for "Title: xyz", not at 12 as the
        // unfiltered length would put it.
        QCOMPARE(title()->cursorPosition(), text.size());
        // However it arrived, a pasted title is a change that the save question must know of.
        QVERIFY(game().board.dirty());
    }

    void textFromAnySourceLosesItsQuotes_data() {
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("text");
        QTest::newRow("one quote") << "a\"b"
                                   << "ab";
        QTest::newRow("quotes at both ends") << "\"ab\""
                                             << "ab";
        QTest::newRow("none") << "ab"
                              << "ab";
    }

    void textFromAnySourceLosesItsQuotes() {
        QFETCH(QString, inserted);
        QFETCH(QString, text);
        // insert() is the road of input methods and drops.
        title()->clear();
        title()->insert(inserted);
        QCOMPARE(title()->text(), text);
        // setText() replaces the whole content, so the text left by insert() plays no part in the
        // second comparison.
        title()->setText(inserted);
        QCOMPARE(title()->text(), text);
    }

    // A title read from a game file shows its control characters as blanks, and a title as
    // long as a file keeps is shown whole: saved again, the file is the same.
    void aTitleFromAFileIsShownAsItIsSaved_data() {
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QString>("shown");
        // The tab becomes one blank; \x01 becomes another beside the blank already there, which
        // makes two before "two".
        QTest::newRow("control characters") << QByteArray("Club\tgame\x01 two") << "Club game  two";
        // 65536 characters are more than QLineEdit's default limit of 32767, so the row fails if
        // that limit is left in force.
        QTest::newRow("64 KiB") << QByteArray(64 * 1024, 'x')
                                << QString(64 * 1024, QLatin1Char('x'));
    }
    void aTitleFromAFileIsShownAsItIsSaved() {
        QFETCH(QByteArray, written);
        QFETCH(QString, shown);
        QFile file(QStringLiteral("from-file.vrn"));
        // Opened without QIODevice::Text, so the \r\n line ends reach the disk unchanged on every
        // platform.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\"varnel file starts here:\"\r\n\"" + written +
                   "\"\r\n0\r\n0\r\n0,\"\",\"\",0,\"\",0,0,0\r\n\"varnel file ends here:\"\r\n");
        // Closing flushes the buffered bytes, which must be on disk before the window reads the
        // file.
        file.close();
        window().fileCommands().openPath(QStringLiteral("from-file.vrn").toStdString());
        QCOMPARE(title()->text(), shown);
        // No dialog answer is prepared: the game already has its file name from openPath(). The
        // title line is then compared with the shown text, so control characters are written back
        // as blanks.
        window().fileCommands().Save();
        QVERIFY(fileBytes(QStringLiteral("from-file.vrn"))
                    .startsWith("\"varnel file starts here:\"\r\n\"" + shown.toUtf8() + "\"\r\n"));
    }

    void theTitleIsSavedWithTheGame() {
        QTest::keyClicks(title(), QStringLiteral("My \"best\" game"));
        ModalAnswerer answerer;
        // Queued before the trigger, because the modal dialog opens and must be answered while
        // trigger() is still running.
        answerer.answerFileDialog(QStringLiteral("titled"));
        window().findChild<QAction*>(QStringLiteral("menu_fa"))->trigger();
        QCOMPARE(answerer.seen, QStringList{QStringLiteral("file dialog: Save As")});
        // The title, already without its quotes, is what the dialog offers as file name; the
        // answer "titled" replaces it and ends up as titled.vrn.
        QCOMPARE(answerer.lastInitialName, QStringLiteral("My best game"));
        QVERIFY(fileBytes(QStringLiteral("titled.vrn"))
                    .startsWith("\"varnel file starts here:\"\r\n\"My best game\"\r\n"));
    }
};

QTEST_MAIN(TitleBoxTest)
#include "tst_titlebox.moc"
