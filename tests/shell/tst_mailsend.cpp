// Mail Send through the real program's windows: the desktop side of the mail (message boxes,
// busy pointer, password prompt, clipboard, questions, program start) and whole mails from the
// main window's command to the file, the clipboard and an SMTP server that refuses the call.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>

#include "app/mailsend.h"
#include "app/settingsfile.h"
#include "app/trustlist.h"
#include "closedport.h"
#include "core/moveinput.h"
#include "core/types.h"
#include "shell/application.h"
#include "shell/mailcommands.h"
#include "shell/mailsendui.h"
#include "shell/mainwindow.h"
#include "shell/passwordstore.h"
#include "shell/titleedit.h"
#include "tst_mailsupport.h"

using namespace varnel;
using namespace varnel::mailtest;

namespace {

// Points at the Environment on main's stack. inWork follows it without a null check, so neither
// may be used before main has set it.
Environment* environment = nullptr;

// The same path init gives the Application, so removing this file resets what the program starts
// from, and reading it shows what the program stored.
QString settingsPath() {
    return QString::fromStdString(settingsFilePath());
}
// Only joins text: the path need not exist, which lets startProgram_data name a program that is
// not there.
QString inWork(const QString& name) {
    return environment->workFolder() + QLatin1Char('/') + name;
}

// Ends the whole run with qFatal instead of failing one test: a QVERIFY would only return from
// this helper, and the box would stay open with the command behind it still waiting.
void press(QWidget* w, QMessageBox::StandardButton which) {
    auto* box = qobject_cast<QMessageBox*>(w);
    if (box == nullptr || box->button(which) == nullptr) {
        qFatal("not a message box with that button");
    }
    QTest::mouseClick(box->button(which), Qt::LeftButton);
}

// An answer for the note window: types the note (a line feed is the Enter key), then OK.
ModalDriver::Action noteAnswer(const QString& note) {
    // The note is captured by value because the action runs later, when the string passed to
    // noteAnswer may be gone.
    return [note](QWidget* w) {
        auto* text = child<QPlainTextEdit>(w, "txtNote");
        // "Your move.\nBo" splits into two pieces and one Enter is typed between them. An empty
        // note gives a single empty piece, so no key is typed and only OK is clicked.
        const QStringList lines = note.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // Enter goes before each line but the first, so the note gets no line break at its
            // end.
            if (i > 0) {
                QTest::keyClick(text, Qt::Key_Return);
            }
            QTest::keyClicks(text, lines[i]);
        }
        QTest::mouseClick(child<QPushButton>(w, "cmdOK"), Qt::LeftButton);
    };
}

// Looked up by the base class that check boxes and radio buttons share, so one helper serves both.
void tickIn(QWidget* w, const char* name) {
    tick(child<QAbstractButton>(w, name));
}
// Types at the cursor and clears nothing first, so the field ends up with exactly this text only
// if it was empty before.
void typeIn(QWidget* w, const char* name, const QString& text) {
    QTest::keyClicks(child<QLineEdit>(w, name), text);
}

// The 12 lines of the board picture after 1. e2-e4 e7-e5.
const char* const PictureAfterE4E5 =
    "     a b c d e f g h\r\n"
    "   +-----------------+\r\n"
    " 8 | r n b q k b n r | 8\r\n"
    " 7 | p p p p = p p p | 7\r\n"
    " 6 | - = - = - = - = | 6\r\n"
    " 5 | = - = - p - = - | 5\r\n"
    " 4 | - = - = P = - = | 4\r\n"
    " 3 | = - = - = - = - | 3\r\n"
    " 2 | P P P P - P P P | 2\r\n"
    " 1 | R N B Q K B N R | 1\r\n"
    "   +-----------------+\r\n"
    "     a b c d e f g h\r\n";

// A server on 127.0.0.1 that takes the connection (the system completes it) and never says a
// word: a send to it stalls until its time limit or a Cancel.
class StalledServer {
  public:
    StalledServer() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays 0, which asks the system for any free one, so the test cannot collide
        // with a port already in use.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Goes into getsockname as the size of the buffer and comes back as the size used, so it
        // cannot be a constant.
        socklen_t length = sizeof address;
        // The order matters and || keeps it: each call needs the one before to have worked, and
        // the first failure skips the rest. There is no accept: up to the backlog of 4,
        // connections wait in the system's queue. getsockname then overwrites address with the
        // port the system picked.
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_fd, 4) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            qFatal("cannot listen on 127.0.0.1");
        }
        // The socket address holds the port in network byte order; the mail account needs the
        // plain number.
        m_port = ntohs(address.sin_port);
    }
    // The constructor does not return without a valid descriptor, so none is checked for here.
    // Closing it also drops connections still waiting in the queue.
    ~StalledServer() { ::close(m_fd); }
    // A copy would close the same descriptor a second time, so copying is ruled out.
    StalledServer(const StalledServer&) = delete;
    StalledServer& operator=(const StalledServer&) = delete;
    quint16 port() const { return m_port; }

  private:
    int m_fd = -1;
    quint16 m_port = 0;
};

}  // namespace

// Each test, and each row of its data, runs on an application, window and password store freshly
// made by init and taken down by cleanup. A modal window holds up the call that opened it, so a
// test first queues its answers on a ModalDriver, in the order the windows will come, then starts
// the command, and last checks what the driver saw. Values read inside a handler are kept in
// locals and compared afterwards, as a failing check there would leave the handler before it
// closes its window.
class MailSendTest : public QObject {
    Q_OBJECT

  private:
    // The window is built on a reference to the application, so m_app must be made first and
    // outlive it.
    std::unique_ptr<Application> m_app;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<PasswordStore> m_passwords;

    Game& game() { return m_window->game(); }
    // Makes a new object at each call, so state such as the busy pointer ends with it. What must
    // last from one mail to the next, such as a password, lives in the settings and the store
    // passed in.
    std::unique_ptr<ShellMailSendUi> ui() {
        return std::make_unique<ShellMailSendUi>(m_window.get(), game(), m_app->settings(),
                                                 *m_passwords);
    }
    // Plays on the board directly, without mouse events. Squares count from 0 at a8, row by row:
    // e2 is row 6, column 4, so 6 * 8 + 4 = 52, and e4 is 36; e7 is 12 and e5 is 28.
    void playE4E5() {
        for (const auto& [from, to] : {std::pair{52, 36}, std::pair{12, 28}}) {
            glbMouseDown(game().board, from);
            glbDragDrop(game().board, to);
        }
        // Looks for Black's pawn, lower case as in the picture, on e5. A failure here is recorded
        // but returns only from this helper, so the calling test still goes on.
        QCOMPARE(game().board.position()[Cell::square(28)].text(), std::string("p"));
    }
    // The windows of the send open inside trigger(), so the answers must be queued before this is
    // called, and the results can be checked as soon as it returns.
    void sendFromMenu() {
        auto* send = m_window->findChild<QAction*>(QStringLiteral("menu_fe"));
        // A player cannot choose a disabled entry, so that state counts as a failure here, as does
        // an action that is not found.
        QVERIFY(send && send->isEnabled());
        send->trigger();
    }

  private Q_SLOTS:
    // Qt Test calls this before each test function and before each row of a data-driven one, so no
    // row sees the options, trust or passwords of another.
    void init() {
        // Must come before the Application is built on that path, or the settings of the last test
        // would be carried over.
        QFile::remove(settingsPath());
        // Several tests check that one of these files exists or does not, so one left by an
        // earlier test would give a false result.
        for (const char* name : {"mail.txt", "received-mail.txt", "launched-by-game",
                                 "launched-after-error", "not-launched"}) {
            QFile::remove(inWork(QLatin1String(name)));
        }
        m_app = std::make_unique<Application>(settingsFilePath());
        m_window = std::make_unique<MainWindow>(*m_app);
        m_passwords = std::make_unique<PasswordStore>(std::chrono::milliseconds(5000));
        WindowCommands commands;
        // The commands get the same password store that ui() uses, so a test can put a password
        // there beforehand and the menu's send will find it.
        addMailCommands(commands, *m_app, *m_window, *m_passwords);
        m_window->setWindowCommands(commands);
        m_window->open();
        // Simulated keys and clicks need a window that is really on screen, so no test starts
        // before it is.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    // Takes things down in order of use: the window refers to the application, and the mail
    // commands given to the window refer to the store, so the window goes first.
    void cleanup() {
        m_window.reset();
        m_app.reset();
        m_passwords.reset();
        // The override cursor belongs to the whole process, so one left on here would leak into
        // the next test.
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void messageBoxes_data() {
        QTest::addColumn<bool>("warning");
        QTest::addColumn<QString>("text");
        QTest::newRow("information") << false << "Mail Sent Successfully";
        QTest::newRow("warning") << true << "1001 - Host not found.";
    }
    // The handler runs while showWarning or showInformation is still waiting, so the buttons are
    // collected there; once the call returns the box is closed.
    void messageBoxes() {
        QFETCH(bool, warning);
        QFETCH(QString, text);
        ModalDriver driver;
        QList<QMessageBox::StandardButton> buttons;
        driver.expect("QMessageBox", [&](QWidget* w) {
            // The full list is gathered, not just a look for OK, so the comparison below also
            // fails on an extra button.
            for (QAbstractButton* b : static_cast<QMessageBox*>(w)->buttons()) {
                buttons.append(static_cast<QMessageBox*>(w)->standardButton(b));
            }
            // Comes last in the handler, as the click closes the box that the loop above reads.
            press(w, QMessageBox::Ok);
        });
        auto windows = ui();
        if (warning) {
            windows->showWarning(text.toStdString());
        } else {
            windows->showInformation(text.toStdString());
        }
        QVERIFY(driver.allAnswered());
        QCOMPARE(driver.seen().at(0).title, QStringLiteral("Varnel"));
        QCOMPARE(driver.seen().at(0).text, text);
        QCOMPARE(driver.seen().at(0).icon,
                 warning ? QMessageBox::Warning : QMessageBox::Information);
        QCOMPARE(buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
    }

    // Qt keeps override cursors on a stack, where each one set needs its own restore. This checks
    // that the class hides that: on or off, however often it is told.
    void busyPointer() {
        {
            // The inner block ends the object's life early, so the check after it sees what the
            // destructor did.
            auto windows = ui();
            windows->setBusyPointer(true);
            QVERIFY(QApplication::overrideCursor());
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
            // On a second time, then off once: had the second call pushed another cursor, one
            // would still be left after the single off.
            windows->setBusyPointer(true);
            windows->setBusyPointer(false);
            QVERIFY(QApplication::overrideCursor() == nullptr);
            // Turning off what is already off must do nothing.
            windows->setBusyPointer(false);
            QVERIFY(QApplication::overrideCursor() == nullptr);
            windows->setBusyPointer(true);
        }
        // Left on when the command ended: taken back with it.
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void confirm_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    void confirm() {
        QFETCH(bool, yes);
        ModalDriver driver;
        // Starts false, so the check at the end passes only if the handler ran and found No as the
        // default.
        bool noIsDefault = false;
        driver.expect("QMessageBox", [&](QWidget* w) {
            auto* box = static_cast<QMessageBox*>(w);
            // Read before the press, which closes the box. With No as the default, a stray Enter
            // does not start anything.
            noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
            press(w, yes ? QMessageBox::Yes : QMessageBox::No);
        });
        QCOMPARE(ui()->confirm("Start it?"), yes);
        QVERIFY(driver.allAnswered());
        QCOMPARE(driver.seen().at(0).title, QStringLiteral("Varnel"));
        QCOMPARE(driver.seen().at(0).text, QStringLiteral("Start it?"));
        QCOMPARE(driver.seen().at(0).icon, QMessageBox::Question);
        QVERIFY(noIsDefault);
    }

    void clipboard_data() {
        QTest::addColumn<QByteArray>("text");
        // Also the whole text that mailToClipboard expects from an empty note, so a lone line
        // break must not be trimmed or changed to a bare line feed.
        QTest::newRow("a single line break") << QByteArray("\r\n");
        // The bytes c3 a9 are one accented letter in UTF-8. Taken as Latin-1 they would become two
        // characters and come back as four bytes, so the comparison would fail.
        QTest::newRow("a body with a picture line and UTF-8")
            << QByteArray("Gut gespielt \xc3\xa9\r\n 8 | r n b q k b n r | 8\r\n");
    }
    void clipboard() {
        QFETCH(QByteArray, text);
        // Other text goes in first, so a call that returns true without setting anything cannot
        // pass on what an earlier row left behind.
        QGuiApplication::clipboard()->setText(QStringLiteral("something before"));
        QVERIFY(ui()->setClipboardText(text.toStdString()));
        QCOMPARE(QGuiApplication::clipboard()->text().toUtf8(), text);
    }

    // What is typed into the title box is the game's title at once: the subject of its mail.
    void titleTyped() {
        // No Enter and no change of focus follows the keys, so the title must be taken over while
        // typing.
        QTest::keyClicks(m_window->titleBox(), "Club game");
        QCOMPARE(game().title, std::string("Club game"));
    }

    void startProgram_data() {
        QTest::addColumn<QStringList>("argv");
        QTest::addColumn<bool>("started");
        QTest::addColumn<QString>("made");  // the file the program makes, in the work folder
        // A shell would end the command at the semicolon and run the part in $( ), making a file
        // c. Passed as one word, it is just an odd file name with spaces. The name is relative, so
        // the program must also start in the work folder for the file to be found there.
        QTest::newRow("program and arguments, no shell between")
            << QStringList{"/usr/bin/touch", "a;b $(touch c) d"} << true << "a;b $(touch c) d";
        QTest::newRow("a program that does not exist")
            << QStringList{inWork("no-such-program"), "x"} << false << "";
    }
    void startProgram() {
        QFETCH(QStringList, argv);
        QFETCH(bool, started);
        QFETCH(QString, made);
        std::vector<std::string> words;
        for (const QString& word : argv) {
            words.push_back(word.toStdString());
        }
        QCOMPARE(ui()->startProgram(words), started);
        // The program runs on its own and may still be at work when startProgram returns, so the
        // file is waited for, not checked once.
        if (started) {
            QTRY_VERIFY(QFile::exists(inWork(made)));
            // Would exist if a shell had carried out the text in the brackets.
            QVERIFY(!QFile::exists(inWork(QStringLiteral("c"))));
            // init does not remove this name, so the test clears it itself.
            QFile::remove(inWork(made));
        }
    }

    // No keyring runs here: the password is asked for once and kept for the run.
    void passwordWithoutKeyring() {
        MailAccount account;
        account.Login = "bo";
        account.Server = "smtp.example.com";
        ModalDriver driver;
        QString label;
        // Starts as the unmasked mode, so the later comparison passes only if the prompt really
        // hides what is typed.
        QLineEdit::EchoMode echo = QLineEdit::Normal;
        driver.expect("frmPassword", [&](QWidget* w) {
            auto* prompt = static_cast<QInputDialog*>(w);
            label = prompt->labelText();
            echo = prompt->textEchoMode();
            // The input field is found by its type, as the prompt is a stock QInputDialog and the
            // test relies on no object name inside it.
            QTest::keyClicks(w->findChild<QLineEdit*>(), "pa55");
            QTest::keyClick(w->findChild<QLineEdit*>(), Qt::Key_Return);
        });
        auto windows = ui();
        // The pointer is on before the prompt opens, as in a real send, and must be on again once
        // the prompt has closed.
        windows->setBusyPointer(true);
        QCOMPARE(windows->password(account), std::optional<std::string>("pa55"));
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        windows->setBusyPointer(false);
        QVERIFY(driver.allAnswered());
        QCOMPARE(label, QStringLiteral("Password of bo on smtp.example.com:"));
        QCOMPARE(echo, QLineEdit::Password);
        // Asked once: the second mail of the run takes it from memory.
        QCOMPARE(ui()->password(account), std::optional<std::string>("pa55"));
        // Still one window after two calls, the second through a new ui() object: the password
        // came from the shared store.
        QCOMPARE(driver.seen().size(), std::size_t(1));
        // The password is kept in memory for the run only and must not reach the settings file.
        QVERIFY(!fileBytes(settingsPath()).contains("pa55"));
    }

    // Declining gives nullopt, which is not the same as the empty password of noLoginNoPassword:
    // one means the user refused, the other that there is nothing to ask for.
    void passwordDeclined() {
        MailAccount account;
        account.Login = "bo";
        account.Server = "smtp.example.com";
        ModalDriver driver;
        // Two answers are queued because each of the two calls must open its own prompt. If a
        // refusal were remembered, the second would stay unused and allAnswered would fail.
        driver.expect("frmPassword", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
        driver.expect("frmPassword", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
        QCOMPARE(ui()->password(account), std::nullopt);
        // Nothing was kept, so the next mail asks again.
        QCOMPARE(ui()->password(account), std::nullopt);
        QVERIFY(driver.allAnswered());
    }

    void noLoginNoPassword() {
        ModalDriver driver;
        // An account without a login gives an empty password and not nullopt, so a send through a
        // server that wants no login can go on.
        QCOMPARE(ui()->password(MailAccount{}), std::optional<std::string>(""));
        // Lets the event loop run for a moment, so a prompt opened late would still be seen.
        QTest::qWait(30);
        QVERIFY(driver.seen().empty());
    }

    // The whole command from the main window to the file outlet, the options set on the way.
    void mailToFile_data() {
        QTest::addColumn<QString>("from");
        QTest::newRow("the File menu's Mail Send") << "menu";
        QTest::newRow("the toolbar's mail button") << "toolbar";
    }
    // Follows one command through all its windows on a fresh profile: the message that options are
    // missing, the options window, then the note. All three open within the one menu choice or
    // button click.
    void mailToFile() {
        QFETCH(QString, from);
        const QString out = inWork(QStringLiteral("mail.txt"));
        {
            // The old file is far longer than the mail, so if the send wrote over it without
            // emptying it first, x's would be left at the end. The block closes the file, and so
            // writes it out, before the mail is sent.
            QFile old(out);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(4000, 'x'));
        }
        playE4E5();
        QTest::keyClicks(m_window->titleBox(), "Club game");

        ModalDriver driver;
        driver.expect("QMessageBox", [](QWidget* w) { press(w, QMessageBox::Ok); });
        driver.expect("frmOptions", [&](QWidget* w) {
            tickIn(w, "optMail2");
            typeIn(w, "txtFile", out);
            tickIn(w, "chkMoveList");
            tickIn(w, "chkCharBoard");
            QTest::mouseClick(child<QPushButton>(w, "CmdOK"), Qt::LeftButton);
        });
        driver.expect("frmNote", noteAnswer(QStringLiteral("Your move.\nBo")));
        if (from == "menu") {
            sendFromMenu();
        } else {
            QTest::mouseClick(child<QToolButton>(m_window.get(), "cmdMail"), Qt::LeftButton);
        }
        QVERIFY(driver.allAnswered());
        // Shows as well that a file name the player typed into the options is not asked about,
        // unlike the one that comes with a game in receivedGameAsksFirst.
        QCOMPARE(driver.unexpected(), QStringList());
        QCOMPARE(driver.seen().at(0).text, QString::fromLatin1(SetOptionsFirstText));
        QCOMPARE(driver.seen().at(0).icon, QMessageBox::Information);

        // The parts in order: the note, the move list and the picture, with an empty line between
        // them and the whole in double quotes. The Enter typed in the note arrives as a carriage
        // return and line feed.
        const QByteArray expected = QByteArray("\"Your move.\r\nBo\r\n") + "\r\n" +
                                    " 1. e2-e4, \te7-e5\r\n" + "\r\n" + PictureAfterE4E5 + "\"\r\n";
        QCOMPARE(fileBytes(out), expected);
        QVERIFY(game().MailOptionsSet);
        // The note is kept as typed, without the line break that the mail adds after it.
        QCOMPARE(m_app->MailNote, std::string("Your move.\r\nBo"));
    }

    // Mail Options from its shortcut, then a mail with an empty note to the clipboard.
    void mailToClipboard() {
        QGuiApplication::clipboard()->setText(QStringLiteral("old text"));
        ModalDriver driver;
        // Queued before the shortcut is pressed, since the options window opens inside the key
        // event and would find no answer otherwise.
        driver.expect("frmOptions", [](QWidget* w) {
            tickIn(w, "optMail1");
            QTest::mouseClick(child<QPushButton>(w, "CmdOK"), Qt::LeftButton);
        });
        QTest::keyClick(m_window.get(), Qt::Key_O, Qt::ControlModifier);
        QVERIFY(driver.allAnswered());
        // The options were set ahead of the send, so the menu command below goes straight to the
        // note with no message first.
        QCOMPARE(game().MailOptions.SendMethod, MailMethod::Clipboard);

        driver.expect("frmNote", noteAnswer(QString()));
        sendFromMenu();
        QVERIFY(driver.allAnswered());
        QCOMPARE(driver.unexpected(), QStringList());
        // An empty note still gives its line break, and nothing else, as neither the move list nor
        // the picture was ticked. The clipboard gets no quotes round the text, unlike the file.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("\r\n"));
    }

    void cancelMailDoesNothing_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel Mail") << "button";
        QTest::newRow("the note window's close box") << "closebox";
        // Typed in lower case as an ordinary note and confirmed with OK, this text still counts as
        // a cancel.
        QTest::newRow("the marker typed as the note") << "marker";
    }
    void cancelMailDoesNothing() {
        QFETCH(QString, how);
        // Both a file to write and a program to start are set up, so that a cancel can be seen to
        // stop each of them.
        game().MailOptions.SendMethod = MailMethod::File;
        game().MailOptions.OutputFile = inWork(QStringLiteral("mail.txt")).toStdString();
        game().MailOptions.LaunchApp = true;
        game().MailOptions.AppPath = "/usr/bin/touch not-launched";
        game().MailOptionsSet = true;
        // Without this the send would ask about the file and the program before the note window
        // opened, and those questions would count as unexpected.
        TrustList trust(m_app->settings());
        trust.trust(TrustKind::OutputFile, game().MailOptions.OutputFile);
        trust.trust(TrustKind::Program, game().MailOptions.AppPath);

        ModalDriver driver;
        if (how == "marker") {
            driver.expect("frmNote", noteAnswer(QStringLiteral("cancel mail")));
        } else {
            driver.expect("frmNote", [how](QWidget* w) {
                if (how == "button") {
                    QTest::mouseClick(child<QPushButton>(w, "cmdCancel"), Qt::LeftButton);
                } else {
                    w->close();
                }
            });
        }
        sendFromMenu();
        QVERIFY(driver.allAnswered());
        // A program started by mistake would need a moment to make its file, so its absence means
        // something only after a wait.
        QTest::qWait(200);
        QCOMPARE(driver.unexpected(), QStringList());
        // The note window alone: a cancel brings up no message of success or failure.
        QCOMPARE(driver.seen().size(), std::size_t(1));
        QVERIFY(!QFile::exists(inWork(QStringLiteral("mail.txt"))));
        QVERIFY(!QFile::exists(inWork(QStringLiteral("not-launched"))));
        // A cancelled note is not remembered, so the stored note stays unset, not empty.
        QVERIFY(!m_app->MailNote);
    }

    // With a fresh profile Mail Send first asks for the mail options; Cancel (or Escape) there
    // ends the send: no note window, nothing sent, the game still without options.
    void cancelInMailOptionsEndsTheSend_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << "button";
        QTest::newRow("Escape") << "escape";
    }
    void cancelInMailOptionsEndsTheSend() {
        QFETCH(QString, how);
        // Serves as the detector: the handler below picks the clipboard outlet before cancelling,
        // so a send that went on regardless would replace this text.
        QGuiApplication::clipboard()->setText(QStringLiteral("old text"));
        playE4E5();
        ModalDriver driver;
        driver.expect("QMessageBox", [](QWidget* w) { press(w, QMessageBox::Ok); });
        driver.expect("frmOptions", [how](QWidget* w) {
            // Chosen as the player would, then let go of.
            tickIn(w, "optMail1");
            if (how == "button") {
                QTest::mouseClick(child<QPushButton>(w, "cmdCancel"), Qt::LeftButton);
            } else {
                QTest::keyClick(w, Qt::Key_Escape);
            }
        });
        sendFromMenu();
        QVERIFY(driver.allAnswered());
        QTest::qWait(200);
        QCOMPARE(driver.unexpected(), QStringList());
        // Just the message and the options window. A third would be the note window, which must
        // not open after a cancel.
        QCOMPARE(driver.seen().size(), std::size_t(2));
        QCOMPARE(driver.seen()[0].text,
                 QStringLiteral("Set your mail options before sending mail."));
        QVERIFY(!game().MailOptionsSet);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("old text"));
        QVERIFY(!m_app->MailNote);
    }

    // A game file from someone else names a file to write and a program to start: both are
    // shown and asked about, a Yes is remembered, a No is not.
    void receivedGameAsksFirst() {
        // Opened from the work folder: Open makes the game's folder the current one, and the
        // game names its files relative to it.
        const QString copy = inWork(QStringLiteral("received.vrn"));
        // QFile::copy does not overwrite, so a copy left by an earlier run has to go first or the
        // copy fails.
        QFile::remove(copy);
        QVERIFY(
            QFile::copy(QStringLiteral(VARNEL_TEST_DATA_DIR "/mailwin-received-game.vrn"), copy));
        m_window->fileCommands().openPath(copy.toStdString());
        QVERIFY(game().MailOptionsSet);
        QCOMPARE(game().MailOptions.OutputFile, std::string("received-mail.txt"));

        // Asked before the note window; the program refused, nothing is sent at all.
        ModalDriver driver;
        // Yes to the file, No to the program, then OK on the notice that nothing was sent. The
        // questions come in this order, and the answers must match it.
        driver.expect("QMessageBox", [](QWidget* w) { press(w, QMessageBox::Yes); });
        driver.expect("QMessageBox", [](QWidget* w) { press(w, QMessageBox::No); });
        driver.expect("QMessageBox", [](QWidget* w) { press(w, QMessageBox::Ok); });
        sendFromMenu();
        QVERIFY(driver.allAnswered());
        QCOMPARE(driver.unexpected(), QStringList());
        QCOMPARE(driver.seen().at(0).text,
                 QString::fromStdString(outputFileQuestion("received-mail.txt")));
        QCOMPARE(driver.seen().at(1).text,
                 QString::fromStdString(programQuestion("/usr/bin/touch launched-by-game")));
        QCOMPARE(driver.seen().at(2).text, QString::fromLatin1(MailNotSentText));
        // The file had been confirmed, yet it must not be written either: one refusal stops the
        // whole mail.
        QVERIFY(!QFile::exists(inWork(QStringLiteral("received-mail.txt"))));
        QTest::qWait(200);
        QVERIFY(!QFile::exists(inWork(QStringLiteral("launched-by-game"))));

        // The file was confirmed; the refused program is asked about again.
        driver.expect("QMessageBox", [](QWidget* w) { press(w, QMessageBox::Yes); });
        driver.expect("frmNote", noteAnswer(QStringLiteral("Again")));
        sendFromMenu();
        QVERIFY(driver.allAnswered());
        QCOMPARE(driver.unexpected(), QStringList());
        // seen() goes on counting over all sends of this driver: the first left entries 0 to 2, so
        // this question is entry 3.
        QCOMPARE(driver.seen().at(3).text,
                 QString::fromStdString(programQuestion("/usr/bin/touch launched-by-game")));
        QVERIFY(fileBytes(inWork(QStringLiteral("received-mail.txt"))).startsWith("\"Again\r\n"));
        // The mail file is there as soon as the command returns, but the program works on its own
        // and has to be waited for.
        QTRY_VERIFY(QFile::exists(inWork(QStringLiteral("launched-by-game"))));

        // Both confirmed now: nothing is asked.
        const std::size_t before = driver.seen().size();
        driver.expect("frmNote", noteAnswer(QStringLiteral("Third")));
        sendFromMenu();
        QVERIFY(driver.allAnswered());
        QCOMPARE(driver.seen().size(), before + 1);
        QVERIFY(fileBytes(inWork(QStringLiteral("received-mail.txt"))).startsWith("\"Third\r\n"));
    }

    // Mail Setup, Mail Options and Mail Send, all through their windows, to a server address
    // where nothing listens: the password prompt, the progress window, the error, and the
    // program started afterwards all the same.
    void smtpErrorThenLaunch() {
        // Kept until the test ends, past the send to its port. The number is also needed for the
        // expected error text.
        const varnel::testing::ClosedPort closed;
        const auto port = static_cast<quint16>(closed.port());
        ModalDriver driver;
        driver.expect("frmMailSetup", [port](QWidget* w) {
            typeIn(w, "txtUserAddress", QStringLiteral("bo@example.com"));
            typeIn(w, "txtServer", QStringLiteral("127.0.0.1"));
            typeIn(w, "txtDomain", QStringLiteral("example.com"));
            typeIn(w, "txtPort", QString::number(port));
            tickIn(w, "optSecurity2");
            typeIn(w, "txtLogin", QStringLiteral("bo"));
            // OK opens the warning box on top of this window. Clicked directly, it would not
            // return until that box was answered, so the click is put off until this handler has
            // finished.
            clickLater(child<QPushButton>(w, "cmdOK"));
        });
        // A login without encryption is warned about on OK.
        driver.expect("QMessageBox", [](QWidget* w) { press(w, QMessageBox::Ok); });
        m_window->findChild<QAction*>(QStringLiteral("menu_fm"))->trigger();
        QVERIFY(driver.allAnswered());
        // The last window seen is the warning, as it opened after the setup window.
        QVERIFY(driver.seen().back().text.contains(QStringLiteral("unencrypted")));
        QCOMPARE(m_app->MailAccount.Server, std::string("127.0.0.1"));

        // No send method is ticked, so this also shows that a game sends by SMTP unless told
        // otherwise.
        driver.expect("frmOptions", [](QWidget* w) {
            typeIn(w, "txtInternet", QStringLiteral("al@example.org"));
            tickIn(w, "chkLaunch");
            typeIn(w, "txtApp", QStringLiteral("/usr/bin/touch launched-after-error"));
            QTest::mouseClick(child<QPushButton>(w, "CmdOK"), Qt::LeftButton);
        });
        QTest::mouseClick(child<QToolButton>(m_window.get(), "cmdOptions"), Qt::LeftButton);
        QVERIFY(driver.allAnswered());

        // Allowed and not expected: the window needs no answer here, and it must not count as
        // unexpected while the refused call runs its course.
        driver.allow(QStringLiteral("frmMailProgress"));
        driver.expect("frmNote", noteAnswer(QStringLiteral("Over the wire")));
        // And asked about before the first such send.
        driver.expect("QMessageBox", [](QWidget* w) { press(w, QMessageBox::Yes); });
        // Comes after the question about the unencrypted login: the password is asked for only
        // once the user has agreed to send it that way.
        driver.expect("frmPassword", [](QWidget* w) {
            QTest::keyClicks(w->findChild<QLineEdit*>(), "pa55");
            QTest::keyClick(w->findChild<QLineEdit*>(), Qt::Key_Return);
        });
        driver.expect("QMessageBox", [](QWidget* w) { press(w, QMessageBox::Ok); });
        sendFromMenu();
        QVERIFY(driver.allAnswered());
        QCOMPARE(driver.unexpected(), QStringList());
        QCOMPARE(driver.seen().back().text,
                 QStringLiteral("61 - The requested connection has been refused by the remote "
                                "host. Server: 127.0.0.1, port %1 (sending by SMTP).")
                     .arg(port));
        QCOMPARE(driver.seen().back().icon, QMessageBox::Warning);
        // The program starts although the send failed. No question came first, since the player
        // typed its command into the options.
        QTRY_VERIFY(QFile::exists(inWork(QStringLiteral("launched-after-error"))));
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // A login with the security None is asked about before the first such send of the run, No
    // the default; No sends nothing and asks for no password, Yes is not asked again.
    void loginInClearIsAskedOncePerRun() {
        const varnel::testing::ClosedPort closed;
        const auto port = static_cast<quint16>(closed.port());
        // The account and options are set directly, not through their windows, so the only windows
        // left are those of the send itself.
        m_app->MailAccount.UserAddress = "bo@example.com";
        m_app->MailAccount.Server = "127.0.0.1";
        m_app->MailAccount.Port = PortNumber(std::to_string(port));
        m_app->MailAccount.Security = MailSecurity::None;
        m_app->MailAccount.Login = "bo";
        // With the password already in the store no prompt is due, so any that opened would show
        // up as unexpected.
        m_passwords->remember(m_app->MailAccount, QStringLiteral("pa55"));
        game().MailOptions.SendMethod = MailMethod::Smtp;
        game().MailOptions.Recipient = "al@example.org";
        game().MailOptionsSet = true;

        ModalDriver driver;
        // Starts as no button at all, so the comparison with No below cannot pass unless the
        // handler ran.
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        driver.expect("frmNote", noteAnswer(QStringLiteral("One")));
        driver.expect("QMessageBox", [&](QWidget* w) {
            auto* box = static_cast<QMessageBox*>(w);
            defaultButton = box->standardButton(box->defaultButton());
            press(w, QMessageBox::No);
        });
        driver.expect("QMessageBox", [](QWidget* w) { press(w, QMessageBox::Ok); });
        sendFromMenu();
        QVERIFY(driver.allAnswered());
        QCOMPARE(driver.unexpected(), QStringList());
        QCOMPARE(defaultButton, QMessageBox::No);
        // A copy, so the checks on the first send do not depend on what later sends add to the
        // driver's list.
        const std::vector<ModalSeen> first = driver.seen();
        QCOMPARE(first.size(), std::size_t(3));
        QCOMPARE(first[1].text,
                 QStringLiteral("The mail setup logs in as \"bo\" with the security None: its "
                                "password would cross the network unencrypted, where anyone on "
                                "the way can read it. Choose STARTTLS or SSL/TLS if the server "
                                "offers them. Send the mail this way all the same?"));
        QCOMPARE(first[2].text,
                 QStringLiteral("The mail was not sent, since the password of its login would "
                                "have crossed the network unencrypted."));
        QCOMPARE(first[2].icon, QMessageBox::Information);

        // Allowed only from the second send on. In the first, a progress window would have been
        // unexpected, which is how the test shows that No stops the mail before any sending
        // starts.
        driver.allow(QStringLiteral("frmMailProgress"));
        driver.expect("frmNote", noteAnswer(QStringLiteral("Two")));
        // The question is back because the earlier No was not remembered; only a Yes is.
        driver.expect("QMessageBox", [](QWidget* w) { press(w, QMessageBox::Yes); });
        driver.expect("QMessageBox", [](QWidget* w) { press(w, QMessageBox::Ok); });
        sendFromMenu();
        QVERIFY(driver.allAnswered());
        QCOMPARE(driver.seen().back().text,
                 QStringLiteral("61 - The requested connection has been refused by the remote "
                                "host. Server: 127.0.0.1, port %1 (sending by SMTP).")
                     .arg(port));

        // The Yes holds for the rest of the run: straight to the send.
        driver.expect("frmNote", noteAnswer(QStringLiteral("Three")));
        // Only one box is due now, the error. If the question came up again, it would take this
        // answer and the real error would be left without one.
        driver.expect("QMessageBox", [](QWidget* w) { press(w, QMessageBox::Ok); });
        sendFromMenu();
        QVERIFY(driver.allAnswered());
        QCOMPARE(driver.unexpected(), QStringList());
        QCOMPARE(driver.seen().back().text,
                 QStringLiteral("61 - The requested connection has been refused by the remote "
                                "host. Server: 127.0.0.1, port %1 (sending by SMTP).")
                     .arg(port));
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // Cancel in the progress window ends a send that hangs on a silent server, long before its
    // time limit, and the window thread answers all the while.
    void cancelStalledSend() {
        // Declared first, so it outlives the send and its port stays open until the test is over.
        StalledServer server;
        m_app->MailAccount.UserAddress = "bo@example.com";
        m_app->MailAccount.Server = "127.0.0.1";
        m_app->MailAccount.Port = PortNumber(std::to_string(server.port()));
        m_app->MailAccount.Security = MailSecurity::None;
        // Limits of five and ten minutes, far longer than the test runs, so only the Cancel can
        // end the send. No login is set, so neither the unencrypted question nor a password prompt
        // is due.
        m_app->MailAccount.ConnectTimeout = SecondsNumber("300");
        m_app->MailAccount.SendTimeout = SecondsNumber("600");
        game().MailOptions.SendMethod = MailMethod::Smtp;
        game().MailOptions.Recipient = "al@example.org";
        game().MailOptionsSet = true;

        ModalDriver driver;
        QString stepBeforeCancel;
        QString stepAfterCancel;
        driver.expect("frmNote", noteAnswer(QStringLiteral("Hello")));
        // Runs while the send is still waiting for the server. That this handler can wait, read
        // the label and click shows that the window thread is not held up by the network.
        driver.expect("frmMailProgress", [&](QWidget* w) {
            auto* step = child<QLabel>(w, "lblStep");
            // Connected and waiting for the greeting that never comes.
            QTRY_COMPARE(step->text(), QStringLiteral("Connecting to the mail server..."));
            // Gives the send time to move on or fail if it were going to; the step must still be
            // the same afterwards.
            QTest::qWait(300);
            stepBeforeCancel = step->text();
            QTest::mouseClick(child<QPushButton>(w, "cmdCancel"), Qt::LeftButton);
            // Read straight after the click with no wait, so the new text must be set by the click
            // itself and not when the send has finally stopped.
            stepAfterCancel = step->text();
        });
        // The notice comes after the progress window, once the send has really ended.
        driver.expect("QMessageBox", [](QWidget* w) { press(w, QMessageBox::Ok); });
        sendFromMenu();
        QVERIFY(driver.allAnswered());
        QCOMPARE(driver.unexpected(), QStringList());
        QCOMPARE(stepBeforeCancel, QStringLiteral("Connecting to the mail server..."));
        QCOMPARE(stepAfterCancel, QStringLiteral("Cancelling..."));
        QCOMPARE(driver.seen().back().text,
                 QStringLiteral("Sending was cancelled. The mail was not sent."));
        QCOMPARE(driver.seen().back().title, QStringLiteral("Varnel"));
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }
};

// Locals go away in reverse order, so the Environment outlives both the application and the tests
// that reach it through the global pointer. The exit code is qExec's result, which is 0 only if no
// test failed.
int main(int argc, char** argv) {
    Environment env;
    environment = &env;
    QApplication app(argc, argv);
    MailSendTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mailsend.moc"
