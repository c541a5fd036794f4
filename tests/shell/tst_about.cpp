// The About window on real widgets: only its texts and OK, the copyright holder taken from the
// settings file, a fixed tool window centred on the screen, and the ways it closes.

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include "app/settingsfile.h"
#include "shell/aboutwindow.h"
#include "shell/windowlayout.h"
#include "tst_artsupport.h"

using namespace varnel;
using namespace varnel::arttest;

namespace {

// Looked up on each call rather than kept in a static, so the path is not asked for before main
// has built the Environment that sets XDG_CONFIG_HOME.
QString settingsPath() {
    return QString::fromStdString(settingsFilePath());
}

// Returns nothing because QVERIFY leaves by a plain return; a failure here ends this helper and
// marks the running test as failed.
void writeSettings(const QByteArray& content) {
    // Opening a file for writing does not create its folder, so the folder is made first.
    QDir().mkpath(QFileInfo(settingsPath()).absolutePath());
    QFile file(settingsPath());
    // Truncate drops whatever an earlier file held, and without the Text flag the bytes, UTF-8
    // included, land as given.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Every text the window shows, by the object name of the control that shows it.
QMap<QString, QString> shownTexts(QWidget& window) {
    QMap<QString, QString> texts;
    for (QWidget* child : window.findChildren<QWidget*>()) {
        // A child counts as visible only once its window is shown, so call this after show();
        // before that the map comes back empty.
        if (!child->isVisible()) {
            continue;
        }
        if (auto* label = qobject_cast<QLabel*>(child)) {
            texts.insert(label->objectName(), label->text());
        } else if (auto* button = qobject_cast<QAbstractButton*>(child)) {
            texts.insert(button->objectName(), button->text());
        } else {
            // Any other visible control is entered with an empty text, so a control nobody expects
            // still shows up as an extra key in the comparison.
            texts.insert(child->objectName(), QString());
        }
    }
    return texts;
}

}  // namespace

// Two ways lead to the window here: some tests build an AboutWindow and measure it directly,
// others call showAbout, which blocks, and let a ModalScript act on the window meanwhile.
class AboutWindowTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so no row sees the settings
    // written by the one before it.
    void init() { QFile::remove(settingsPath()); }

    // The other tests delete and overwrite this file, so it has to lie under the folder set by
    // Environment.
    void settingsLieInTheTestFolder() {
        QVERIFY(settingsPath().startsWith(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"))));
    }

    void showsOnlyItsTexts_data() {
        QTest::addColumn<QString>("holder");
        QTest::newRow("default holder") << QStringLiteral("the Varnel developers");
        QTest::newRow("a person") << QStringLiteral("Ada Lovelace");
        QTest::newRow("markup shown as typed") << QStringLiteral("<b>Club</b> & <i>friends</i>");
        QTest::newRow("long name that wraps") << QStringLiteral(
            "The Correspondence Chess Circle of the Upper Rhine Valley and "
            "its Friends in the Neighbouring Villages");
    }

    void showsOnlyItsTexts() {
        QFETCH(QString, holder);
        AboutWindow window(holder);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(window.windowTitle(), QStringLiteral("About Varnel"));
        // The whole map is compared, so a missing control, an additional one and a changed text
        // all fail. Picture1 shows no text and stands with an empty one.
        const QMap<QString, QString> expected = {
            {QStringLiteral("Picture1"), QString()},
            {QStringLiteral("Label1"), QStringLiteral("Varnel 2.0")},
            {QStringLiteral("lblCopyright"), QStringLiteral("Copyright \u00A9 2026 ") + holder},
            {QStringLiteral("Command1"), QStringLiteral("&OK")},
        };
        QCOMPARE(shownTexts(window), expected);
        // text() returns the same string whatever the format, so the comparison above cannot tell
        // whether the tags of the markup row are drawn as typed; the plain format settles that.
        QCOMPARE(window.noticeLabel()->textFormat(), Qt::PlainText);

        // Everything lies inside the window, the notice however long the holder's name.
        for (QWidget* child : window.findChildren<QWidget*>()) {
            QVERIFY2(window.rect().contains(child->geometry()), qPrintable(child->objectName()));
        }
        QLabel* notice = window.noticeLabel();
        // heightForWidth is the height the wrapped text needs at the label's present width; a
        // lower label would cut off the last lines.
        QVERIFY(notice->height() >= notice->heightForWidth(notice->width()));
    }

    // The notice with the program's own holder is one line, never broken inside the name.
    void theDefaultNoticeIsOneLine() {
        AboutWindow window(QString::fromLatin1(AboutWindow::DefaultHolder));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QLabel* notice = window.noticeLabel();
        QVERIFY2(notice->fontMetrics().horizontalAdvance(notice->text()) <= notice->width(),
                 qPrintable(QStringLiteral("%1 pixels of text in %2")
                                .arg(notice->fontMetrics().horizontalAdvance(notice->text()))
                                .arg(notice->width())));
        QCOMPARE(notice->heightForWidth(notice->width()), notice->fontMetrics().height());
    }

    void pictureShowsTheIcon() {
        AboutWindow window(QString::fromLatin1(AboutWindow::DefaultHolder));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Saving an image does not create missing folders.
        QDir().mkpath(QStringLiteral(VARNEL_SCREENSHOT_DIR));
        QVERIFY(window.grab().save(QStringLiteral(VARNEL_SCREENSHOT_DIR "/about.png")));
        auto* picture = window.findChild<QWidget*>(QStringLiteral("Picture1"));
        QVERIFY(picture != nullptr);
        const QImage image = picture->grab().toImage();
        const QColor background = window.palette().color(QPalette::Window);
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Whatever differs from the window's background counts as painted by the picture.
                if (QColor(image.pixel(x, y)) != background) {
                    ++drawn;
                }
            }
        }
        // More than a third of the pixels must be painted: for a 32 by 32 image 1024 / 3 gives
        // 341, so 342 are enough. Both counts come from the grabbed image, so the screen's scaling
        // does not matter.
        QVERIFY2(drawn > image.width() * image.height() / 3, qPrintable(QString::number(drawn)));
    }

    void holderComesFromTheSettings_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("holder");
        QTest::newRow("no settings file")
            << QByteArray() << QStringLiteral("the Varnel developers");
        QTest::newRow("holder named") << QByteArray("[about]\nCopyrightHolder=Ada Lovelace\n")
                                      << QStringLiteral("Ada Lovelace");
        QTest::newRow("blanks around the name")
            << QByteArray("[about]\nCopyrightHolder=   Ada Lovelace  \n")
            << QStringLiteral("Ada Lovelace");
        QTest::newRow("empty value")
            << QByteArray("[about]\nCopyrightHolder=\n") << QStringLiteral("the Varnel developers");
        QTest::newRow("only blanks") << QByteArray("[about]\nCopyrightHolder=    \n")
                                     << QStringLiteral("the Varnel developers");
        // The key stands under [mail] while [about] exists without it, so a lookup that ignored
        // sections would wrongly find Someone Else.
        QTest::newRow("key of another section")
            << QByteArray("[mail]\nCopyrightHolder=Someone Else\n[about]\nOther=1\n")
            << QStringLiteral("the Varnel developers");
        QTest::newRow("among other sections")
            << QByteArray(
                   "[mail]\ntxtUserName=Bob\n[about]\nCopyrightHolder=Chess Club\n"
                   "[default]\noptMail= 1\n")
            << QStringLiteral("Chess Club");
        // The two bytes C3 B6 have to come back as the single character U+00F6, which fails if the
        // file is read as Latin-1.
        QTest::newRow("not ASCII")
            << QByteArray("[about]\nCopyrightHolder=J\xc3\xb6rg M\xc3\xbcller\n")
            << QStringLiteral("J\u00f6rg M\u00fcller");
    }

    void holderComesFromTheSettings() {
        QFETCH(QByteArray, settings);
        QFETCH(QString, holder);
        // Empty content stands for no file at all, not for an empty file.
        if (!settings.isEmpty()) {
            writeSettings(settings);
        }
        // Opened the way the Help menu opens it: modal, returning when closed with OK.
        QString notice;
        // Set up before showAbout, which does not return until the window closes; the script's
        // timer fires inside that modal loop.
        ModalScript script;
        script.on("ABOUT", [&](QWidget* top) {
            auto* window = qobject_cast<AboutWindow*>(top);
            QVERIFY(window != nullptr);
            notice = window->noticeLabel()->text();
            QTest::mouseClick(window->okButton(), Qt::LeftButton);
        });
        showAbout(nullptr);
        QVERIFY(script.finished());
        QCOMPARE(notice, AboutWindow::copyrightNotice(holder));

        // The same through a settings file handed over.
        const SettingsFile file;
        QCOMPARE(AboutWindow::copyrightHolder(file), holder);
        // Reading the holder writes nothing.
        QCOMPARE(QFile::exists(settingsPath()), !settings.isEmpty());
    }

    void fixedCentredToolWindow() {
        AboutWindow window(QStringLiteral("x"));
        QVERIFY(window.windowFlags().testFlag(Qt::Tool));
        QVERIFY(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(window.isModal());
        // Equal minimum and maximum sizes leave the user nothing to resize.
        QCOMPARE(window.minimumSize(), window.maximumSize());
        const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
        QCOMPARE(window.width(), layout::toPixels(4620, dpi));
        // OK at the bottom right: under every text, its right edge on the notice's, with the
        // window's margin below it.
        const QRect ok = window.okButton()->geometry();
        QCOMPARE(ok.right(), window.noticeLabel()->geometry().right());
        QVERIFY(ok.top() > window.noticeLabel()->geometry().bottom());
        QVERIFY(ok.top() >
                window.findChild<QWidget*>(QStringLiteral("Picture1"))->geometry().bottom());
        // QRect::bottom() is the last row inside the rectangle, hence the 1: in a window 200 high,
        // a button from row 160 to row 184 leaves 200 - 1 - 184 = 15 rows below it.
        QCOMPARE(window.height() - 1 - ok.bottom(), layout::toPixels(240, dpi));
        QVERIFY(ok.width() >= window.okButton()->sizeHint().width());
        QVERIFY(window.font().bold());

        // The checks above ran on the unshown window, so its layout has to be complete after
        // construction; the position is judged once it is on screen.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect screen = window.screen()->geometry();
        const QRect frame = window.frameGeometry();
        // The exact centre can fall on half a pixel: a frame 301 wide on a screen 1920 wide
        // belongs at 809.5, and both 809 and 810 pass.
        QVERIFY(qAbs(frame.left() - (screen.width() / 2.0 - frame.width() / 2.0)) <= 1);
        QVERIFY(qAbs(frame.top() - (screen.height() / 2.0 - frame.height() / 2.0)) <= 1);
    }

    void closes_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("OK clicked") << QStringLiteral("click");
        QTest::newRow("OK by its access key") << QStringLiteral("alt+o");
        QTest::newRow("Enter on the default button") << QStringLiteral("enter");
        QTest::newRow("close box") << QStringLiteral("close");
        QTest::newRow("Escape") << QStringLiteral("escape");
    }

    void closes() {
        QFETCH(QString, how);
        bool seen = false;
        ModalScript script;
        script.on("ABOUT", [&](QWidget* top) {
            auto* window = qobject_cast<AboutWindow*>(top);
            QVERIFY(window != nullptr);
            seen = true;
            if (how == QLatin1String("click")) {
                QTest::mouseClick(window->okButton(), Qt::LeftButton);
            } else if (how == QLatin1String("alt+o")) {
                QTest::keyClick(window, Qt::Key_O, Qt::AltModifier);
            } else if (how == QLatin1String("enter")) {
                // The key goes to the window, not to the button, so it closes only if Return
                // reaches OK as the default.
                QTest::keyClick(window, Qt::Key_Return);
            } else if (how == QLatin1String("close")) {
                window->close();
            } else {
                // The remaining row, "escape", ends up here.
                QTest::keyClick(window, Qt::Key_Escape);
            }
        });
        showAbout(nullptr);
        // finished() turns true when the step is taken from the script, before its posted action
        // runs; seen proves that the action itself ran and found an AboutWindow.
        QVERIFY(seen);
        QVERIFY(script.finished());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }
};

// Written out because env must exist before the QApplication. Locals are destroyed in reverse
// order, so the temporary folder goes last, after the test object and the application.
int main(int argc, char** argv) {
    Environment env;
    QApplication app(argc, argv);
    AboutWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_about.moc"
