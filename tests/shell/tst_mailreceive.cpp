// Open Mail and Paste Mail through the real program's windows: two homes in one desktop, each
// with its own settings and main window, play by the clipboard (Mail Send puts the mail there,
// Paste Mail reads it), a saved mail opened through the file chooser, the question before
// several half-moves and the warning of a refused mail.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/gamemoves.h"
#include "app/mailoptionsform.h"
#include "app/mailsend.h"
#include "core/moveinput.h"
#include "core/types.h"
#include "mail/mailmessage.h"
#include "shell/application.h"
#include "shell/mailcommands.h"
#include "shell/mainwindow.h"
#include "shell/movelistwidget.h"
#include "shell/passwordstore.h"
#include "shell/titleedit.h"
#include "tst_mailsupport.h"

using namespace varnel;
using namespace varnel::mailtest;

namespace {

// Points at the Environment that main() owns. It is null until main() sets it, so inWork() may
// only be called from running tests.
Environment* environment = nullptr;

QString inWork(const QString& name) {
    return environment->workFolder() + QLatin1Char('/') + name;
}

void press(QWidget* w, QMessageBox::StandardButton which) {
    auto* box = qobject_cast<QMessageBox*>(w);
    // qFatal stops the whole run, whereas a failed QVERIFY would only leave this helper and let
    // the test go on with the box unanswered.
    if (box == nullptr || box->button(which) == nullptr) {
        qFatal("not a message box with that button");
    }
    QTest::mouseClick(box->button(which), Qt::LeftButton);
}

ModalDriver::Action pressOk() {
    return [](QWidget* w) { press(w, QMessageBox::Ok); };
}

// One player's program: settings of its own, the main window with every mail command.
struct Home {
    std::unique_ptr<Application> app;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<PasswordStore> passwords;

    explicit Home(const QString& ini) {
        // Several tests reuse the same file names, so settings left by an earlier one are removed
        // before the Application reads them.
        QFile::remove(ini);
        app = std::make_unique<Application>(ini.toStdString());
        window = std::make_unique<MainWindow>(*app);
        passwords = std::make_unique<PasswordStore>(std::chrono::milliseconds(5000));
        // This is a copy: the mail commands are added to it and take effect only when it is set
        // back on the window.
        WindowCommands commands = window->windowCommands();
        addMailCommands(commands, *app, *window, *passwords);
        window->setWindowCommands(commands);
        window->open();
    }
    ~Home() {
        // The window goes first because it was built on the Application and its commands were
        // given the password store. Left to the default reverse order of members, the store would
        // be destroyed before the window.
        window.reset();
        app.reset();
    }

    Game& game() { return app->game(); }

    // A drag between two chess squares of the game's orientation, as the mouse makes it.
    bool play(const char* from, const char* to) {
        // The same square name lies on a different cell when the board is flipped, so the
        // orientation is read from this home's own game. Both names must be valid squares, as the
        // lookup's result is used unchecked.
        const Orientation o = game().board.position().orientation;
        const Side mover = game().board.position().sideToMove;
        glbMouseDown(game().board, cellOfSquareName(from, o)->index());
        glbDragDrop(game().board, cellOfSquareName(to, o)->index());
        // A move that was made passes the turn. If the side to move is unchanged the drag was
        // refused, and the caller gets false.
        return game().board.position().sideToMove != mover;
    }

    // The mail options as the user sets them in the window: by the clipboard, every part.
    void mailByClipboard() {
        // Loading first keeps every option that is not set below at its current value when OK
        // writes the form back.
        MailOptionsForm form = MailOptionsForm::Load(game(), app->settings());
        form.values.SendMethod = MailMethod::Clipboard;
        form.values.IncludeMoveList = true;
        form.values.IncludeBoard = true;
        form.values.IncludeData = true;
        form.OK(game(), app->settings());
    }

    void trigger(const char* action) {
        QAction* a = window->findChild<QAction*>(QLatin1String(action));
        // A failure here leaves only this helper, without triggering anything; the callers then
        // notice through their driver, whose expected window never came.
        QVERIFY(a != nullptr && a->isEnabled());
        a->trigger();
    }

    QStringList listLines() const {
        QStringList lines;
        for (int i = 0; i < window->moveList()->count(); ++i) {
            // Lines come as the list shows them, two half-moves to a line with a tab between, such
            // as " 1. d2-d4, \t" while Black has yet to answer.
            lines.append(window->moveList()->lineText(i));
        }
        return lines;
    }
};

}  // namespace

class MailReceiveTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Runs after every test and data row, so a command that leaves an override cursor behind fails
    // the row that caused it.
    void cleanup() { QVERIFY(QApplication::overrideCursor() == nullptr); }

    void twoHomesPlayByTheClipboard() {
        Home ann(inWork(QStringLiteral("ann.ini")));
        Home bob(inWork(QStringLiteral("bob.ini")));
        // Typed in Ann's window only; Bob's title is checked later to show that it travelled with
        // the mail.
        QTest::keyClicks(ann.window->titleBox(), "Club game");
        ann.mailByClipboard();
        // Ten half-moves, White's and Black's in turn, including captures on c6 by both sides and
        // White's castling, given as the king's move e1 to g1.
        const char* const plies[][2] = {{"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}, {"b8", "c6"},
                                        {"f1", "b5"}, {"a7", "a6"}, {"b5", "c6"}, {"d7", "c6"},
                                        {"e1", "g1"}, {"f7", "f6"}};
        for (std::size_t i = 0; i < std::size(plies); ++i) {
            // Even plies are Ann's and odd ones Bob's: at i = 0 Ann plays e2-e4 and Bob pastes it,
            // at i = 1 Bob answers e7-e5 and Ann pastes.
            Home& mover = i % 2 == 0 ? ann : bob;
            Home& other = i % 2 == 0 ? bob : ann;
            QVERIFY2(mover.play(plies[i][0], plies[i][1]), plies[i][0]);
            // Emptied before each send, so the text found afterwards cannot be left over from the
            // previous half-move.
            QGuiApplication::clipboard()->clear();
            {
                // Sending and pasting each get a driver in a scope of its own, so the windows one
                // command opens are not counted for the other.
                ModalDriver driver;
                driver.expect(QStringLiteral("frmNote"), [](QWidget* w) {
                    QTest::mouseClick(child<QPushButton>(w, "cmdOK"), Qt::LeftButton);
                });
                mover.trigger("menu_fe");
                QVERIFY(driver.allAnswered());
                QCOMPARE(driver.unexpected(), QStringList());
            }
            QVERIFY(
                QGuiApplication::clipboard()->text().contains(QStringLiteral("VARNEL-GAME-BEGIN")));
            {
                ModalDriver driver;
                driver.expect(QStringLiteral("QMessageBox"), pressOk());
                other.trigger("menu_ep");
                QVERIFY(driver.allAnswered());
                QCOMPARE(driver.unexpected(), QStringList());
                QCOMPARE(driver.seen().at(0).icon, QMessageBox::Information);
                // The half-move as the message spells it, for example "e2-e4"; the paste must name
                // the move it added.
                const QString added =
                    QLatin1String(plies[i][0]) + QLatin1Char('-') + QLatin1String(plies[i][1]);
                QVERIFY2(driver.seen().at(0).text.contains(added),
                         qPrintable(driver.seen().at(0).text));
            }
            if (i == 0) {
                // Bob's game was made from the mail, his side at the bottom; he answers by the
                // clipboard as well.
                QVERIFY(bob.game().board.position().orientation.isFlipped());
                QCOMPARE(bob.window->titleText(), std::string("Club game"));
                QCOMPARE(bob.game().MailOptions.Recipient, std::string());
                // Has to be done before the next round, in which Bob is the one who sends.
                bob.mailByClipboard();
            }
            // Compared after every round, both as stored moves and as list lines, so a divergence
            // is caught at the half-move that caused it.
            QVERIFY(mailMovesOf(ann.game()) == mailMovesOf(bob.game()));
            QCOMPARE(other.listLines(), mover.listLines());
        }
        // Ten half-moves fill five lines; the last one holds the plies at i = 8 and i = 9.
        QCOMPARE(ann.listLines().last(), QStringLiteral(" 5. e1-g1, \tf7-f6"));
        QVERIFY(ann.game().board.dirty());
        QVERIFY(bob.game().board.dirty());
        // Bob's copy shows Ann's castled king where his flipped board puts g1.
        const Cell g1 = *cellOfSquareName("g1", Orientation::flipped());
        QVERIFY(bob.game().board.picture(g1).is(Side::White, PieceKind::King));
    }

    void openMailReadsASavedMail() {
        Home ann(inWork(QStringLiteral("ann.ini")));
        Home bob(inWork(QStringLiteral("bob.ini")));
        QTest::keyClicks(ann.window->titleBox(), "Saved game");
        // Set on the game directly, as the mail is built here by hand rather than sent through a
        // command.
        ann.game().MailOptions.IncludeMoveList = true;
        ann.game().MailOptions.IncludeData = true;
        QVERIFY(ann.play("d2", "d4"));
        MailMessageParts parts;
        parts.fromName = "Ann";
        parts.fromAddress = "ann@example.org";
        parts.to = "bob@example.org";
        parts.subject = "Saved game";
        // The title and Ann's address are in the body as well as in the headers, so the checks on
        // Bob's title and recipient hold whichever of the two is read.
        parts.body = mailBody(ann.game(), "Your move.", {"Saved game", "ann@example.org"});
        parts.date = "Tue, 01 Jul 2025 09:05:03 +0200";
        parts.messageId = "<1@example.org>";
        const QString path = inWork(QStringLiteral("saved.eml"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(buildMailMessage(parts)));
        // Closing flushes the buffered bytes, so the whole mail is on disk before Bob's program
        // opens it.
        file.close();

        ModalDriver driver;
        // Two windows come in this order, the file chooser and then the message, and seen() lists
        // them as 0 and 1 below.
        driver.expect(QStringLiteral("dlgOpenMail"), [path](QWidget* w) { chooseFile(w, path); });
        driver.expect(QStringLiteral("QMessageBox"), pressOk());
        bob.trigger("menu_fl");
        QVERIFY(driver.allAnswered());
        QCOMPARE(driver.unexpected(), QStringList());
        QCOMPARE(driver.seen().at(0).title, QStringLiteral("Open Mail"));
        QCOMPARE(driver.seen().at(1).text,
                 QStringLiteral("A new game was made from the mail with 1 half-move: d2-d4."));
        QCOMPARE(bob.listLines(), QStringList{QStringLiteral(" 1. d2-d4, \t")});
        QCOMPARE(bob.window->titleText(), std::string("Saved game"));
        // The sender becomes the recipient of Bob's replies, and the options count as set.
        QCOMPARE(bob.game().MailOptions.Recipient, std::string("ann@example.org"));
        QVERIFY(bob.game().MailOptionsSet);
        // The mail file must not become the game's own path, since the new game has not been saved
        // anywhere.
        QVERIFY(bob.game().GamePath.empty());
    }

    void severalHalfMovesAreAskedAbout_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes adds them") << true;
        QTest::newRow("No leaves the game") << false;
    }
    void severalHalfMovesAreAskedAbout() {
        QFETCH(bool, yes);
        Home ann(inWork(QStringLiteral("ann.ini")));
        Home bob(inWork(QStringLiteral("bob.ini")));
        ann.game().MailOptions.IncludeMoveList = true;
        // The first pair is spelled out because the list's element type is deduced from it; the
        // bare braces after it then convert to that type.
        for (const auto& [from, to] : {std::pair{"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}}) {
            QVERIFY(ann.play(from, to));
        }
        QGuiApplication::clipboard()->setText(
            QString::fromStdString(mailBody(ann.game(), "Three at once.", {})));
        // Bob already has the first of the mail's three half-moves, which leaves 3 - 1 = 2 to ask
        // about.
        QVERIFY(bob.play("e2", "e4"));
        // Playing made the game dirty; clearing that lets the last check show what the paste alone
        // did.
        bob.game().board.setDirty(false);

        ModalDriver driver;
        driver.expect(QStringLiteral("QMessageBox"), [yes](QWidget* w) {
            auto* box = static_cast<QMessageBox*>(w);
            QCOMPARE(box->defaultButton(), box->button(QMessageBox::Yes));
            press(w, yes ? QMessageBox::Yes : QMessageBox::No);
        });
        // Only a Yes is followed by a second box. Expecting one after No would leave it unanswered
        // and fail allAnswered().
        if (yes) {
            driver.expect(QStringLiteral("QMessageBox"), pressOk());
        }
        bob.trigger("menu_ep");
        QVERIFY(driver.allAnswered());
        QCOMPARE(driver.unexpected(), QStringList());
        QCOMPARE(driver.seen().at(0).icon, QMessageBox::Question);
        QCOMPARE(driver.seen().at(0).text,
                 QStringLiteral("The mail holds 2 half-moves that this game does not have yet: "
                                "e7-e5, g1-f3. Add them to the game?"));
        // Yes gives three half-moves on two lines; No leaves e2-e4 alone on one.
        QCOMPARE(bob.listLines().size(), yes ? 2 : 1);
        QCOMPARE(bob.game().board.dirty(), yes);
    }

    void aRefusedMailIsToldAndChangesNothing_data() {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("says");
        QTest::newRow("no game") << "Dear Bob, tomorrow."
                                 << "No game was found in the mail";
        // A well-formed move list, but its first half-move d2-d4 contradicts the e2-e4 that Bob
        // has already played.
        QTest::newRow("another game") << " 1. d2-d4, \td7-d5\r\n"
                                      << "The mail does not continue this game";
        QTest::newRow("an empty clipboard") << ""
                                            << "The clipboard holds no text.";
    }
    void aRefusedMailIsToldAndChangesNothing() {
        QFETCH(QString, clipboard);
        QFETCH(QString, says);
        Home bob(inWork(QStringLiteral("bob.ini")));
        QVERIFY(bob.play("e2", "e4"));
        // Cleared after the set-up move, so a refused paste that touched the game would show as
        // dirty at the end.
        bob.game().board.setDirty(false);
        QGuiApplication::clipboard()->setText(clipboard);
        ModalDriver driver;
        driver.expect(QStringLiteral("QMessageBox"), pressOk());
        bob.trigger("menu_ep");
        QVERIFY(driver.allAnswered());
        QCOMPARE(driver.seen().at(0).icon, QMessageBox::Warning);
        QCOMPARE(driver.seen().at(0).title, QStringLiteral("Varnel"));
        // The rows give just the start of each message, and the actual text is printed if it
        // differs.
        QVERIFY2(driver.seen().at(0).text.startsWith(says), qPrintable(driver.seen().at(0).text));
        QCOMPARE(bob.listLines(), QStringList{QStringLiteral(" 1. e2-e4, \t")});
        QVERIFY(!bob.game().board.dirty());
    }
};

int main(int argc, char** argv) {
    Environment env;
    // Must be set before qExec, because the tests reach the work folder through this pointer.
    environment = &env;
    QApplication app(argc, argv);
    MailReceiveTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mailreceive.moc"
