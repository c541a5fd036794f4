// The program's state: the support contacts of the error message come from the settings, with
// the project's own where the settings name none; the mail account is read at start-up; and the
// game lives as long as the window that shows it.
#include <QTest>

#include <optional>

#include "boardtestsupport.h"
#include "app/mailsetup.h"
#include "app/supportcontacts.h"
#include "app/settingsfile.h"
#include "record/game.h"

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

    void theGameLivesWithItsWindow() {
        Application app;
        QVERIFY(!app.hasGame());
        {
            Board window(app);
            QVERIFY(app.hasGame());
            QCOMPARE(&app.game(), &window.game());
        }
        QVERIFY(!app.hasGame());
        Board again(app);
        QVERIFY(app.hasGame());
    }
};

QTEST_MAIN(ApplicationTest)
#include "tst_application.moc"
