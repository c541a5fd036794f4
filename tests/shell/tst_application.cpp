// The program's state: the support contacts of the error message come from the settings, with
// the project's own where the settings name none; the mail account is read at start-up; and the
// game lives with the program's state, shown by whichever main window is open.
#include <QTest>

#include <optional>

#include "app/mailsetup.h"
#include "app/settingsfile.h"
#include "app/supportcontacts.h"
#include "core/moveinput.h"
#include "core/newboard.h"
#include "record/game.h"
#include "windowfixture.h"

using namespace varnel;
using namespace varnel::boardtest;

class ApplicationTest : public QObject {
    Q_OBJECT
    std::optional<Folders> m_folders;

    // A settings file of this test's own, absent until written.
    void clearSettings() { QFile::remove(QString::fromStdString(settingsFilePath())); }

  private Q_SLOTS:
    void initTestCase() {
        m_folders.emplace();
        QVERIFY(QString::fromStdString(settingsFilePath()).startsWith(m_folders->root()));
    }

    void supportContacts_data() {
        QTest::addColumn<QStringList>("settings");  // key=value lines of section "support"
        QTest::addColumn<QStringList>("contacts");  // telephone, postal address, e-mail
        const SupportContacts d = defaultSupportContacts();
        const QString tel = QString::fromStdString(d.telephone);
        const QString address = QString::fromStdString(d.postalAddress);
        const QString email = QString::fromStdString(d.email);
        QTest::newRow("no settings file") << QStringList{} << QStringList{tel, address, email};
        QTest::newRow("all three set")
            << QStringList{"telephone=+44 20 7946 0000", "address=1 Chess Lane, Bristol",
                           "email=help@example.org"}
            << QStringList{"+44 20 7946 0000", "1 Chess Lane, Bristol", "help@example.org"};
        QTest::newRow("only the e-mail address") << QStringList{"email=help@example.org"}
                                                 << QStringList{tel, address, "help@example.org"};
        QTest::newRow("an empty value keeps the project's own")
            << QStringList{"telephone="} << QStringList{tel, address, email};
    }

    void supportContacts() {
        QFETCH(QStringList, settings);
        QFETCH(QStringList, contacts);
        clearSettings();
        {
            SettingsFile file;
            for (const QString& line : settings) {
                const QStringList kv = line.split(QLatin1Char('='));
                file.WriteProfile("support", kv[0].toStdString(), kv[1].toStdString());
            }
        }
        Application app;
        const SupportContacts& c = app.errors().contacts();
        QCOMPARE(QString::fromStdString(c.telephone), contacts[0]);
        QCOMPARE(QString::fromStdString(c.postalAddress), contacts[1]);
        QCOMPARE(QString::fromStdString(c.email), contacts[2]);
        QVERIFY(!c.telephone.empty() && !c.postalAddress.empty() && !c.email.empty());
    }

    void theMailAccountComesFromTheSettings() {
        clearSettings();
        {
            SettingsFile file;
            file.WriteProfile("mail", "txtUserName", "Ann Player");
            file.WriteProfile("mail", "txtUserAddress", "ann@example.org");
            file.WriteProfile("mail", "txtServer", "127.0.0.1");
            file.WriteProfile("mail", "txtDomain", "example.org");
        }
        Application app;
        app.MailAccount = loadMailAccount(app.settings());
        QCOMPARE(app.MailAccount.UserName, std::string("Ann Player"));
        QCOMPARE(app.MailAccount.UserAddress, std::string("ann@example.org"));
        QCOMPARE(app.MailAccount.Server, std::string("127.0.0.1"));
        QCOMPARE(app.MailAccount.Domain, std::string("example.org"));
    }

    void withoutASettingsFileTheAccountIsEmpty() {
        clearSettings();
        Application app;
        app.MailAccount = loadMailAccount(app.settings());
        QVERIFY(app.MailAccount.UserName.empty() && app.MailAccount.UserAddress.empty() &&
                app.MailAccount.Server.empty() && app.MailAccount.Domain.empty());
        // Reading wrote nothing.
        QVERIFY(!QFile::exists(QString::fromStdString(settingsFilePath())));
    }

    void theGameOutlivesItsWindows() {
        Application app;
        ModalAnswerer answerer;
        // There before any window: set up, and e2-e4 played on it.
        new_board(app.game().board);
        glbMouseDown(app.game().board, 52);
        glbDragDrop(app.game().board, 36);
        QCOMPARE(app.game().history.lastIndex(), 1);
        {
            MainWindow window(app);
            QCOMPARE(&window.game(), &app.game());
            // The window shows the game as it found it.
            QCOMPARE(paintedLetter(window.board(), 36), QStringLiteral("P"));
            QCOMPARE(paintedLetter(window.board(), 52), QString());
            glbMouseDown(app.game().board, 12);
            glbDragDrop(app.game().board, 28);
            QCOMPARE(paintedLetter(window.board(), 28), QStringLiteral("p"));
            QCOMPARE(listLines(window), QStringList{QStringLiteral(" 1. e2-e4, \te7-e5")});
        }
        // Gone with its window, nothing of the window is told any more; the game goes on.
        glbMouseDown(app.game().board, 62);
        glbDragDrop(app.game().board, 45);
        app.game().history.drawMoveList();
        QCOMPARE(QString::fromStdString(app.game().board.position()[Cell::square(45)].text()),
                 QStringLiteral("N"));
        QCOMPARE(app.game().history.lastIndex(), 2);

        MainWindow again(app);
        QCOMPARE(&again.game(), &app.game());
        QCOMPARE(paintedLetter(again.board(), 45), QStringLiteral("N"));
        // Its opening starts a new game, after the question the changed game calls for.
        QCOMPARE(answerer.seen, QStringList());
        answerer.answerMessage(QMessageBox::No);
        again.open();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(app.game().history.lastIndex(), 0);
        QCOMPARE(paintedLetter(again.board(), 45), QString());
        QCOMPARE(paintedLetter(again.board(), 62), QStringLiteral("N"));
        QCOMPARE(listLines(again), QStringList());
        QCOMPARE(
            answerer.seen,
            QStringList{QStringLiteral("message question [Varnel]: Do you wish to save first?")});
    }
};

QTEST_MAIN(ApplicationTest)
#include "tst_application.moc"
