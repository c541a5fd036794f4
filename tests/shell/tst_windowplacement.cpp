// Windows on a small screen with a high scale factor (twice the pixels per logical pixel, so
// the screen holds 480 by 360 logical pixels, less than the main window's design size): the
// main window opens smaller, the board shrinking with it, and stays playable; every window
// opens inside the screen; windows that cannot be resized offer no maximise.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>

#include "app/mailsetup.h"
#include "app/settingsfile.h"
#include "shell/aboutwindow.h"
#include "shell/centerwindow.h"
#include "shell/licensewindow.h"
#include "shell/mailoptionswindow.h"
#include "shell/mailprogresswindow.h"
#include "shell/mailsetupwindow.h"
#include "shell/notewindow.h"
#include "shell/windowlayout.h"
#include "windowfixture.h"

using namespace varnel;
using namespace varnel::boardtest;

namespace {

QString describe(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

}  // namespace

class WindowPlacementTest : public QObject {
    Q_OBJECT
    std::optional<Folders> m_folders;

    static QRect room() { return QGuiApplication::primaryScreen()->availableGeometry(); }

  private Q_SLOTS:
    void initTestCase() {
        m_folders.emplace();
        QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
        QCOMPARE(room().size(), QSize(480, 360));
    }

    void theMainWindowOpensSmallerAndFits() {
        OpenWindow open;
        MainWindow& window = open.window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const double dpi = window.dotsPerInch();
        const QSize design = layout::designSize(1.0, dpi);
        QWidget* client = window.centralWidget();
        QVERIFY2(room().contains(window.frameGeometry()),
                 qPrintable(describe(window.frameGeometry()) + QStringLiteral(" on ") +
                            describe(room())));
        QVERIFY(client->width() < design.width() || client->height() < design.height());
        // The whole design shrinks by one scale: the board, the list and the strip all fit.
        const double scale = window.board().scale();
        QVERIFY2(scale < 1.0 && scale >= layout::SmallestScale, qPrintable(QString::number(scale)));
        const QList<QWidget*> parts{&window.board(), window.moveList(), window.titleBox(),
                                    window.moveBox()};
        for (QWidget* part : parts) {
            QVERIFY2(client->rect().contains(part->geometry()),
                     qPrintable(part->objectName() + QStringLiteral(" at ") +
                                describe(part->geometry())));
        }
        QVERIFY(window.statusBar()->isVisible());
        QVERIFY(window.board().cellRect(63).bottom() < window.board().height());

        // Still a board to play on.
        BoardMouse mouse(window);
        mouse.drag(52, 36);
        QCOMPARE(shown(window, 36), QStringLiteral("P"));
        QCOMPARE(paintedLetter(window.board(), 36), QStringLiteral("P"));
        mouse.click(12);
        mouse.click(28);
        QCOMPARE(window.moveList()->lines(), std::vector<std::string>{" 1. e2-e4, \te7-e5"});

        // Made larger than the screen allows, it takes the design again.
        window.resize(window.size() + design - client->size());
        QTRY_COMPARE(client->size(), design);
        QCOMPARE(window.board().scale(), 1.0);
    }

    void aKeptLargeSizeIsCutToTheSmallScreen() {
        {
            SettingsFile settings;
            settings.WriteProfile("window", "ClientWidth", "20000");
            settings.WriteProfile("window", "ClientHeight", "20000");
        }
        OpenWindow open;
        QVERIFY(QTest::qWaitForWindowExposed(&open.window));
        QVERIFY2(room().contains(open.window.frameGeometry()),
                 qPrintable(describe(open.window.frameGeometry())));
        QFile::remove(QString::fromStdString(settingsFilePath()));
    }

    void everyWindowOpensInsideTheScreen_data() {
        QTest::addColumn<QString>("window");
        for (const char* name : {"About", "licence", "Mail Setup", "Mail Options", "note"}) {
            QTest::newRow(name) << QString::fromLatin1(name);
        }
    }

    void everyWindowOpensInsideTheScreen() {
        QFETCH(QString, window);
        OpenWindow open;
        MainWindow& main = open.window;
        QRect seenAt;
        QSize fixedMinimum;
        QSize fixedMaximum;
        Qt::WindowFlags flags;
        ModalAnswerer answerer;
        answerer.then([&](QWidget* w) {
            seenAt = w->frameGeometry();
            fixedMinimum = w->minimumSize();
            fixedMaximum = w->maximumSize();
            flags = w->windowFlags();
            w->close();
        });
        if (window == QLatin1String("About")) {
            showAbout(&main, open.app.settings());
        } else if (window == QLatin1String("licence")) {
            LicenseWindow licence(open.app.errors(), &main);
            licence.exec();
        } else if (window == QLatin1String("Mail Setup")) {
            MailSetupWindow setup(open.app.settings(), open.app.MailAccount, open.passwords, &main);
            setup.exec();
        } else if (window == QLatin1String("Mail Options")) {
            MailOptionsWindow options(main.game(), open.app.settings(), &main);
            options.exec();
        } else {
            NoteWindow note(&main);
            note.exec();
        }
        QVERIFY(answerer.allAnswered());
        // Inside the room the screen leaves, in each direction wholly where it fits, else from
        // the room's left or top edge.
        const QRect r = room();
        if (seenAt.width() <= r.width()) {
            QVERIFY2(seenAt.left() >= r.left() && seenAt.right() <= r.right(),
                     qPrintable(describe(seenAt)));
        } else {
            QVERIFY2(seenAt.left() == r.left(), qPrintable(describe(seenAt)));
        }
        if (seenAt.height() <= r.height()) {
            QVERIFY2(seenAt.top() >= r.top() && seenAt.bottom() <= r.bottom(),
                     qPrintable(describe(seenAt)));
        } else {
            QVERIFY2(seenAt.top() == r.top(), qPrintable(describe(seenAt)));
        }
        // Fixed in size, and so without a maximise button.
        QCOMPARE(fixedMinimum, fixedMaximum);
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::CustomizeWindowHint);
    }

    void theFixedSmallWindowsHaveNoMaximise() {
        OpenWindow open;
        PromotionDialog chooser(true, &open.window);
        MailProgressWindow progress(&open.window);
        const QList<QWidget*> windows{&chooser, &progress};
        for (QWidget* w : windows) {
            QVERIFY2(!(w->windowFlags() & Qt::WindowMaximizeButtonHint),
                     w->metaObject()->className());
        }
    }

    void aWindowLargerThanTheScreenKeepsItsTitleBarOnIt() {
        QWidget big;
        big.resize(room().width() + 300, room().height() + 200);
        big.show();
        QVERIFY(QTest::qWaitForWindowExposed(&big));
        centerWindow(&big);
        QCOMPARE(big.frameGeometry().topLeft(), room().topLeft());
        // A small one is centred, inside.
        QWidget small;
        small.resize(100, 80);
        small.show();
        QVERIFY(QTest::qWaitForWindowExposed(&small));
        centerWindow(&small);
        QVERIFY(room().contains(small.frameGeometry()));
        QVERIFY(qAbs(small.frameGeometry().center().x() - room().center().x()) <= 1);
    }
};

// The screen is the offscreen platform's, described in a file of the test's own: 960 by 720
// pixels at 192 dots per inch, which Qt shows as 480 by 360 logical pixels at twice the density.
int main(int argc, char** argv) {
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("screen.json"));
    {
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) {
            return 2;
        }
        file.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 960, "height": 720,)"
                   R"( "logicalDpi": 192, "logicalBaseDpi": 96, "dpr": 1}]})");
    }
    const QByteArray platform = "offscreen:configfile=" + QFile::encodeName(config);
    QList<QByteArray> arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(argv[i]);
    }
    arguments.append("-platform");
    arguments.append(platform);
    QList<char*> pointers;
    for (QByteArray& a : arguments) {
        pointers.append(a.data());
    }
    int count = static_cast<int>(pointers.size());
    QApplication app(count, pointers.data());
    WindowPlacementTest test;
    // The test's own options only: the platform's are Qt's.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowplacement.moc"
