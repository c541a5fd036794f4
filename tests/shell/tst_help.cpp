// The help window on real widgets: Help > Contents opens it at the contents page, every link and
// picture of every page resolves to a bundled page or picture, and links, Back and Forward move
// through the pages by real key presses and clicks.

#include <QImageReader>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QToolButton>
#include <QtTest>

#include <set>

#include "shell/helpwindow.h"
#include "tst_artsupport.h"

using namespace varnel;
using namespace varnel::arttest;

namespace {

// Loads the bundled help pages into text browsers and checks both the pages and the window that
// shows them. The page tests pass a loaded browser to contentOf, which walks its document and
// gathers links, pictures and anchors into a PageContent to be compared with the files under
// ":/help". The window tests go through showHelpContents and openHelpWindow, which share one open
// window, so cleanup closes it after each test. Closing only schedules the deletion, so a test
// that expects the window to be gone first delivers the deferred delete events.
struct PageContent {
    QList<QUrl> links;
    QList<QUrl> pictures;
    QStringList anchors;
};

// What a page shown in a browser links to (resolved against the page), the pictures it shows
// and the anchor names it defines.
PageContent contentOf(const QTextBrowser& browser) {
    PageContent content;
    const QUrl page = browser.source();
    for (QTextBlock block = browser.document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            // Taken from every fragment, because an anchor that only names a place has no href and
            // would not pass the link test below.
            content.anchors.append(format.anchorNames());
            if (format.isAnchor() && !format.anchorHref().isEmpty()) {
                // A relative href is completed from the page's own address: "files.html" on
                // qrc:/help/index.html becomes qrc:/help/files.html, and a bare "#name" keeps the
                // page and adds the fragment. Text split over several fragments lists its link
                // more than once, which the callers tolerate.
                content.links.append(page.resolved(QUrl(format.anchorHref())));
            }
            // Not an else branch: a picture inside a link carries both formats and has to land in
            // both lists.
            if (format.isImageFormat()) {
                content.pictures.append(page.resolved(QUrl(format.toImageFormat().name())));
            }
        }
    }
    return content;
}

// Turns a qrc address into the ":" path that QFile and QImageReader open. Only the path is used,
// so qrc:/help/files.html#top gives ":/help/files.html".
QString resourceOf(const QUrl& url) {
    return QLatin1Char(':') + url.path();
}

// Looks the browser up by object name and gives null when there is none. The callers use the
// result unchecked, so renaming the widget crashes these tests instead of failing them.
QTextBrowser* browserOf(HelpWindow* window) {
    return window->findChild<QTextBrowser*>(QStringLiteral("helpBrowser"));
}

QToolButton* buttonOf(HelpWindow* window, const char* name) {
    return window->findChild<QToolButton*>(QLatin1String(name));
}

void closeHelp() {
    if (HelpWindow* window = openHelpWindow()) {
        window->close();
        // Deletes the closed window now instead of at some later turn of the event loop, so the
        // next test does not start with the old one pending.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QStringList helpPages() {
    QStringList pages = QDir(QStringLiteral(":/help")).entryList({QStringLiteral("*.html")});
    // QString order, the same order in which std::set iterates, so that
    // everyPageIsReachableFromTheContents can compare the two lists directly.
    pages.sort();
    return pages;
}

}  // namespace

class HelpWindowTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase() {
        // The pages are bundled once the help window's code has run.
        HelpWindow probe;
        // Guards the data-driven tests: with no pages found, everyLinkResolves_data would add no
        // rows and nothing would be checked.
        QVERIFY(helpPages().contains(QStringLiteral("index.html")));
    }

    // Qt Test calls this after each test function and each data row, also when a failed check has
    // left the test early.
    void cleanup() { closeHelp(); }

    void opensAtItsContents() {
        QWidget mainWindow;
        mainWindow.show();
        showHelpContents(&mainWindow);
        HelpWindow* window = openHelpWindow();
        QVERIFY(window != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(window->isWindow());
        QCOMPARE(browserOf(window)->source(), HelpWindow::contentsUrl());
        QCOMPARE(window->windowTitle(), QStringLiteral("Varnel Help - Contents"));
        QVERIFY(browserOf(window)->toPlainText().contains(QStringLiteral("Contents")));
        // Saving does not create missing folders, so the folder has to exist before the picture is
        // written.
        QDir().mkpath(QStringLiteral(VARNEL_SCREENSHOT_DIR));
        QVERIFY(window->grab().save(QStringLiteral(VARNEL_SCREENSHOT_DIR "/help.png")));

        // Asked again while open, after moving on: the same window, back at its contents.
        browserOf(window)->setSource(QUrl(QStringLiteral("qrc:/help/files.html")));
        showHelpContents(&mainWindow);
        QCOMPARE(openHelpWindow(), window);
        QCOMPARE(browserOf(window)->source(), HelpWindow::contentsUrl());

        // Closed, it is gone; the next request opens a fresh one.
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // From here on the local window pointer dangles, so the lines below ask openHelpWindow
        // again.
        QCOMPARE(openHelpWindow(), nullptr);
        // Without a main window there is nothing to lie beside, yet the help must still open.
        showHelpContents(nullptr);
        QVERIFY(openHelpWindow() != nullptr);
        QCOMPARE(browserOf(openHelpWindow())->source(), HelpWindow::contentsUrl());
    }

    void placeBeside_data() {
        QTest::addColumn<QRect>("beside");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("expected");
        // The main window ends at 100 + 540 = 640, and 640 + 600 = 1240 still fits the 1280 wide
        // screen.
        QTest::newRow("room on the right")
            << QRect(100, 200, 540, 450) << QSize(600, 500) << QPoint(640, 200);
        // Only 1280 - 1240 = 40 pixels are free on the right, but 700 on the left, so x is 700 -
        // 600 = 100.
        QTest::newRow("room only on the left")
            << QRect(700, 100, 540, 450) << QSize(600, 500) << QPoint(100, 100);
        // 400 pixels are free on the left and 340 on the right, both under 600. The left is wider,
        // but 400 - 600 = -200 lies off the screen and is raised to 0.
        QTest::newRow("room on neither side: the wider one, on the screen")
            << QRect(400, 100, 540, 450) << QSize(600, 500) << QPoint(0, 100);
        // Starting at 800, a height of 500 would end at 1300, so y drops to 1024 - 500 = 524.
        QTest::newRow("low on the screen: kept on it")
            << QRect(100, 800, 540, 200) << QSize(600, 500) << QPoint(640, 524);
    }
    void placeBeside() {
        QFETCH(QRect, beside);
        QFETCH(QSize, size);
        QFETCH(QPoint, expected);
        // A fixed screen rectangle keeps the expected points independent of the display the test
        // runs on.
        QCOMPARE(HelpWindow::placeBeside(beside, size, QRect(0, 0, 1280, 1024)), expected);
    }

    // Opened from the main window, the help lies beside it, not over the board.
    void opensBesideTheMainWindowAndEscapeClosesIt() {
        // A narrow main window at the screen's left leaves room beside it.
        QWidget mainWindow;
        mainWindow.resize(100, 300);
        mainWindow.move(0, 20);
        mainWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
        showHelpContents(&mainWindow);
        // A QPointer turns null when its object is deleted, which is how the end of the test sees
        // that Escape destroyed the window.
        QPointer<HelpWindow> window = openHelpWindow();
        QVERIFY(window != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QRect room = mainWindow.screen()->availableGeometry();
        // Both right edges are inclusive, so their difference is the number of free columns: 1279
        // - 99 = 1180 for a 1280 wide screen and a frame 100 wide at x 0. Checked first, so that a
        // small screen is reported as such and not as wrong placement.
        QVERIFY2(
            window->frameGeometry().width() <= room.right() - mainWindow.frameGeometry().right(),
            "the screen is too narrow for the test");
        QCOMPARE(window->frameGeometry().top(), mainWindow.frameGeometry().top());
        QVERIFY2(!window->frameGeometry().intersects(mainWindow.frameGeometry()),
                 qPrintable(QStringLiteral("help %1,%2 over the main window")
                                .arg(window->x())
                                .arg(window->y())));
        // Sent to the browser, not the window, since that is where the keyboard focus is while
        // reading.
        QTest::keyClick(browserOf(window), Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
        QCOMPARE(openHelpWindow(), nullptr);
    }

    void everyLinkResolves_data() {
        QTest::addColumn<QString>("page");
        for (const QString& page : helpPages()) {
            // One row per page, so that a failure names the page it happened on.
            QTest::newRow(qPrintable(page)) << page;
        }
    }

    void everyLinkResolves() {
        QFETCH(QString, page);
        QTextBrowser browser;
        browser.setSource(QUrl(QStringLiteral("qrc:/help/") + page));
        // A page that could not be loaded has no title either, so this also stops an empty
        // document from passing the loops below.
        QVERIFY(!browser.documentTitle().isEmpty());
        const PageContent content = contentOf(browser);
        // Every page but the contents leads back to it.
        if (page != QLatin1String("index.html")) {
            QVERIFY(content.links.contains(HelpWindow::contentsUrl()));
        }
        for (const QUrl& link : content.links) {
            const QString name = link.toString();
            QCOMPARE(link.scheme(), QStringLiteral("qrc"));
            QVERIFY2(link.path().startsWith(QStringLiteral("/help/")), qPrintable(name));
            QVERIFY2(QFile::exists(resourceOf(link)), qPrintable(name));
            if (link.hasFragment()) {
                // The target is loaded without the fragment because only the anchor names it
                // defines matter. A link within the same page takes this path too.
                QTextBrowser target;
                target.setSource(link.adjusted(QUrl::RemoveFragment));
                QVERIFY2(contentOf(target).anchors.contains(link.fragment()), qPrintable(name));
            }
        }
        for (const QUrl& picture : content.pictures) {
            const QString name = picture.toString();
            QVERIFY2(QFile::exists(resourceOf(picture)), qPrintable(name));
            // Existing is not enough: the picture must also decode, which needs a reader for its
            // format.
            QVERIFY2(!QImageReader(resourceOf(picture)).read().isNull(), qPrintable(name));
        }
    }

    void everyPageIsReachableFromTheContents() {
        std::set<QString> reached;
        QList<QUrl> queue = {HelpWindow::contentsUrl()};
        while (!queue.isEmpty()) {
            // Links to different places on one page must count as the same page.
            const QUrl url = queue.takeFirst().adjusted(QUrl::RemoveFragment);
            const QString name = url.fileName();
            // Pages link back to the contents, so without skipping the ones already seen the queue
            // would never run empty.
            if (!reached.insert(name).second) {
                continue;
            }
            QTextBrowser browser;
            browser.setSource(url);
            queue.append(contentOf(browser).links);
        }
        const QStringList pages = helpPages();
        // Fails both ways: a bundled page nobody links to is missing on the left, and a linked
        // page that is not bundled is extra there.
        QCOMPARE(QStringList(reached.begin(), reached.end()), pages);
    }

    void topicsOfTheContents_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("title");
        QTest::newRow("how to play") << "playing.html"
                                     << "Playing a move";
        QTest::newRow("take back") << "takeback.html"
                                   << "Taking a move back";
        QTest::newRow("save and open") << "files.html"
                                       << "Saving and opening games";
        QTest::newRow("other chess programs") << "pgn.html"
                                              << "Other chess programs: PGN";
        QTest::newRow("set up mail") << "mailsetup.html"
                                     << "Setting up your mail account";
        QTest::newRow("send") << "sending.html"
                              << "Sending a game";
        QTest::newRow("fetch") << "fetching.html"
                               << "Fetching the reply";
    }

    void topicsOfTheContents() {
        QFETCH(QString, page);
        QFETCH(QString, title);
        QTextBrowser contents;
        contents.setSource(HelpWindow::contentsUrl());
        // Whole addresses are compared, so a contents link that carries a fragment would not
        // count.
        QVERIFY(contentOf(contents).links.contains(QUrl(QStringLiteral("qrc:/help/") + page)));
        QTextBrowser topic;
        topic.setSource(QUrl(QStringLiteral("qrc:/help/") + page));
        QCOMPARE(topic.documentTitle(), title);
    }

    void keysAndButtonsMoveThroughThePages() {
        showHelpContents(nullptr);
        HelpWindow* window = openHelpWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTextBrowser* browser = browserOf(window);
        QToolButton* back = buttonOf(window, "cmdBack");
        QToolButton* forward = buttonOf(window, "cmdForward");
        QToolButton* contents = buttonOf(window, "cmdContents");
        QVERIFY(back != nullptr && forward != nullptr && contents != nullptr);
        QVERIFY(!back->isEnabled());
        QVERIFY(!forward->isEnabled());

        // Tab picks the first link of the contents, Return follows it.
        browser->setFocus();
        QTest::keyClick(browser, Qt::Key_Tab);
        QTest::keyClick(browser, Qt::Key_Return);
        // Holds only while playing.html is the first link on the contents page.
        QCOMPARE(browser->source(), QUrl(QStringLiteral("qrc:/help/playing.html")));
        QCOMPARE(window->windowTitle(), QStringLiteral("Varnel Help - Playing a move"));
        QVERIFY(back->isEnabled());

        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(browser->source(), HelpWindow::contentsUrl());
        QVERIFY(forward->isEnabled());
        QTest::mouseClick(forward, Qt::LeftButton);
        QCOMPARE(browser->source(), QUrl(QStringLiteral("qrc:/help/playing.html")));
        QTest::mouseClick(contents, Qt::LeftButton);
        QCOMPARE(browser->source(), HelpWindow::contentsUrl());

        QTest::mouseClick(buttonOf(window, "cmdClose"), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(openHelpWindow(), nullptr);
    }

    void linksOutsideTheHelpAreNotFollowed_data() {
        QTest::addColumn<QUrl>("link");
        QTest::newRow("web page") << QUrl(QStringLiteral("https://example.com/"));
        QTest::newRow("local file") << QUrl(QStringLiteral("file:///etc/passwd"));
        QTest::newRow("mail address") << QUrl(QStringLiteral("mailto:someone@example.com"));
        // Has the same scheme as the help pages, so checking the scheme alone would let it
        // through.
        QTest::newRow("picture resource") << QUrl(QStringLiteral("qrc:/art/wk.svg"));
        // Resolved against the contents page this becomes qrc:/art/board.svg, outside /help/.
        QTest::newRow("out of the folder") << QUrl(QStringLiteral("../art/board.svg"));
    }

    void linksOutsideTheHelpAreNotFollowed() {
        QFETCH(QUrl, link);
        showHelpContents(nullptr);
        QTextBrowser* browser = browserOf(openHelpWindow());
        // The signal is emitted by hand because everyLinkResolves allows no such link on a bundled
        // page, so there is none to click.
        Q_EMIT browser->anchorClicked(link);
        QCOMPARE(browser->source(), HelpWindow::contentsUrl());
    }
};

int main(int argc, char** argv) {
    // Declared first, so it is constructed before the application and destroyed after it.
    Environment env;
    QApplication app(argc, argv);
    HelpWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_help.moc"
