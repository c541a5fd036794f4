// The Mail Setup window on real widgets: its controls, what it shows on opening, what OK,
// Cancel and the close box do to the settings file and the account, and where the password goes.

#include <QDirIterator>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QtTest>

#include <memory>
#include <optional>

#include "app/mailsetup.h"
#include "app/settingsfile.h"
#include "mail/imapclient.h"
#include "mail/mailaccount.h"
#include "shell/mailsetupwindow.h"
#include "shell/passwordstore.h"
#include "tst_mailsupport.h"

using namespace varnel;
using namespace varnel::mailtest;

namespace {

// Points at the Environment that main keeps on its stack. main sets it before QTest::qExec runs,
// so every test slot may use it without a null check. A test object that read it in its
// constructor would also find it set, because main assigns it before building the test.
Environment* environment = nullptr;

// VARNEL_TEST_DATA_DIR has to be a string literal from the build, because it is joined to "/" by
// literal concatenation inside QStringLiteral. The result is that folder, a slash and the name, so
// "mailwin-account.ini" is looked for directly under it.
QString fixture(const char* name) {
    return QStringLiteral(VARNEL_TEST_DATA_DIR "/") + QLatin1String(name);
}

// The tests reach the window's line edits by object name, so these names are a contract: renaming
// a field in the window means renaming it here. Most of them also serve as keys in the settings
// file, as okStores shows.
QLineEdit* field(QWidget& window, const char* name) {
    return child<QLineEdit>(&window, name);
}

// What a memory-held account looks like when it differs from the file: the window must not
// show it.
MailAccount accountInMemory() {
    // The values differ from those in the mailwin-account.ini fixture, so a test can tell which
    // source filled a field. Members not set here keep their defaults. cancelChangesNothing calls
    // this again to get the expected values, so it has to return the same account each time.
    MailAccount account;
    account.UserName = "Memory Name";
    account.UserAddress = "memory@example.net";
    account.Server = "memory.example.net";
    account.Domain = "memory.example.net";
    return account;
}

}  // namespace

// Qt Test runs the private slots in order of declaration, each once per row of its matching _data
// slot, with init before each run. Most tests build a window on the shared settings file, account
// and password store, drive it through its child widgets, and then check three places: the bytes
// on disk, m_account and the store. Where a click opens a message box or file chooser, a
// ModalDriver must already be waiting, because the click does not return until that dialog is
// closed.
class MailSetupWindowTest : public QObject {
    Q_OBJECT

  private:
    QString settingsPath() const { return QString::fromStdString(settingsFilePath()); }
    // Puts a copy of a fixture in place of the settings file. Call it before building the window
    // under test, since the fields are compared straight after construction. The copy leaves the
    // fixture itself untouched when a test presses OK.
    void useSettings(const char* fixtureName) {
        QDir().mkpath(QFileInfo(settingsPath()).absolutePath());
        // QFile::copy refuses to overwrite an existing file, so the old one has to go first.
        QFile::remove(settingsPath());
        QVERIFY(QFile::copy(fixture(fixtureName), settingsPath()));
        // A copy takes over the permissions of its source. If the fixtures are checked out
        // read-only, the settings file would be read-only too and OK could not write it.
        QFile(settingsPath()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }

    // The window receives references to these three objects, so a change made by OK can be read
    // here after the window has closed, and a second window in the same test starts from what the
    // first one left.
    std::unique_ptr<SettingsFile> m_settings;
    std::unique_ptr<PasswordStore> m_passwords;
    MailAccount m_account;

  private Q_SLOTS:
    // Runs before each data row as well as before each plain test, so rows cannot see each other's
    // file, account or passwords. The file is removed before the new SettingsFile is made. The new
    // store also matters for the keyring notice: several tests expect it to appear although all
    // run in one process.
    void init() {
        QFile::remove(settingsPath());
        m_settings = std::make_unique<SettingsFile>();
        m_passwords = std::make_unique<PasswordStore>(std::chrono::milliseconds(5000));
        // The account starts with values that are in no file. A window that took its fields from
        // memory would show "Memory Name" and fail load.
        m_account = accountInMemory();
    }

    // The other tests delete and overwrite whatever settingsPath() names, so it has to lie under
    // the Environment's configuration folder and not in the home of whoever runs the tests.
    void settingsLieInTheTestFolder() {
        QVERIFY(settingsPath().startsWith(environment->configFolder()));
    }

    // The & in a caption marks the Alt shortcut letter and is part of text(), so "&OK" and "OK"
    // would not compare equal. The radio buttons are expected without one.
    void controls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Cancel button") << "cmdCancel"
                                       << "&Cancel";
        QTest::newRow("OK button") << "cmdOK"
                                   << "&OK";
        QTest::newRow("certificates Browse button") << "cmdBrowse"
                                                    << "&Browse";
        QTest::newRow("STARTTLS option") << "optSecurity0"
                                         << "STARTTLS";
        QTest::newRow("SSL/TLS option") << "optSecurity1"
                                        << "SSL/TLS";
        QTest::newRow("no security option") << "optSecurity2"
                                            << "None";
    }
    void controls() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        MailSetupWindow window(*m_settings, m_account, *m_passwords);
        // QAbstractButton is the common base of push buttons and radio buttons, so one lookup
        // serves all rows of the table.
        auto* button = window.findChild<QAbstractButton*>(name);
        QVERIFY(button);
        QCOMPARE(button->text(), caption);
    }

    // Checks the order twice: by form row, through the list of labels and names, and by position
    // on screen, through each field's top edge. The window must be shown first, because the layout
    // gives the widgets their final places only then.
    void fieldsTopToBottom() {
        MailSetupWindow window(*m_settings, m_account, *m_passwords);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Asked for without a name, so this takes the first form layout found. That must be the
        // one for outgoing mail: the expected list has its eleven rows and none of the incoming
        // fields.
        auto* form = window.findChild<QFormLayout*>();
        QVERIFY(form);
        QStringList rows;
        // Starting at -1 lets a first field at y = 0 pass the strict comparison below.
        int lastTop = -1;
        for (int r = 0; r < form->rowCount(); ++r) {
            auto* label = qobject_cast<QLabel*>(form->itemAt(r, QFormLayout::LabelRole)->widget());
            QVERIFY(label);
            QLayoutItem* item = form->itemAt(r, QFormLayout::FieldRole);
            // A form row holds either a single widget or a nested layout. For a layout its first
            // widget stands for the row, which is why Security is expected as optSecurity0 and why
            // another widget beside the certificate field would not appear in the list.
            QWidget* widget = item->widget() ? item->widget() : item->layout()->itemAt(0)->widget();
            rows.append(label->text() + QLatin1Char(' ') + widget->objectName());
            // Positions are mapped to the window because fields may have different parents, and
            // their own y() values would then not be comparable. Two fields at the same height
            // fail, since each top must be greater than the last.
            const int top = widget->mapTo(&window, QPoint(0, 0)).y();
            QVERIFY2(top > lastTop, qPrintable(rows.back()));
            lastTop = top;
        }
        const QStringList expected = {
            "User Name: txtUserName",
            "User Address: txtUserAddress",
            "SMTP Server: txtServer",
            "Domain: txtDomain",
            "Port: txtPort",
            "Security: optSecurity0",
            "Login: txtLogin",
            "Password: txtPassword",
            "Trusted Certificates: txtCAFile",
            "Connection Time Limit (seconds): txtConnectTimeout",
            "Send Time Limit (seconds): txtSendTimeout",
        };
        QCOMPARE(rows, expected);
        QCOMPARE(field(window, "txtPassword")->echoMode(), QLineEdit::Password);
    }

    void windowShape() {
        MailSetupWindow window(*m_settings, m_account, *m_passwords);
        QCOMPARE(window.objectName(), QStringLiteral("frmMailSetup"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Mail Setup"));
        QVERIFY(window.isModal());
        QVERIFY(!(window.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Equal minimum and maximum sizes mean that the window cannot be resized.
        QCOMPARE(window.minimumSize(), window.maximumSize());
        const QRect screen = window.screen()->geometry();
        // frameGeometry() includes the title bar and borders, so the whole frame is centred, not
        // just the contents. Centres are whole pixels, and the limit of 2 leaves room for
        // rounding: one pixel off both across and down adds up to 2 and passes, while 2 and 1 add
        // up to 3 and fail.
        const QPoint offCentre = window.frameGeometry().center() - screen.center();
        QVERIFY2(offCentre.manhattanLength() <= 2, "the window opens in the middle of the screen");
    }

    void load_data() {
        QTest::addColumn<QString>("settings");    // a fixture, or "" for no settings file
        QTest::addColumn<QStringList>("fields");  // in the order of fieldNames()
        QTest::addColumn<QString>("security");
        // Ten null strings, one per name in load(). QString treats null and empty as equal, so
        // they match the text of an empty field.
        QTest::newRow("no settings file: empty fields, STARTTLS")
            << "" << QStringList(10, QString()) << "optSecurity0";
        // The ten values follow the names array in load(): the port is followed by the login,
        // because the security choice has its own column, and the password comes last. It is empty
        // here because the store is new and holds nothing for this account.
        QTest::newRow("the stored account, not the one in memory")
            << "mailwin-account.ini"
            << QStringList{"Ann Player",
                           "ann@example.org",
                           "mail.example.org",
                           "example.org",
                           "2525",
                           "ann",
                           "/etc/ssl/certs/example.pem",
                           "15",
                           "90",
                           ""}
            << "optSecurity1";
    }
    // m_account holds the "Memory" values in both rows. Without a settings file the fields must
    // therefore be empty rather than fall back to the account in memory.
    void load() {
        QFETCH(QString, settings);
        QFETCH(QStringList, fields);
        QFETCH(QString, security);
        if (!settings.isEmpty()) {
            useSettings(qPrintable(settings));
        }
        MailSetupWindow window(*m_settings, m_account, *m_passwords);
        const char* const names[] = {
            "txtUserName", "txtUserAddress", "txtServer",         "txtDomain",      "txtPort",
            "txtLogin",    "txtCAFile",      "txtConnectTimeout", "txtSendTimeout", "txtPassword"};
        // The bound, the names array and the lists in load_data() belong together: a new field
        // needs an entry in all of them, at the same place.
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(field(window, names[i])->text(), fields[i]);
        }
        QVERIFY(child<QRadioButton>(&window, qPrintable(security))->isChecked());
    }

    void okStores_data() {
        QTest::addColumn<bool>("typeAccount");
        QTest::newRow("typed account") << true;
        QTest::newRow("nothing typed: every key written, empty ones too") << false;
    }
    // Follows one press of OK into the file and the account. No ModalDriver is set up, as neither
    // row types a login or a password that would bring up a message.
    void okStores() {
        QFETCH(bool, typeAccount);
        MailSetupWindow window(*m_settings, m_account, *m_passwords);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (typeAccount) {
            QTest::keyClicks(field(window, "txtUserName"), "Bo Player");
            QTest::keyClicks(field(window, "txtUserAddress"), "bo@example.com");
            QTest::keyClicks(field(window, "txtServer"), "smtp.example.com");
            QTest::keyClicks(field(window, "txtDomain"), "example.com");
            QTest::keyClicks(field(window, "txtPort"), "465");
            tick(child<QRadioButton>(&window, "optSecurity1"));
            QTest::keyClicks(field(window, "txtCAFile"), "/etc/ca.pem");
            QTest::keyClicks(field(window, "txtConnectTimeout"), "20");
            QTest::keyClicks(field(window, "txtSendTimeout"), "120");
        }
        // OK hides the dialog but does not destroy it, since it lives on this stack frame, so its
        // visibility and result can still be read.
        QTest::mouseClick(child<QPushButton>(&window, "cmdOK"), Qt::LeftButton);
        QVERIFY(!window.isVisible());
        QCOMPARE(window.result(), int(QDialog::Accepted));

        // Reads the raw bytes instead of asking m_settings, so the test sees what really reached
        // the disk.
        const auto entries = sectionOf(fileBytes(settingsPath()), QStringLiteral("mail"));
        const QStringList keys = keysOf(entries);
        // Checked for both rows, so an untouched window must still write these eight keys, in this
        // order. The three radio buttons share the single key optSecurity. Keys after the eighth
        // are not compared here.
        QCOMPARE(keys.mid(0, 4),
                 (QStringList{"txtUserName", "txtUserAddress", "txtServer", "txtDomain"}));
        QCOMPARE(keys.mid(4, 4), (QStringList{"txtPort", "optSecurity", "txtLogin", "txtCAFile"}));
        const QStringList values = [&] {
            QStringList v;
            for (const auto& e : entries) {
                v.append(e.second);
            }
            return v;
        }();
        if (typeAccount) {
            // The security choice is stored as a number with a leading blank, so optSecurity1
            // gives " 1" and not "1". The login was not typed and is stored as an empty value.
            QCOMPARE(values.mid(0, 8),
                     (QStringList{"Bo Player", "bo@example.com", "smtp.example.com", "example.com",
                                  "465", " 1", "", "/etc/ca.pem"}));
            QCOMPARE(m_account.UserName, std::string("Bo Player"));
            QCOMPARE(m_account.UserAddress, std::string("bo@example.com"));
            QCOMPARE(m_account.Server, std::string("smtp.example.com"));
            QCOMPARE(m_account.Domain, std::string("example.com"));
            QCOMPARE(m_account.Port.text(), std::string("465"));
            QCOMPARE(m_account.Security, MailSecurity::SslTls);
            QCOMPARE(m_account.CAFile, std::string("/etc/ca.pem"));
            QCOMPARE(m_account.ConnectTimeout.text(), std::string("20"));
            QCOMPARE(m_account.SendTimeout.text(), std::string("120"));
        } else {
            // Empty fields are taken as they are: OK replaces "Memory Name" with an empty name in
            // m_account instead of leaving the old one, and the security is the preselected
            // STARTTLS.
            QCOMPARE(values.mid(0, 4), QStringList(4, QString()));
            QCOMPARE(m_account.UserName, std::string());
            QCOMPARE(m_account.Server, std::string());
            QCOMPARE(m_account.Security, MailSecurity::StartTls);
        }
    }

    void cancelChangesNothing_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel button") << "cancel";
        QTest::newRow("Escape key") << "escape";
        QTest::newRow("close box") << "close";
    }
    // All three ways out have to end in the same state. The window gets its own block so that it
    // is destroyed before the checks, which would then also notice anything written during its
    // destruction.
    void cancelChangesNothing() {
        QFETCH(QString, how);
        useSettings("mailwin-account.ini");
        const QByteArray before = fileBytes(settingsPath());
        {
            MailSetupWindow window(*m_settings, m_account, *m_passwords);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QTest::keyClicks(field(window, "txtUserName"), " Changed");
            // A password is typed as well, so that the check of the store further down has
            // something to find if Cancel were to keep it.
            QTest::keyClicks(field(window, "txtPassword"), "secret");
            if (how == "cancel") {
                QTest::mouseClick(child<QPushButton>(&window, "cmdCancel"), Qt::LeftButton);
            } else if (how == "escape") {
                // The key goes to a line edit, not to the window. The field has no use for Escape
                // and passes it up to the dialog, which rejects.
                QTest::keyClick(field(window, "txtServer"), Qt::Key_Escape);
            } else {
                // close() returns true when the window accepted being closed, so this also shows
                // that no question holds the window open.
                QVERIFY(window.close());
            }
            QVERIFY(!window.isVisible());
            QCOMPARE(window.result(), int(QDialog::Rejected));
        }
        QCOMPARE(fileBytes(settingsPath()), before);
        QCOMPARE(m_account.UserName, accountInMemory().UserName);
        QCOMPARE(m_account.Server, accountInMemory().Server);
        // The store is asked with the account as the file has it, because that is the login the
        // typed password would have belonged to.
        QVERIFY(!m_passwords->find(loadMailAccount(*m_settings)));
        // A new window has to show the stored name again, so the discarded text was not kept in
        // the settings object either.
        MailSetupWindow again(*m_settings, m_account, *m_passwords);
        QCOMPARE(field(again, "txtUserName")->text(), QStringLiteral("Ann Player"));
    }

    // These rows cover what can be typed at all; the range is judged later, on OK. A refused
    // character is dropped and the rest still counts, so "58x7" becomes 587. Length is limited
    // too: ports stop at five digits and the check minutes at four, just enough for their highest
    // values, 65535 and 1440.
    void numberFieldsTakeDigitsOnly_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("port, a letter among digits") << "txtPort"
                                                     << "58x7"
                                                     << "587";
        QTest::newRow("port, six digits") << "txtPort"
                                          << "123456"
                                          << "12345";
        QTest::newRow("connection limit, a sign") << "txtConnectTimeout"
                                                  << "-30"
                                                  << "30";
        QTest::newRow("send limit, blanks") << "txtSendTimeout"
                                            << "1 20"
                                            << "120";
        QTest::newRow("incoming port, six digits") << "txtImapPort"
                                                   << "993993"
                                                   << "99399";
        QTest::newRow("check minutes, five digits") << "txtCheckMinutes"
                                                    << "12345"
                                                    << "1234";
    }
    void numberFieldsTakeDigitsOnly() {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        MailSetupWindow window(*m_settings, m_account, *m_passwords);
        // Simulated keys pass through the field's input checks one at a time, as real typing does.
        // setText() would not exercise them in the same way.
        QTest::keyClicks(field(window, qPrintable(name)), typed);
        QCOMPARE(field(window, qPrintable(name))->text(), shown);
    }

    // The values here are short enough to be typed, so the range check on OK has to catch them:
    // 70000 has five digits and 1441 has four. There is no row with 0 for the check minutes,
    // because 0 is allowed there and means no check.
    void numberOutOfRangeIsRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("warningStart");
        QTest::newRow("port 0") << "txtPort"
                                << "0"
                                << "The port must be";
        QTest::newRow("port 70000") << "txtPort"
                                    << "70000"
                                    << "The port must be";
        QTest::newRow("connection limit 0") << "txtConnectTimeout"
                                            << "0"
                                            << "The connection time limit";
        QTest::newRow("send limit 9999") << "txtSendTimeout"
                                         << "9999"
                                         << "The send time limit";
        QTest::newRow("incoming port 0") << "txtImapPort"
                                         << "0"
                                         << "The incoming port must be";
        QTest::newRow("incoming port 65536") << "txtImapPort"
                                             << "65536"
                                             << "The incoming port must be";
        QTest::newRow("checks 1441 minutes apart")
            << "txtCheckMinutes"
            << "1441"
            << "The minutes between checks for a reply must be a number from 1 to 1440, or "
               "empty (or 0) for no check.";
    }
    // One bad number must stop the whole OK. The user name typed beside it may reach neither the
    // file nor m_account, so the checks have to come before the first write.
    void numberOutOfRangeIsRefused() {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, warningStart);
        MailSetupWindow window(*m_settings, m_account, *m_passwords);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::keyClicks(field(window, "txtUserName"), "Bo");
        QTest::keyClicks(field(window, qPrintable(name)), typed);
        // The driver has to be ready before the click: the message box runs its own event loop
        // inside mouseClick, and nothing after that line runs until the box is answered.
        ModalDriver driver;
        driver.expect("QMessageBox", [](QWidget* w) { static_cast<QMessageBox*>(w)->accept(); });
        QTest::mouseClick(child<QPushButton>(&window, "cmdOK"), Qt::LeftButton);
        QVERIFY(driver.allAnswered());
        QCOMPARE(driver.seen().size(), std::size_t(1));
        // Compares only the beginning, so the table can give a few words where the full text does
        // not matter. The message text is printed on failure.
        QVERIFY2(driver.seen()[0].text.startsWith(warningStart), qPrintable(driver.seen()[0].text));
        QCOMPARE(driver.seen()[0].title, QStringLiteral("Varnel"));
        QCOMPARE(driver.seen()[0].icon, QMessageBox::Warning);
        QVERIFY(window.isVisible());
        // init removed the file, so its absence shows that not even part of the setup was written.
        QVERIFY(!QFile::exists(settingsPath()));
        QCOMPARE(m_account.UserName, accountInMemory().UserName);
    }

    // The User Address is refused in Mail Setup itself when it is not one mail address, before
    // any mail would be refused for it; an empty one is left for later.
    void aUserAddressThatIsNoneIsRefused_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("warning");  // empty: taken
        QTest::newRow("words")
            << "not an address"
            << "The User Address \"not an address\" is not one mail address: it "
               "holds blanks or control characters. Give your address alone, such as "
               "name@example.org.";
        QTest::newRow("nothing after the @")
            << "bo@"
            << "The User Address \"bo@\" is not one mail address: nothing follows the @. Give "
               "your address alone, such as name@example.org.";
        // A display name with an address in angle brackets is refused too, although mail programs
        // often write addresses that way: the field wants the bare address. Only the start of the
        // warning is compared.
        QTest::newRow("a name with it") << "Bo <bo@example.com>"
                                        << "The User Address";
        QTest::newRow("an address") << "bo@example.com"
                                    << "";
        QTest::newRow("none yet") << ""
                                  << "";
    }
    void aUserAddressThatIsNoneIsRefused() {
        QFETCH(QString, typed);
        QFETCH(QString, warning);
        MailSetupWindow window(*m_settings, m_account, *m_passwords);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Sets the text in one step, because the test is about the check on OK and not about
        // typing.
        field(window, "txtUserAddress")->setText(typed);
        ModalDriver driver;
        if (!warning.isEmpty()) {
            driver.expect("QMessageBox",
                          [](QWidget* w) { static_cast<QMessageBox*>(w)->accept(); });
        }
        QTest::mouseClick(child<QPushButton>(&window, "cmdOK"), Qt::LeftButton);
        QVERIFY(driver.allAnswered());
        // For the rows without a warning nothing is expected, so a message box that appeared after
        // all is reported here.
        QCOMPARE(driver.unexpected(), QStringList());
        if (warning.isEmpty()) {
            QVERIFY(!window.isVisible());
            // Holds for the empty address as well: it is accepted and replaces the address from
            // memory.
            QCOMPARE(m_account.UserAddress, typed.toStdString());
            return;
        }
        QCOMPARE(driver.seen().size(), std::size_t(1));
        QVERIFY2(driver.seen()[0].text.startsWith(warning), qPrintable(driver.seen()[0].text));
        QCOMPARE(driver.seen()[0].icon, QMessageBox::Warning);
        QVERIFY(window.isVisible());
        // After the refusal the cursor must be back in the field at fault, so that the user can
        // correct it at once.
        QCOMPARE(window.focusWidget(), field(window, "txtUserAddress"));
        QVERIFY(!QFile::exists(settingsPath()));
    }

    // An empty time limit is the usual one, and the field says which.
    void emptyTimeLimitsShowTheUsualOnes() {
        MailSetupWindow window(*m_settings, m_account, *m_passwords);
        // The usual limit is a placeholder, not text. The field itself stays empty, and an empty
        // limit is what OK stores until a number is typed.
        QCOMPARE(field(window, "txtConnectTimeout")->placeholderText(), QStringLiteral("30"));
        QCOMPARE(field(window, "txtSendTimeout")->placeholderText(), QStringLiteral("120"));
    }

    void usualPortShownForSecurity_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("port");
        QTest::newRow("STARTTLS") << "optSecurity0"
                                  << "587";
        QTest::newRow("SSL/TLS") << "optSecurity1"
                                 << "465";
        QTest::newRow("None") << "optSecurity2"
                              << "25";
        QTest::newRow("incoming STARTTLS") << "optImapSecurity0"
                                           << "143";
        QTest::newRow("incoming SSL/TLS") << "optImapSecurity1"
                                          << "993";
        // IMAP uses port 143 both in clear and with STARTTLS, which starts in clear and then
        // switches to encryption. Only SSL/TLS from the first byte has a port of its own, 993.
        QTest::newRow("incoming None") << "optImapSecurity2"
                                       << "143";
    }
    // Choosing an option changes just the hint in the port field of its own side; the text stays
    // empty. The option's prefix decides which side is checked: "optImapSecurity1" leads to
    // txtImapPort, "optSecurity1" to txtPort.
    void usualPortShownForSecurity() {
        QFETCH(QString, option);
        QFETCH(QString, port);
        const char* portField =
            option.startsWith(QLatin1String("optImap")) ? "txtImapPort" : "txtPort";
        MailSetupWindow window(*m_settings, m_account, *m_passwords);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        tick(child<QRadioButton>(&window, qPrintable(option)));
        QCOMPARE(field(window, portField)->placeholderText(), port);
        QCOMPARE(field(window, portField)->text(), QString());
    }

    // The incoming side: its fields and defaults, and one password for both sides where the
    // server and the login are the same.
    void incomingGroup() {
        // A default account instead of m_account, so that no value from memory plays a part and
        // the end of the test can check what OK put into it.
        MailAccount account;
        MailSetupWindow window(*m_settings, account, *m_passwords);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* group = child<QGroupBox>(&window, "fraIncoming");
        QCOMPARE(group->title(), QStringLiteral("Incoming Mail (IMAP)"));
        // These fields are looked up inside the group box and not in the whole window, so the test
        // also shows that they belong to the incoming group.
        auto* server = child<QLineEdit>(group, "txtImapServer");
        auto* port = child<QLineEdit>(group, "txtImapPort");
        auto* login = child<QLineEdit>(group, "txtImapLogin");
        auto* password = child<QLineEdit>(group, "txtImapPassword");
        auto* minutes = child<QLineEdit>(group, "txtCheckMinutes");
        QCOMPARE(server->placeholderText(), QStringLiteral("the SMTP server"));
        QCOMPARE(login->placeholderText(), QStringLiteral("the SMTP login"));
        QCOMPARE(minutes->placeholderText(), QStringLiteral("never"));
        QVERIFY(child<QRadioButton>(group, "optImapSecurity0")->isChecked());
        QCOMPARE(port->placeholderText(), QStringLiteral("143"));
        tick(child<QRadioButton>(group, "optImapSecurity1"));
        QCOMPARE(port->placeholderText(), QStringLiteral("993"));
        QCOMPARE(password->echoMode(), QLineEdit::Password);

        // The SMTP login on the SMTP server: one password for both.
        QTest::keyClicks(child<QLineEdit>(&window, "txtServer"), "mail.example.org");
        QTest::keyClicks(child<QLineEdit>(&window, "txtLogin"), "anna");
        QTest::keyClicks(child<QLineEdit>(&window, "txtPassword"), "both");
        // The incoming server and login are still empty and stand for the SMTP ones, as their
        // placeholders say. Both sides are therefore "anna" on mail.example.org, and a second
        // password would have no meaning.
        QVERIFY(!password->isEnabled());
        QCOMPARE(password->placeholderText(), QStringLiteral("the SMTP password"));
        // A server of its own asks for a password of its own.
        QTest::keyClicks(server, "imap.example.org");
        // One difference is enough: the server is now another one while the login is still the
        // same, and the field opens for its own password.
        QVERIFY(password->isEnabled());
        QTest::keyClicks(password, "incoming");
        QTest::keyClicks(minutes, "15");
        {
            // The test's session has no keyring: both passwords stay in memory, told once.
            ModalDriver driver;
            driver.expect(QStringLiteral("QMessageBox"),
                          [](QWidget* w) { static_cast<QMessageBox*>(w)->accept(); });
            QTest::mouseClick(child<QPushButton>(&window, "cmdOK"), Qt::LeftButton);
            QVERIFY(driver.allAnswered());
            QCOMPARE(driver.unexpected(), QStringList());
            QCOMPARE(driver.seen().back().text,
                     QStringLiteral("No keyring is available, so the password is kept only until "
                                    "Varnel ends."));
        }
        QVERIFY(!window.isVisible());

        const MailAccount stored = loadMailAccount(*m_settings);
        QCOMPARE(stored.ImapServer, std::string("imap.example.org"));
        QCOMPARE(stored.ImapSecurity, MailSecurity::SslTls);
        // The login is stored as left, empty, and not filled in with "anna". A later change of the
        // SMTP login thus carries over to the incoming side.
        QCOMPARE(stored.ImapLogin, std::string());
        QCOMPARE(stored.CheckMinutes.text(), std::string("15"));
        QCOMPARE(account.CheckMinutes.text(), std::string("15"));
        // One store holds both passwords, told apart by the account they are asked for: the
        // account itself gives the outgoing one, and incomingAccount() turns it into the account
        // of the incoming side.
        QCOMPARE(m_passwords->find(stored), std::optional<QString>(QStringLiteral("both")));
        QCOMPARE(m_passwords->find(incomingAccount(stored)),
                 std::optional<QString>(QStringLiteral("incoming")));
        // Searches the raw file for the typed password. Because the password is the word
        // "incoming", no key or value written to the file may contain that word in lower case.
        QVERIFY(!fileBytes(settingsPath()).contains("incoming"));

        // Shown again as stored.
        MailSetupWindow again(*m_settings, account, *m_passwords);
        QCOMPARE(child<QLineEdit>(&again, "txtImapServer")->text(),
                 QStringLiteral("imap.example.org"));
        QCOMPARE(child<QLineEdit>(&again, "txtImapPassword")->text(), QStringLiteral("incoming"));
        QVERIFY(child<QRadioButton>(&again, "optImapSecurity1")->isChecked());
        QCOMPARE(child<QLineEdit>(&again, "txtCheckMinutes")->text(), QStringLiteral("15"));
    }

    // No keyring runs here, so the password lives in memory for the run and in no file.
    void passwordStaysOutOfFiles() {
        const QString secret = QStringLiteral("s3cret-Pa55");
        {
            MailSetupWindow window(*m_settings, m_account, *m_passwords);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QTest::keyClicks(field(window, "txtServer"), "smtp.example.com");
            QTest::keyClicks(field(window, "txtLogin"), "bo");
            QTest::keyClicks(field(window, "txtPassword"), secret);
            ModalDriver driver;
            driver.expect("QMessageBox",
                          [](QWidget* w) { static_cast<QMessageBox*>(w)->accept(); });
            QTest::mouseClick(child<QPushButton>(&window, "cmdOK"), Qt::LeftButton);
            QVERIFY(driver.allAnswered());
            QVERIFY2(driver.seen()[0].text.contains(QStringLiteral("kept only until Varnel ends")),
                     qPrintable(driver.seen()[0].name + QLatin1Char(' ') + driver.seen()[0].text));
            QCOMPARE(driver.seen()[0].icon, QMessageBox::Information);
            QVERIFY(!window.isVisible());
        }
        QVERIFY(!m_passwords->keyringAnswered());
        // m_account has taken over the server and login on OK, so it now names the login under
        // which the password was remembered.
        QCOMPARE(m_passwords->find(m_account), std::optional<QString>(secret));

        // Walks the whole test folder, not just the settings file, so a copy, log or temporary
        // file would be found too. Hidden files have to be asked for, or names that start with a
        // dot would be skipped.
        QDirIterator files(environment->root(), QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
        int looked = 0;
        while (files.hasNext()) {
            const QString path = files.next();
            ++looked;
            QVERIFY2(!fileBytes(path).contains(secret.toUtf8()), qPrintable(path));
        }
        // Without this check a walk that found no files would pass as proof that no file holds the
        // password.
        QVERIFY(looked > 0);
        // Leaving out the first letter matches both "Password" and "password", so not even an
        // empty password key may be in the settings file.
        QVERIFY(!fileBytes(settingsPath()).contains("assword"));

        MailSetupWindow again(*m_settings, m_account, *m_passwords);
        QCOMPARE(field(again, "txtPassword")->text(), secret);
        QCOMPARE(field(again, "txtPassword")->echoMode(), QLineEdit::Password);
    }

    // Without a keyring the player is told once in a run that the passwords stay in memory;
    // a later OK with a new password asks nothing.
    void noKeyringIsToldOncePerRun() {
        // The three windows are built in turn on the same settings and store, which stands for one
        // run of the program. From the second round on the fields open with the stored values, so
        // setText() is used to replace them; typed keys would be added to the old text.
        for (const char* password : {"first", "second", "third"}) {
            MailSetupWindow window(*m_settings, m_account, *m_passwords);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            field(window, "txtServer")->setText(QStringLiteral("smtp.example.com"));
            field(window, "txtLogin")->setText(QStringLiteral("bo"));
            field(window, "txtPassword")->setText(QLatin1String(password));
            ModalDriver driver;
            // Comparing with a string_view compares the characters. Two plain const char pointers
            // would be compared by address.
            if (password == std::string_view("first")) {
                driver.expect("QMessageBox",
                              [](QWidget* w) { static_cast<QMessageBox*>(w)->accept(); });
            }
            QTest::mouseClick(child<QPushButton>(&window, "cmdOK"), Qt::LeftButton);
            QVERIFY(driver.allAnswered());
            QCOMPARE(driver.unexpected(), QStringList());
            QCOMPARE(driver.seen().size(), password == std::string_view("first") ? 1 : 0);
            QVERIFY(!window.isVisible());
            MailAccount login = m_account;
            login.Server = "smtp.example.com";
            login.Login = "bo";
            // The login is the same in each round, so the newest password has to replace the one
            // before: after the second round the store gives "second", not "first".
            QCOMPARE(m_passwords->find(login), std::optional<QString>(QLatin1String(password)));
        }
    }

    // An emptied password field is an instruction to forget, not a field left alone. The login is
    // written to the settings first and the password remembered under it, so that the window opens
    // with "old" in the field and there is something to clear.
    void clearedPasswordIsForgotten() {
        MailAccount login = m_account;
        login.Login = "bo";
        login.Server = "smtp.example.com";
        m_settings->WriteProfile("mail", "txtServer", login.Server);
        m_settings->WriteProfile("mail", "txtLogin", login.Login);
        m_passwords->remember(login, QStringLiteral("old"));

        MailSetupWindow window(*m_settings, m_account, *m_passwords);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(field(window, "txtPassword")->text(), QStringLiteral("old"));
        field(window, "txtPassword")->selectAll();
        QTest::keyClick(field(window, "txtPassword"), Qt::Key_Delete);
        QTest::mouseClick(child<QPushButton>(&window, "cmdOK"), Qt::LeftButton);
        QVERIFY(!window.isVisible());
        // The store must give no value at all, which is different from remembering an empty
        // password.
        QVERIFY(!m_passwords->find(login));
    }

    // A login with the security None: OK warns that the password would cross the network in
    // clear, and then keeps what was typed.
    void loginInClearIsWarnedAbout_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("warned");
        QTest::newRow("None with a login") << "optSecurity2"
                                           << "bo" << true;
        // Without a login no password is sent, so the security None alone gives no cause for a
        // warning.
        QTest::newRow("None without a login") << "optSecurity2" << QString() << false;
        QTest::newRow("STARTTLS with a login") << "optSecurity0"
                                               << "bo" << false;
        QTest::newRow("SSL/TLS with a login") << "optSecurity1"
                                              << "bo" << false;
    }
    // Unlike a number out of range, this warning does not stop OK: once the box is closed, the
    // window closes too and the login is stored in the file and in m_account.
    void loginInClearIsWarnedAbout() {
        QFETCH(QString, option);
        QFETCH(QString, login);
        QFETCH(bool, warned);
        MailSetupWindow window(*m_settings, m_account, *m_passwords);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::keyClicks(field(window, "txtServer"), "smtp.example.com");
        QTest::keyClicks(field(window, "txtLogin"), login);
        tick(child<QRadioButton>(&window, qPrintable(option)));
        ModalDriver driver;
        if (warned) {
            driver.expect("QMessageBox",
                          [](QWidget* w) { static_cast<QMessageBox*>(w)->accept(); });
        }
        // No password was typed, so no keyring question follows.
        QTest::mouseClick(child<QPushButton>(&window, "cmdOK"), Qt::LeftButton);
        QVERIFY(driver.allAnswered());
        QCOMPARE(driver.unexpected(), QStringList());
        // Checks the count in both directions: exactly one box for None with a login, and none in
        // the other three rows.
        QCOMPARE(driver.seen().size(), std::size_t(warned ? 1 : 0));
        if (warned) {
            QCOMPARE(driver.seen()[0].text,
                     QStringLiteral("The mail setup logs in as \"bo\" with the security None: its "
                                    "password would cross the network unencrypted, where anyone "
                                    "on the way can read it. Choose STARTTLS or SSL/TLS if the "
                                    "server offers them."));
            QCOMPARE(driver.seen()[0].icon, QMessageBox::Warning);
            QCOMPARE(driver.seen()[0].title, QStringLiteral("Varnel"));
        }
        QVERIFY(!window.isVisible());
        QCOMPARE(m_account.Login, login.toStdString());
        QCOMPARE(loadMailAccount(*m_settings).Login, login.toStdString());
    }

    void browseCertificates_data() {
        QTest::addColumn<bool>("choose");
        QTest::addColumn<QString>("before");
        QTest::newRow("a chosen file replaces the field") << true << "/old/ca.pem";
        QTest::newRow("a cancelled chooser keeps the field") << false << "/old/ca.pem";
    }
    void browseCertificates() {
        QFETCH(bool, choose);
        QFETCH(QString, before);
        // The chooser needs an existing file to pick. An empty one will do, because the test looks
        // only at the path that ends up in the field.
        const QString chosen = environment->workFolder() + QStringLiteral("/trusted.pem");
        QFile certificate(chosen);
        QVERIFY(certificate.open(QIODevice::WriteOnly));
        certificate.close();

        MailSetupWindow window(*m_settings, m_account, *m_passwords);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::keyClicks(field(window, "txtCAFile"), before);
        ModalDriver driver;
        // Runs while the click on Browse is still in progress, when the chooser is open. Capturing
        // by reference is therefore fine: choose and chosen outlive the dialog.
        driver.expect("QFileDialog", [&](QWidget* w) {
            auto* dialog = static_cast<QFileDialog*>(w);
            if (choose) {
                chooseFile(dialog, chosen);
            } else {
                dialog->reject();
            }
        });
        QTest::mouseClick(child<QPushButton>(&window, "cmdBrowse"), Qt::LeftButton);
        QVERIFY(driver.allAnswered());
        // The chosen path has to replace the text, not be added to it, so "/old/ca.pem" must be
        // gone. After a cancelled chooser it must still be there unchanged.
        QCOMPARE(field(window, "txtCAFile")->text(), choose ? chosen : before);
        QVERIFY(window.isVisible());
    }
};

// The order of the objects matters. The environment is made before QApplication, so its folders
// are in place when Qt starts, and it is destroyed last, after the test object with its settings
// and password store. The exit code is the number of failed tests, so 0 means that all passed.
int main(int argc, char** argv) {
    Environment env;
    environment = &env;
    QApplication app(argc, argv);
    MailSetupWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mailsetupwindow.moc"
