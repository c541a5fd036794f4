// The Mail Options window on real widgets, over the real main window's game: its controls, what
// it shows on opening, OK, Cancel and the close box, Make Default, the hidden box, Browse and the
// refusal of double quotes.

#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QtTest>

#include <memory>

#include "app/settingsfile.h"
#include "core/types.h"
#include "record/game.h"
#include "shell/application.h"
#include "shell/mailoptionswindow.h"
#include "shell/mainwindow.h"
#include "tst_mailsupport.h"

using namespace varnel;
using namespace varnel::mailtest;

namespace {

// Points at the Environment that main holds on its stack. It is set before the tests start and not
// owned here; browse uses it to find the work folder.
Environment* environment = nullptr;

QString settingsPath() {
    return QString::fromStdString(settingsFilePath());
}

// Puts a fixture in place as the user's settings file. The folder may not exist yet, and
// QFile::copy does not overwrite, so the folder is made and an old file removed first.
void useSettings(const char* fixtureName) {
    QDir().mkpath(QFileInfo(settingsPath()).absolutePath());
    QFile::remove(settingsPath());
    QVERIFY(QFile::copy(QStringLiteral(VARNEL_TEST_DATA_DIR "/") + QLatin1String(fixtureName),
                        settingsPath()));
    // QFile::copy also copies the permissions, and a fixture may be read-only in the source tree.
    // The copy must be writable, since Make Default writes to the settings file.
    QFile(settingsPath()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

QLineEdit* field(QWidget& w, const char* name) {
    return child<QLineEdit>(&w, name);
}
QCheckBox* box(QWidget& w, const char* name) {
    return child<QCheckBox>(&w, name);
}
QRadioButton* option(QWidget& w, int i) {
    // The buttons are named optMail0 to optMail2, and the digit is the number of the send method.
    // The temporary string lives until the end of the full expression, so the pointer from
    // qPrintable is valid during the call.
    return child<QRadioButton>(&w, qPrintable(QStringLiteral("optMail%1").arg(i)));
}

// The options of a game that came from someone else's file.
MailOptions receivedOptions() {
    // Method, recipient, file, program, move list and board all differ from what load expects of
    // mailwin-defaults.ini, so a mix-up of the two sources shows. Launch and data are on in both.
    MailOptions o;
    o.SendMethod = MailMethod::Clipboard;
    o.Recipient = "opponent@example.org";
    o.OutputFile = "/tmp/their-file.txt";
    o.LaunchApp = true;
    o.AppPath = "/usr/bin/their-program --flag";
    o.IncludeMoveList = false;
    o.IncludeBoard = true;
    o.IncludeData = true;
    return o;
}

// What the controls show, in the order of the game's options.
struct Shown {
    // Number of the checked button from 0 to 2, or -1 when none is checked.
    int method;
    QString recipient;
    QString file;
    bool launch;
    QString app;
    bool moveList;
    bool charBoard;
    bool data;
};

Shown shownBy(QWidget& w) {
    int method = -1;
    for (int i = 0; i < 3; ++i) {
        if (option(w, i)->isChecked()) {
            method = i;
        }
    }
    // The values fill Shown by position, so their order must follow its fields. Swapping two of
    // the same type would still compile.
    return {method,
            field(w, "txtInternet")->text(),
            field(w, "txtFile")->text(),
            box(w, "chkLaunch")->isChecked(),
            field(w, "txtApp")->text(),
            box(w, "chkMoveList")->isChecked(),
            box(w, "chkCharBoard")->isChecked(),
            box(w, "chkData")->isChecked()};
}

// Compares field by field so that a failure names the control that differs. The first difference
// ends the comparison.
void compareShown(const Shown& actual, const Shown& expected) {
    QCOMPARE(actual.method, expected.method);
    QCOMPARE(actual.recipient, expected.recipient);
    QCOMPARE(actual.file, expected.file);
    QCOMPARE(actual.launch, expected.launch);
    QCOMPARE(actual.app, expected.app);
    QCOMPARE(actual.moveList, expected.moveList);
    QCOMPARE(actual.charBoard, expected.charBoard);
    QCOMPARE(actual.data, expected.data);
}

}  // namespace

// Each test gets a new Application and main window with no settings file. Tests set up the game's
// options or the settings file, open the Mail Options window over them, work its controls, and
// then look at the game, the file or a second opening.
class MailOptionsWindowTest : public QObject {
    Q_OBJECT

  private:
    // The main window is built from this object, so it is declared after it and released before
    // it.
    std::unique_ptr<Application> m_app;
    std::unique_ptr<MainWindow> m_window;
    Game& game() { return m_window->game(); }

    // A window over the main window, shown as the command shows it.
    std::unique_ptr<MailOptionsWindow> openWindow() {
        // The caller owns the window and must let it go before cleanup, because it works on the
        // game, the settings and the main window that cleanup destroys. A local in the test does
        // this.
        auto window =
            std::make_unique<MailOptionsWindow>(game(), m_app->settings(), m_window.get());
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) {
            // QVERIFY returns without a value, so it cannot be used in a function that returns
            // one. Stopping the run also keeps callers from measuring a window that is not on
            // screen.
            qFatal("the Mail Options window did not appear");
        }
        return window;
    }

  private Q_SLOTS:
    void init() {
        // Removed before the Application is built, so each test starts as on first use, whatever
        // Make Default wrote in the test before.
        QFile::remove(settingsPath());
        m_app = std::make_unique<Application>(settingsFilePath());
        m_window = std::make_unique<MainWindow>(*m_app);
        m_window->open();
    }
    void cleanup() {
        // Main window first: it was given a reference to the Application, which must outlive it.
        m_window.reset();
        m_app.reset();
    }

    // Captions are compared with their ampersands, which mark the shortcut letter, so a lost or
    // moved shortcut fails too.
    void controls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("send frame") << "frmSendOptions"
                                    << "How Would You Like To Send Your Mail";
        QTest::newRow("SMTP option") << "optMail0"
                                     << "Internet Mail (SMTP)";
        QTest::newRow("clipboard option") << "optMail1"
                                          << "Copy Mail To The Clipboard";
        QTest::newRow("file option") << "optMail2"
                                     << "Write Mail To a File";
        QTest::newRow("launch box") << "chkLaunch"
                                    << "Launch another application after mail is sent";
        QTest::newRow("application label") << "lblApp"
                                           << "Application:";
        QTest::newRow("Browse button") << "cmdBrowse"
                                       << "&Browse";
        QTest::newRow("include frame") << "frmSendChoices"
                                       << "What Would You Like To Include In Your Message";
        QTest::newRow("move list box") << "chkMoveList"
                                       << "Move List";
        QTest::newRow("board box") << "chkCharBoard"
                                   << "Character representation of the game board";
        QTest::newRow("data box") << "chkData"
                                  << "Text data which another copy of Varnel can read";
        QTest::newRow("Make Default button") << "cmdDefault"
                                             << "&Make Default";
        QTest::newRow("Cancel button") << "cmdCancel"
                                       << "&Cancel";
        // This name begins with a capital C, unlike the other buttons. Lookups by object name are
        // case-sensitive, so the spelling matters throughout these tests.
        QTest::newRow("OK button") << "CmdOK"
                                   << "&OK";
    }
    void controls() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        // The window is not shown here: its controls exist once it is constructed, and captions do
        // not depend on layout.
        MailOptionsWindow window(game(), m_app->settings());
        QWidget* w = window.findChild<QWidget*>(name);
        QVERIFY(w);
        QString shown;
        // QAbstractButton covers push buttons, radio buttons and check boxes alike. A control of
        // any other kind leaves the text empty, which matches none of the captions.
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            shown = b->text();
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            shown = g->title();
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            shown = l->text();
        }
        QCOMPARE(shown, caption);
    }

    void windowShape() {
        auto window = openWindow();
        QCOMPARE(window->objectName(), QStringLiteral("frmOptions"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Mail Options"));
        QVERIFY(window->isModal());
        QVERIFY(!(window->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
        // Equal limits make the size fixed.
        QCOMPARE(window->minimumSize(), window->maximumSize());
        // The frame counts as part of the window, and the centre is that of the whole screen. One
        // pixel of rounding on each axis is accepted.
        const QPoint offCentre =
            window->frameGeometry().center() - window->screen()->geometry().center();
        QVERIFY(offCentre.manhattanLength() <= 2);
        QVERIFY(box(*window, "chkData")->isVisible());
        // The text fields are visible even on first use, with the launch box unchecked and the
        // other send methods not selected.
        for (const char* name : {"txtInternet", "txtFile", "txtApp"}) {
            QVERIFY(field(*window, name)->isVisible());
        }
    }

    // Top to bottom as listed, with each text field beside its control.
    void layoutOrder() {
        auto window = openWindow();
        // Positions are mapped to the window because a control's own y counts from its parent.
        // Without that, controls inside a frame could not be compared with controls outside it.
        const auto top = [&](const char* name) {
            QWidget* w = child<QWidget>(window.get(), name);
            return w->mapTo(window.get(), QPoint(0, 0)).y();
        };
        const auto left = [&](const char* name) {
            QWidget* w = child<QWidget>(window.get(), name);
            return w->mapTo(window.get(), QPoint(0, 0)).x();
        };
        const char* const order[] = {"frmSendOptions", "optMail0", "optMail1",       "optMail2",
                                     "chkLaunch",      "lblApp",   "frmSendChoices", "chkMoveList",
                                     "chkCharBoard",   "chkData",  "cmdDefault"};
        // Compares each control with the one before it. The test is strict, so two neighbours in
        // the list that share a row fail, and the message names the lower one.
        for (std::size_t i = 1; i < std::size(order); ++i) {
            QVERIFY2(top(order[i - 1]) < top(order[i]), order[i]);
        }
        const struct {
            const char* control;
            const char* beside;
        } pairs[] = {{"optMail0", "txtInternet"},
                     {"optMail2", "txtFile"},
                     {"lblApp", "txtApp"},
                     {"txtApp", "cmdBrowse"}};
        // Besides lying further right, the second control must be level with the first. Vertical
        // middles are compared, not tops, because a label and a text field differ in height; 4
        // pixels of difference are allowed.
        for (const auto& pair : pairs) {
            QVERIFY2(left(pair.control) < left(pair.beside), pair.beside);
            const QWidget* a = child<QWidget>(window.get(), pair.control);
            const QWidget* b = child<QWidget>(window.get(), pair.beside);
            const int middleA = a->mapTo(window.get(), a->rect().center()).y();
            QVERIFY2(std::abs(middleA - b->mapTo(window.get(), b->rect().center()).y()) <= 4,
                     pair.beside);
        }
        // The list above holds just one of the three buttons, as they stand in one row and would
        // fail its strict order.
        QVERIFY(top("cmdDefault") == top("cmdCancel") && top("cmdCancel") == top("CmdOK"));
    }

    // The first two columns choose the source of the values, and the others are what the controls
    // must then show.
    void load_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<bool>("optionsSet");
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("launch");
        QTest::addColumn<QString>("app");
        QTest::addColumn<bool>("moveList");
        QTest::addColumn<bool>("charBoard");
        QTest::addColumn<bool>("data");
        QTest::newRow("first use, no settings file")
            << "" << false << 0 << ""
            << "" << false << "" << false << false << false;
        QTest::newRow("the user's defaults, without the game's recipient")
            << "mailwin-defaults.ini" << false << 2 << ""
            << "/tmp/moves.txt" << true << "/usr/bin/mutt -s move" << true << false << true;
        QTest::newRow("the game's own options, not the defaults")
            << "mailwin-defaults.ini" << true << 1 << "opponent@example.org"
            << "/tmp/their-file.txt" << true << "/usr/bin/their-program --flag" << false << true
            << true;
    }
    void load() {
        QFETCH(QString, settings);
        QFETCH(bool, optionsSet);
        QFETCH(int, method);
        QFETCH(QString, recipient);
        QFETCH(QString, file);
        QFETCH(bool, launch);
        QFETCH(QString, app);
        QFETCH(bool, moveList);
        QFETCH(bool, charBoard);
        QFETCH(bool, data);
        // Without a fixture the file stays missing, as init left it. With one, the file arrives
        // after the Application was built, so the row passes only if the defaults are read from it
        // later than that.
        if (!settings.isEmpty()) {
            useSettings(qPrintable(settings));
        }
        // The game's fields are there in every row; only the flag says whether they count.
        game().MailOptions = receivedOptions();
        // Must be set before the window opens, since the flag decides which source fills the
        // controls.
        game().MailOptionsSet = optionsSet;
        auto window = openWindow();
        compareShown(shownBy(*window),
                     {method, recipient, file, launch, app, moveList, charBoard, data});
    }

    // A hand-edited game file names a method none of the buttons stands for: none is selected,
    // OK keeps the number, and a button chosen replaces it.
    void anUnknownMethodSelectsNoButton() {
        game().MailOptions = receivedOptions();
        // 7 lies outside the three buttons, 0 to 2. The cast puts it into the game as a file with
        // that number would.
        game().MailOptions.SendMethod = static_cast<MailMethod>(7);
        game().MailOptionsSet = true;
        {
            // The block destroys the first window before the second opens, so the second has to
            // take its values from the game.
            auto window = openWindow();
            QCOMPARE(shownBy(*window).method, -1);
            QTest::mouseClick(child<QPushButton>(window.get(), "CmdOK"), Qt::LeftButton);
        }
        // OK with no button selected left 7 in place. Storing the -1 that stands for no selection,
        // or falling back to 0, would fail here.
        QCOMPARE(int(game().MailOptions.SendMethod), 7);
        auto window = openWindow();
        QCOMPARE(shownBy(*window).method, -1);
        // Once a button is chosen its number wins: 7 becomes 1 when OK is clicked.
        tick(option(*window, 1));
        QCOMPARE(shownBy(*window).method, 1);
        QTest::mouseClick(child<QPushButton>(window.get(), "CmdOK"), Qt::LeftButton);
        QCOMPARE(int(game().MailOptions.SendMethod), 1);
    }

    void okStores_data() {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("dirtyBefore");
        QTest::newRow("edited controls, game unchanged before") << true << false;
        QTest::newRow("edited controls, game changed before") << true << true;
        // With no edits the stored options equal a fresh MailOptions, so the flag alone shows that
        // OK was clicked.
        QTest::newRow("nothing changed still sets the options") << false << false;
    }
    void okStores() {
        QFETCH(bool, edit);
        QFETCH(bool, dirtyBefore);
        // Set before the window opens, so that the last check can tell whether OK touched it.
        game().board.setDirty(dirtyBefore);
        auto window = openWindow();
        MailOptions expected;  // the first-use window: method 0, empty, nothing checked
        if (edit) {
            tick(option(*window, 2));
            QTest::keyClicks(field(*window, "txtInternet"), "bo@example.com");
            QTest::keyClicks(field(*window, "txtFile"), "out.txt");
            tick(box(*window, "chkLaunch"));
            QTest::keyClicks(field(*window, "txtApp"), "/usr/bin/xdg-open out.txt");
            tick(box(*window, "chkCharBoard"));
            // Mirrors the edits above. The move list and data boxes are not ticked and keep their
            // first-use value in the expected options.
            expected.SendMethod = MailMethod::File;
            expected.Recipient = "bo@example.com";
            expected.OutputFile = "out.txt";
            expected.LaunchApp = true;
            expected.AppPath = "/usr/bin/xdg-open out.txt";
            expected.IncludeBoard = true;
        }
        QTest::mouseClick(child<QPushButton>(window.get(), "CmdOK"), Qt::LeftButton);
        // OK hides the dialog without deleting it. The test still owns the object, which is why
        // its result can be read on the next line.
        QVERIFY(!window->isVisible());
        QCOMPARE(window->result(), int(QDialog::Accepted));
        QVERIFY(game().MailOptionsSet);
        QVERIFY(game().MailOptions == expected);
        // Storing mail options leaves the changed mark as it was: it neither marks an unchanged
        // game nor clears the mark of a changed one.
        QCOMPARE(game().board.dirty(), dirtyBefore);
    }

    void cancelChangesNothing_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel button") << "cancel";
        QTest::newRow("Escape key") << "escape";
        QTest::newRow("close box") << "close";
    }
    void cancelChangesNothing() {
        QFETCH(QString, how);
        // With a settings file in place there are bytes to compare at the end, and a rewrite that
        // altered even the spacing would show.
        useSettings("mailwin-defaults.ini");
        const QByteArray before = fileBytes(settingsPath());
        // The flag stays off, so the window shows the defaults while the game still holds these
        // values. Cancel must leave both the values and the flag alone.
        game().MailOptions = receivedOptions();
        auto window = openWindow();
        // The defaults select method 2, so choosing 0 is a real edit that Cancel has to drop.
        tick(option(*window, 0));
        QTest::keyClicks(field(*window, "txtInternet"), "someone@example.com");
        if (how == "cancel") {
            QTest::mouseClick(child<QPushButton>(window.get(), "cmdCancel"), Qt::LeftButton);
        } else if (how == "escape") {
            QTest::keyClick(field(*window, "txtInternet"), Qt::Key_Escape);
        } else {
            QVERIFY(window->close());
        }
        QVERIFY(!window->isVisible());
        // Rejected is 0, which is also a dialog's result before it has been closed. The visibility
        // check above is therefore what proves that it closed.
        QCOMPARE(window->result(), int(QDialog::Rejected));
        QVERIFY(!game().MailOptionsSet);
        QVERIFY(game().MailOptions == receivedOptions());
        QCOMPARE(fileBytes(settingsPath()), before);
    }

    void makeDefaultThenCancel() {
        game().MailOptions = receivedOptions();
        {
            // There is no settings file and the flag is off, so the window opens empty. Whatever
            // is not ticked below must therefore be written as 0.
            auto window = openWindow();
            tick(option(*window, 2));
            QTest::keyClicks(field(*window, "txtInternet"), "not@default.org");
            QTest::keyClicks(field(*window, "txtFile"), "/home/bo/moves.txt");
            tick(box(*window, "chkMoveList"));
            QTest::mouseClick(child<QPushButton>(window.get(), "cmdDefault"), Qt::LeftButton);
            // Make Default writes the settings at once and keeps the window open. Cancel
            // afterwards does not take them back.
            QVERIFY(window->isVisible());
            QTest::mouseClick(child<QPushButton>(window.get(), "cmdCancel"), Qt::LeftButton);
            QVERIFY(!window->isVisible());
        }
        const auto entries = sectionOf(fileBytes(settingsPath()), QStringLiteral("default"));
        // Numbers are written with a leading blank and texts without one. The typed recipient has
        // no entry, while chkMoveListSan is written as 0 though this test sets no such box. The
        // comparison covers order and count, so an added or moved entry fails.
        const std::vector<std::pair<QString, QString>> expected = {
            {"optMail", " 2"},     {"txtFile", "/home/bo/moves.txt"},
            {"chkLaunch", " 0"},   {"txtApp", ""},
            {"chkMoveList", " 1"}, {"chkCharBoard", " 0"},
            {"chkData", " 0"},     {"chkMoveListSan", " 0"},
        };
        QVERIFY(entries == expected);
        QVERIFY(!game().MailOptionsSet);
        QVERIFY(game().MailOptions == receivedOptions());

        // A new game shows the new defaults, with an empty recipient.
        m_window->newGame();
        auto again = openWindow();
        compareShown(shownBy(*again), {2, "", "/home/bo/moves.txt", false, "", true, false, false});
    }

    void dataBoxIsCarried_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("the game's value through OK") << "game-ok";
        QTest::newRow("the game's value through Make Default") << "game-default";
        QTest::newRow("the defaults' value through OK") << "defaults-ok";
    }
    // The data box is left untouched and must keep its value on the way out, whether that value
    // came from the game or from the defaults.
    void dataBoxIsCarried() {
        QFETCH(QString, path);
        // The part of the row's name before the dash picks the source, and the part after it the
        // button. Only one of the two sources is set up in each row.
        if (path.startsWith("game")) {
            game().MailOptions = receivedOptions();
            game().MailOptionsSet = true;
        } else {
            useSettings("mailwin-defaults.ini");
        }
        auto window = openWindow();
        QVERIFY(box(*window, "chkData")->isVisible());
        QVERIFY(box(*window, "chkData")->isChecked());
        if (path == "game-default") {
            QTest::mouseClick(child<QPushButton>(window.get(), "cmdDefault"), Qt::LeftButton);
            // Read through the settings the value is "1", while the file itself holds it with a
            // leading blank. The count of one on the next check also rules out a doubled entry.
            QCOMPARE(QString::fromStdString(m_app->settings().GetProfile("default", "chkData")),
                     QStringLiteral("1"));
            QCOMPARE(fileBytes(settingsPath()).count("chkData= 1"), qsizetype(1));
        } else {
            QTest::mouseClick(child<QPushButton>(window.get(), "CmdOK"), Qt::LeftButton);
            // The cast gives 1 the 16-bit type, so the comparison is between numbers and not
            // between truth values.
            QCOMPARE(game().MailOptions.IncludeData, std::int16_t(1));
        }
    }

    void quotesNeverEnter_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("paste");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("shown");
        // Each text field gets the same four inputs. The field's name is part of the row's name,
        // which keeps the twelve names distinct.
        for (const char* name : {"txtInternet", "txtFile", "txtApp"}) {
            const QString n = QLatin1String(name);
            QTest::addRow("%s, typed quotes", name) << n << false << "a\"b\"c"
                                                    << "abc";
            QTest::addRow("%s, typed quote first", name) << n << false << "\"xy"
                                                         << "xy";
            QTest::addRow("%s, pasted with quotes", name) << n << true << "p \"q\" r"
                                                          << "p q r";
            QTest::addRow("%s, pasted without quotes", name) << n << true << "plain"
                                                             << "plain";
        }
    }
    // A double quote is dropped and the rest of the input kept: a"b"c becomes abc, whether the
    // text is typed or pasted.
    void quotesNeverEnter() {
        QFETCH(QString, name);
        QFETCH(bool, paste);
        QFETCH(QString, input);
        QFETCH(QString, shown);
        auto window = openWindow();
        QLineEdit* edit = field(*window, qPrintable(name));
        edit->setFocus();
        if (paste) {
            QGuiApplication::clipboard()->setText(input);
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(edit, input);
        }
        QCOMPARE(edit->text(), shown);
        // Typing goes on where the cursor is.
        QTest::keyClicks(edit, "!");
        QCOMPARE(edit->text(), shown + QLatin1Char('!'));
    }

    void browse_data() {
        QTest::addColumn<QString>("fileName");       // in the work folder; "" cancels the chooser
        QTest::addColumn<QString>("expectedShape");  // %1 stands for the work folder
        QTest::newRow("a chosen program gives its full path") << "mailer"
                                                              << "%1/mailer";
        QTest::newRow("a path with a blank stays one command word") << "my mailer"
                                                                    << "'%1/my mailer'";
        QTest::newRow("a cancelled chooser keeps the field") << ""
                                                             << "/usr/bin/kept";
    }
    void browse() {
        QFETCH(QString, fileName);
        QFETCH(QString, expectedShape);
        const QString folder = environment->workFolder();
        if (!fileName.isEmpty()) {
            // An empty file is enough, because the test chooses the program and does not run it.
            QFile program(folder + QLatin1Char('/') + fileName);
            QVERIFY(program.open(QIODevice::WriteOnly));
            program.close();
        }
        auto window = openWindow();
        // Text already in the field shows both outcomes: a chosen path replaces it, and a
        // cancelled chooser leaves it as it was.
        QTest::keyClicks(field(*window, "txtApp"), "/usr/bin/kept");
        QStringList filters;
        ModalDriver driver;
        // Queued before the click on Browse, because the click does not return until the chooser
        // has been answered.
        driver.expect("QFileDialog", [&](QWidget* w) {
            auto* dialog = static_cast<QFileDialog*>(w);
            // Copied while the chooser exists and compared after the click, where a failed check
            // ends the test itself and not just this handler.
            filters = dialog->nameFilters();
            if (fileName.isEmpty()) {
                dialog->reject();
                return;
            }
            chooseFile(dialog, folder + QLatin1Char('/') + fileName);
        });
        QTest::mouseClick(child<QPushButton>(window.get(), "cmdBrowse"), Qt::LeftButton);
        QVERIFY(driver.allAnswered());
        QCOMPARE(filters, (QStringList{"Executable (*.exe)", "All (*)"}));
        // The cancelled row has no %1, and QString::arg would warn about a missing place marker,
        // so that text is used as it is. The unquoted shape of the first row holds as long as the
        // work folder's own path needs no quotes.
        QCOMPARE(field(*window, "txtApp")->text(), expectedShape.contains(QLatin1String("%1"))
                                                       ? expectedShape.arg(folder)
                                                       : expectedShape);
        QVERIFY(window->isVisible());
    }

    // A path is turned into one word of a shell command. A plain path stays bare; one with a blank
    // or a character special to the shell is put in single quotes.
    void commandWords_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("word");
        QTest::newRow("plain path") << "/usr/bin/mutt"
                                    << "/usr/bin/mutt";
        QTest::newRow("blank") << "/opt/My Mail/run"
                               << "'/opt/My Mail/run'";
        // Nothing can be escaped inside single quotes, so the quoting ends, an escaped quote
        // follows, and quoting starts again: bo's becomes 'bo'\''s'.
        QTest::newRow("single quote") << "/opt/bo's/run"
                                      << "'/opt/bo'\\''s/run'";
        // Inside single quotes the shell treats the semicolon and $( ) as plain text, so the path
        // remains one word and nothing in it is run.
        QTest::newRow("shell characters stay characters") << "/tmp/a;b$(c)"
                                                          << "'/tmp/a;b$(c)'";
    }
    void commandWords() {
        QFETCH(QString, path);
        QFETCH(QString, word);
        QCOMPARE(MailOptionsWindow::commandWordFor(path), word);
    }

    // No control enables, disables or clears another.
    void controlsStayIndependent() {
        auto window = openWindow();
        QTest::keyClicks(field(*window, "txtInternet"), "r@example.org");
        QTest::keyClicks(field(*window, "txtApp"), "prog");
        // Method 0 is selected on first use, so beginning with 1 and ending with 0 makes each step
        // a real change of button.
        for (int i : {1, 2, 0}) {
            tick(option(*window, i));
            for (const char* name : {"txtInternet", "txtFile", "txtApp"}) {
                QVERIFY(field(*window, name)->isEnabled());
            }
        }
        tick(box(*window, "chkLaunch"));
        tick(box(*window, "chkLaunch"));
        QVERIFY(field(*window, "txtApp")->isEnabled());
        // Read after all the ticks, so a control that cleared a field on the way would be noticed
        // here.
        QCOMPARE(field(*window, "txtInternet")->text(), QStringLiteral("r@example.org"));
        QCOMPARE(field(*window, "txtApp")->text(), QStringLiteral("prog"));
    }
};

int main(int argc, char** argv) {
    Environment env;
    // Set before qExec, because the tests reach the work folder through this pointer. The
    // Environment is the first local and so outlives the application and the test.
    environment = &env;
    QApplication app(argc, argv);
    MailOptionsWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mailoptionswindow.moc"
