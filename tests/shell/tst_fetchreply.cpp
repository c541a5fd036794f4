// Fetch Reply through the real program's windows, against a raw IMAP server on 127.0.0.1 that
// serves the opponent's reply: the menu item, its shortcut and the toolbar button, the progress
// window with its steps and Cancel, the messages of Open Mail, and the check for replies that
// asks once and marks the caption.

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "app/gamemoves.h"
#include "app/handledmails.h"
#include "closedport.h"
#include "core/moveinput.h"
#include "hostileimaptestserver.h"
#include "mail/gameblock.h"
#include "mail/imapclient.h"
#include "shell/application.h"
#include "shell/mailcommands.h"
#include "shell/mainwindow.h"
#include "shell/movelistwidget.h"
#include "shell/passwordstore.h"
#include "shell/replywatch.h"
#include "shell/titleedit.h"
#include "tst_mailsupport.h"

using namespace varnel;
using namespace varnel::mailtest;

namespace {

Environment* environment = nullptr;

void press(QWidget* w, QMessageBox::StandardButton which) {
    auto* box = qobject_cast<QMessageBox*>(w);
    if (box == nullptr || box->button(which) == nullptr) {
        qFatal("not a message box with that button");
    }
    QTest::mouseClick(box->button(which), Qt::LeftButton);
}

ModalDriver::Action pressing(QMessageBox::StandardButton which) {
    return [which](QWidget* w) { press(w, which); };
}

// The last message box the driver met (the progress windows come and go between them).
ModalSeen lastBox(const ModalDriver& driver) {
    for (auto it = driver.seen().rbegin(); it != driver.seen().rend(); ++it) {
        if (it->name == QLatin1String("QMessageBox")) {
            return *it;
        }
    }
    return {};
}

// Bob's reply to Anna's e2-e4, as a whole mail with its game block.
std::string bobsReply() {
    GameBlockContent block;
    block.title = "Club game";
    block.answerTo = "bob@example.net";
    block.moves = {{52, 36, 0}, {12, 28, 0}};  // e2-e4 e7-e5
    return "From: Bob <bob@example.net>\r\nTo: anna@example.org\r\nSubject: Re: Club game\r\n"
           "Date: Mon, 1 Jan 2024 10:00:00 +0000\r\n\r\nYour move.\r\n\r\n" +
           gameBlockText(block);
}

// An inbox that holds the reply as UID 5; `fetch` replaces the answer to the mail's fetch.
std::map<std::string, std::string> inboxWithTheReply(const std::string& fetch = std::string()) {
    const std::string mail = bobsReply();
    return {{"search", "* SEARCH 5\r\n{tag} OK Search done\r\n"},
            {"items", "* 1 FETCH (UID 5 FLAGS () RFC822.SIZE " + std::to_string(mail.size()) +
                          ")\r\n{tag} OK Fetch done\r\n"},
            {"fetch", !fetch.empty() ? fetch
                                     : "* 1 FETCH (UID 5 BODY[] {" + std::to_string(mail.size()) +
                                           "}\r\n" + mail + ")\r\n{tag} OK Fetch done\r\n"}};
}

// Whether a library whose file name holds `name` is mapped into this process.
bool mapped(const char* name) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) {
        qFatal("cannot read /proc/self/maps");
    }
    return maps.readAll().contains(name);
}

}  // namespace

class FetchReplyTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<Application> m_app;
    std::unique_ptr<PasswordStore> m_passwords;
    std::unique_ptr<MainWindow> m_window;

    Game& game() { return m_app->game(); }

    // Anna's game against Bob, her e2-e4 played, and an account that reads the server's inbox
    // without encryption and without a login.
    void anna(const testing::HostileImapServer& server) {
        m_app->MailAccount.UserAddress = "anna@example.org";
        m_app->MailAccount.Server = "127.0.0.1";
        m_app->MailAccount.ImapPort = PortNumber(std::to_string(server.port()));
        m_app->MailAccount.ImapSecurity = MailSecurity::None;
        m_app->MailAccount.ConnectTimeout = SecondsNumber("10");
        m_app->MailAccount.SendTimeout = SecondsNumber("20");
        QTest::keyClicks(m_window->titleBox(), "Club game");
        game().MailOptions.Recipient = "bob@example.net";
        game().MailOptionsSet = true;
        glbMouseDown(game().board, 52);
        glbDragDrop(game().board, 36);
        QCOMPARE(listLines(), QStringList{QStringLiteral(" 1. e2-e4, \t")});
    }

    QStringList listLines() const {
        QStringList lines;
        for (int i = 0; i < m_window->moveList()->count(); ++i) {
            lines.append(m_window->moveList()->lineText(i));
        }
        return lines;
    }

    std::string folder() const { return environment->root().toStdString(); }

  private Q_SLOTS:
    void init() {
        const QString ini = environment->configFolder() + QStringLiteral("/varnel/varnel.ini");
        QFile::remove(ini);
        m_app = std::make_unique<Application>(ini.toStdString());
        m_passwords = std::make_unique<PasswordStore>(std::chrono::milliseconds(5000));
        m_window = std::make_unique<MainWindow>(*m_app);
        WindowCommands commands = m_window->windowCommands();
        addMailCommands(commands, *m_app, *m_window, *m_passwords);
        m_window->setWindowCommands(commands);
        m_window->open();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup() {
        m_window.reset();
        m_passwords.reset();
        m_app.reset();
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // First of all, before anything reads an inbox in this process: the window, Mail Setup's
    // account and a check set to run leave libcurl and the IMAP module unloaded until the check
    // first runs.
    void nothingOfImapIsLoadedBeforeTheFirstCheck() {
        if (mapped("libvarnel-imap.so")) {
            QSKIP("an earlier test of this run read an inbox");
        }
        testing::HostileImapServer server(inboxWithTheReply(), folder());
        anna(server);
        m_app->MailAccount.CheckMinutes = MinutesNumber("5");
        ReplyWatch watch(*m_app, *m_window, *m_passwords, {});
        QCOMPARE(watch.intervalMinutes(), 5);
        QTest::qWait(200);
        QVERIFY(!mapped("libvarnel-imap.so"));
        QVERIFY(!mapped("libcurl"));
        QSignalSpy checked(&watch, &ReplyWatch::checked);
        ModalDriver driver;
        driver.expect(QStringLiteral("QMessageBox"), pressing(QMessageBox::No));
        QVERIFY(watch.checkNow());
        QVERIFY(checked.wait(10000));
        QVERIFY(driver.allAnswered());
        QVERIFY(mapped("libvarnel-imap.so"));
        QVERIFY(mapped("libcurl"));
    }

    void theReplyIsPlayedFromTheMenuTheShortcutAndTheButton_data() {
        QTest::addColumn<QString>("via");
        QTest::newRow("menu") << "menu_ff";
        QTest::newRow("shortcut") << "Ctrl+R";
        QTest::newRow("toolbar") << "cmdFetch";
    }
    void theReplyIsPlayedFromTheMenuTheShortcutAndTheButton() {
        QFETCH(QString, via);
        testing::HostileImapServer server(inboxWithTheReply(), folder());
        anna(server);
        ModalDriver driver;
        driver.allow(QStringLiteral("frmMailProgress"));
        driver.expect(QStringLiteral("QMessageBox"), pressing(QMessageBox::Ok));
        if (via == QLatin1String("menu_ff")) {
            m_window->findChild<QAction*>(via)->trigger();
        } else if (via == QLatin1String("Ctrl+R")) {
            m_window->activateWindow();
            QTest::keyClick(m_window.get(), Qt::Key_R, Qt::ControlModifier);
        } else {
            QTest::mouseClick(m_window->findChild<QToolButton*>(via), Qt::LeftButton);
        }
        QTRY_VERIFY(driver.allAnswered());
        QCOMPARE(driver.unexpected(), QStringList());
        QCOMPARE(lastBox(driver).text, QStringLiteral("Added from the mail: e7-e5."));
        QCOMPARE(lastBox(driver).title, QStringLiteral("Varnel"));
        QCOMPARE(listLines(), QStringList{QStringLiteral(" 1. e2-e4, \te7-e5")});
        QVERIFY(game().board.dirty());
        // Flagged read in the inbox, and remembered as handled once the game is saved.
        const std::string key = inboxKey("", "127.0.0.1", server.port());
        QCOMPARE(loadHandledMails(m_app->settings(), key).uidValidity, 0u);
        game().GamePath = folder() + "/club.vrn";
        m_window->fileCommands().Save();
        QVERIFY(!game().board.dirty());
        const HandledMails handled = loadHandledMails(m_app->settings(), key);
        QCOMPARE(handled.uidValidity, 77u);
        QCOMPARE(handled.uids, std::vector<std::uint32_t>{5});
        bool marked = false;
        for (const std::string& line : server.commandLines()) {
            marked = marked || line.find("UID STORE 5 +FLAGS.SILENT (\\Seen)") != std::string::npos;
        }
        QVERIFY(marked);
    }

    // Until its game is saved, a reply applied counts as handled for this game alone: a take
    // back does not bring it in again, but a game left unsaved for another one leaves it to be
    // fetched again, and nothing of it reaches the settings file.
    void aReplyWhoseGameWasNotSavedIsFetchedAgain() {
        testing::HostileImapServer server(inboxWithTheReply(), folder());
        anna(server);
        const QString added = QStringLiteral("Added from the mail: e7-e5.");
        {
            ModalDriver driver;
            driver.allow(QStringLiteral("frmMailProgress"));
            driver.expect(QStringLiteral("QMessageBox"), pressing(QMessageBox::Ok));
            m_window->fetchReply();
            QVERIFY(driver.allAnswered());
            QCOMPARE(lastBox(driver).text, added);
        }
        m_window->takeBack();
        QCOMPARE(listLines(), QStringList{QStringLiteral(" 1. e2-e4, \t")});
        {
            ModalDriver driver;
            driver.allow(QStringLiteral("frmMailProgress"));
            driver.expect(QStringLiteral("QMessageBox"), pressing(QMessageBox::Ok));
            m_window->fetchReply();
            QVERIFY(driver.allAnswered());
            QCOMPARE(lastBox(driver).text, QStringLiteral("No reply yet."));
        }
        {
            // New, and No to saving the game first.
            ModalDriver driver;
            driver.expect(QStringLiteral("QMessageBox"), pressing(QMessageBox::No));
            m_window->fileCommands().New();
            QVERIFY(driver.allAnswered());
        }
        anna(server);
        {
            ModalDriver driver;
            driver.allow(QStringLiteral("frmMailProgress"));
            driver.expect(QStringLiteral("QMessageBox"), pressing(QMessageBox::Ok));
            m_window->fetchReply();
            QVERIFY(driver.allAnswered());
            QCOMPARE(lastBox(driver).text, added);
        }
        QCOMPARE(listLines(), QStringList{QStringLiteral(" 1. e2-e4, \te7-e5")});
        QCOMPARE(loadHandledMails(m_app->settings(), inboxKey("", "127.0.0.1", server.port()))
                     .uidValidity,
                 0u);
    }

    void noReplyYet() {
        testing::HostileImapServer server({}, folder());
        anna(server);
        ModalDriver driver;
        driver.allow(QStringLiteral("frmMailProgress"));
        driver.expect(QStringLiteral("QMessageBox"), pressing(QMessageBox::Ok));
        m_window->fetchReply();
        QVERIFY(driver.allAnswered());
        QCOMPARE(lastBox(driver).text, QStringLiteral("No reply yet."));
        QCOMPARE(lastBox(driver).icon, QMessageBox::Information);
        QCOMPARE(listLines(), QStringList{QStringLiteral(" 1. e2-e4, \t")});
    }

    // A failure of the inbox says which server, which port and that it was the inbox (IMAP), not
    // the sending, that failed; the table's own text stays.
    void aFailureNamesTheInboxsServer_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("tableText");
        QTest::newRow("a server name that does not resolve")
            << QStringLiteral("imap.example.invalid") << QStringLiteral("1001 - Host not found.");
        QTest::newRow("a port where nothing listens")
            << QStringLiteral("127.0.0.1")
            << QStringLiteral("61 - The requested connection has been refused by the remote host.");
    }

    void aFailureNamesTheInboxsServer() {
        QFETCH(QString, server);
        QFETCH(QString, tableText);
        testing::HostileImapServer listening({}, folder());
        anna(listening);
        const testing::ClosedPort closed;
        const int port = closed.port();
        m_app->MailAccount.ImapServer = server.toStdString();
        m_app->MailAccount.ImapPort = PortNumber(closed.portText());
        ModalDriver driver;
        driver.allow(QStringLiteral("frmMailProgress"));
        driver.expect(QStringLiteral("QMessageBox"), pressing(QMessageBox::Ok));
        m_window->fetchReply();
        QVERIFY(driver.allAnswered());
        QCOMPARE(lastBox(driver).text,
                 tableText + QStringLiteral(" Server: %1, port %2 (reading the inbox by IMAP).")
                                 .arg(server)
                                 .arg(port));
        QCOMPARE(lastBox(driver).icon, QMessageBox::Warning);
        QCOMPARE(listLines(), QStringList{QStringLiteral(" 1. e2-e4, \t")});
    }

    // Cancel ends a fetch that hangs in the middle of the mail, long before its time limit,
    // and the window thread answers all the while.
    void cancelAStalledFetch() {
        testing::HostileImapServer server(
            inboxWithTheReply("* 1 FETCH (UID 5 BODY[] {900}\r\nFrom: bob@example.net\r\n@silent"),
            folder());
        anna(server);
        m_app->MailAccount.ConnectTimeout = SecondsNumber("300");
        m_app->MailAccount.SendTimeout = SecondsNumber("600");
        ModalDriver driver;
        QString stepBeforeCancel;
        QString stepAfterCancel;
        QString title;
        driver.expect(QStringLiteral("frmMailProgress"), [&](QWidget* w) {
            title = w->windowTitle();
            auto* step = child<QLabel>(w, "lblStep");
            QTRY_COMPARE(step->text(), QStringLiteral("Fetching the mail..."));
            QTest::qWait(300);
            stepBeforeCancel = step->text();
            QTest::mouseClick(child<QPushButton>(w, "cmdCancel"), Qt::LeftButton);
            stepAfterCancel = step->text();
        });
        driver.expect(QStringLiteral("QMessageBox"), pressing(QMessageBox::Ok));
        const auto started = std::chrono::steady_clock::now();
        m_window->fetchReply();
        QVERIFY(std::chrono::steady_clock::now() - started < std::chrono::seconds(10));
        QVERIFY(driver.allAnswered());
        QCOMPARE(driver.unexpected(), QStringList());
        QCOMPARE(title, QStringLiteral("Fetching Reply"));
        QCOMPARE(stepBeforeCancel, QStringLiteral("Fetching the mail..."));
        QCOMPARE(stepAfterCancel, QStringLiteral("Cancelling..."));
        QCOMPARE(driver.seen().back().text,
                 QStringLiteral("Fetching was cancelled. Nothing was changed."));
        QCOMPARE(listLines(), QStringList{QStringLiteral(" 1. e2-e4, \t")});
    }

    // A login without encryption is asked about once a run, then the password is prompted for
    // and kept for the run.
    void aLoginWithoutEncryptionIsAskedAboutOnce() {
        testing::HostileImapServer server({}, folder());
        anna(server);
        m_app->MailAccount.Login = "anna";
        // One driver at a time: one whose windows are all answered closes every later one.
        {
            ModalDriver driver;
            driver.allow(QStringLiteral("frmMailProgress"));
            // The toolkit's own question: known to the driver by its class.
            driver.expect(QStringLiteral("QMessageBox"), pressing(QMessageBox::Yes));
            driver.expect(QStringLiteral("frmPassword"), [](QWidget* w) {
                auto* edit = w->findChild<QLineEdit*>();
                edit->setText(QStringLiteral("secret"));
                QTest::keyClick(edit, Qt::Key_Return);
            });
            driver.expect(QStringLiteral("QMessageBox"), pressing(QMessageBox::Ok));
            m_window->fetchReply();
            QVERIFY(driver.allAnswered());
            QCOMPARE(driver.unexpected(), QStringList());
            QVERIFY(driver.seen()[0].text.endsWith(
                QStringLiteral("Fetch the reply this way all the same?")));
            QCOMPARE(lastBox(driver).text, QStringLiteral("No reply yet."));
        }
        {
            ModalDriver again;
            again.allow(QStringLiteral("frmMailProgress"));
            again.expect(QStringLiteral("QMessageBox"), pressing(QMessageBox::Ok));
            m_window->fetchReply();
            QVERIFY(again.allAnswered());
            QCOMPARE(again.unexpected(), QStringList());
        }
        bool loggedIn = false;
        for (const std::string& line : server.commandLines()) {
            loggedIn = loggedIn || line.find("LOGIN anna secret") != std::string::npos;
        }
        QVERIFY(loggedIn);
    }

    // The check for replies tells a reply once and marks the caption; it plays nothing itself.
    void theCheckTellsAReplyOnce() {
        testing::HostileImapServer server(inboxWithTheReply(), folder());
        anna(server);
        m_app->MailAccount.CheckMinutes = MinutesNumber("5");
        bool fetchAsked = false;
        ReplyWatch watch(*m_app, *m_window, *m_passwords, [&fetchAsked] { fetchAsked = true; });
        QCOMPARE(watch.intervalMinutes(), 5);
        // A new game, changed by its first move.
        const QString caption = QStringLiteral("*Varnel");
        QSignalSpy checked(&watch, &ReplyWatch::checked);

        // One driver at a time: one whose windows are all answered closes every later one.
        {
            ModalDriver driver;
            driver.expect(QStringLiteral("QMessageBox"), pressing(QMessageBox::No));
            QVERIFY(watch.checkNow());
            QVERIFY(watch.checking());
            QVERIFY(checked.wait(10000));
            QVERIFY(driver.allAnswered());
            QCOMPARE(driver.unexpected(), QStringList());
            QCOMPARE(
                driver.seen().back().text,
                QStringLiteral("A reply to this game has arrived from bob@example.net, with 1 "
                               "new half-move. Play it now? (Fetch Reply plays it later too.)"));
            QCOMPARE(m_window->windowTitle(), caption + QStringLiteral(" - Reply waiting"));
            QVERIFY(!fetchAsked);
            QCOMPARE(listLines(), QStringList{QStringLiteral(" 1. e2-e4, \t")});
        }
        // Found again: the caption stays, the question is not asked again.
        {
            ModalDriver quiet;
            QVERIFY(watch.checkNow());
            QVERIFY(checked.wait(10000));
            QTest::qWait(100);
            QVERIFY(quiet.seen().empty());
            QCOMPARE(m_window->windowTitle(), caption + QStringLiteral(" - Reply waiting"));
        }
        // Fetched by the command: played, and the caption is the game's again.
        ModalDriver fetch;
        fetch.allow(QStringLiteral("frmMailProgress"));
        fetch.expect(QStringLiteral("QMessageBox"), pressing(QMessageBox::Ok));
        m_window->fetchReply();
        QVERIFY(fetch.allAnswered());
        QCOMPARE(listLines(), QStringList{QStringLiteral(" 1. e2-e4, \te7-e5")});
        QCOMPARE(m_window->windowTitle(), caption);
    }

    // Sixty newer mails of the opponent about the game that do not continue it (a chat, or
    // forged From lines) stand before the reply: the check looks further back and finds it.
    void theCheckFindsAReplyBehindManyNewerMails() {
        testing::ImapTestMailbox inbox;
        inbox.mails = {{5, bobsReply(), false}};
        inbox.fillerFirst = 6;
        inbox.fillerCount = 60;
        inbox.fillerBytes =
            "From: Bob <bob@example.net>\r\nTo: anna@example.org\r\nSubject: Re: Club game\r\n"
            "Date: Tue, 2 Jan 2024 10:00:00 +0000\r\n\r\nHow are you?\r\n";
        testing::HostileImapServer server({}, folder(), inbox);
        anna(server);
        m_app->MailAccount.CheckMinutes = MinutesNumber("5");
        ReplyWatch watch(*m_app, *m_window, *m_passwords, {});
        QSignalSpy checked(&watch, &ReplyWatch::checked);
        ModalDriver driver;
        driver.expect(QStringLiteral("QMessageBox"), pressing(QMessageBox::No));
        QVERIFY(watch.checkNow());
        QVERIFY(checked.wait(60000));
        QVERIFY(driver.allAnswered());
        QCOMPARE(driver.unexpected(), QStringList());
        QVERIFY(m_window->replyWaiting());
        QCOMPARE(checked.count(), 1);
    }

    void aYesToTheCheckFetchesTheReply() {
        testing::HostileImapServer server(inboxWithTheReply(), folder());
        anna(server);
        ReplyWatch watch(*m_app, *m_window, *m_passwords, [this] { m_window->fetchReply(); });
        QCOMPARE(watch.intervalMinutes(), 0);
        QSignalSpy checked(&watch, &ReplyWatch::checked);
        ModalDriver driver;
        driver.expect(QStringLiteral("QMessageBox"), pressing(QMessageBox::Yes));
        driver.allow(QStringLiteral("frmMailProgress"));
        driver.expect(QStringLiteral("QMessageBox"), pressing(QMessageBox::Ok));
        QVERIFY(watch.checkNow());
        QVERIFY(checked.wait(20000));
        QVERIFY(driver.allAnswered());
        QCOMPARE(driver.unexpected(), QStringList());
        QCOMPARE(lastBox(driver).text, QStringLiteral("Added from the mail: e7-e5."));
        QCOMPARE(listLines(), QStringList{QStringLiteral(" 1. e2-e4, \te7-e5")});
    }

    // A check nobody started asks for nothing: without a password at hand, or with a login
    // without encryption not yet allowed in this run, it does not start.
    void theCheckAsksForNothing() {
        testing::HostileImapServer server({}, folder());
        anna(server);
        m_app->MailAccount.Login = "anna";
        ReplyWatch watch(*m_app, *m_window, *m_passwords, {});
        ModalDriver driver;
        const MailAccount incoming = incomingAccount(m_app->MailAccount);
        m_passwords->remember(incoming, QStringLiteral("secret"));
        QVERIFY(!watch.checkNow());
        m_passwords->letGoInClear(incoming);
        QSignalSpy checked(&watch, &ReplyWatch::checked);
        QVERIFY(watch.checkNow());
        QVERIFY(checked.wait(10000));
        m_passwords->forget(incoming);
        QVERIFY(!watch.checkNow());
        game().MailOptions.Recipient.clear();
        m_passwords->remember(incoming, QStringLiteral("secret"));
        QVERIFY(!watch.checkNow());
        QVERIFY(driver.seen().empty());
    }
};

int main(int argc, char** argv) {
    Environment env;
    environment = &env;
    QApplication app(argc, argv);
    FetchReplyTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fetchreply.moc"
