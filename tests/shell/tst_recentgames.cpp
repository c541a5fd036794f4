// File > Recent games on the real window: the files saved and opened come first, numbered, and
// are there again in the next run; choosing one opens it after the save question; one that is
// no longer there is taken off the list with a word why; Clear List empties it.
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QTest>

#include <optional>

#include "app/recentgames.h"
#include "app/settingsfile.h"
#include "record/game.h"
#include "shell/recentgamesmenu.h"
#include "windowfixture.h"

using namespace varnel;
using namespace varnel::boardtest;

namespace {

const QString SaveFirst = QStringLiteral("message question [Varnel]: Do you wish to save first?");

}  // namespace

class RecentGamesTest : public QObject {
    Q_OBJECT
    std::optional<Folders> m_folders;
    std::unique_ptr<OpenWindow> m_open;
    std::unique_ptr<BoardMouse> m_mouse;

    MainWindow& window() { return m_open->window; }
    varnel::Game& game() { return m_open->window.game(); }
    QAction* action(const char* name) { return window().findChild<QAction*>(QLatin1String(name)); }
    RecentGamesMenu* menu() { return window().recentGames(); }
    QString work(const QString& name) { return QDir(m_folders->workFolder()).filePath(name); }

    // The items of the submenu as shown, Clear List aside.
    QStringList items() {
        QStringList out;
        for (QAction* a : menu()->actions()) {
            if (a->objectName().startsWith(QLatin1String("menu_fr")) &&
                a->objectName() != QLatin1String("menu_frc") && !a->isSeparator()) {
                out.append(a->text());
            }
        }
        return out;
    }
    QAction* item(int n) { return menu()->findChild<QAction*>(QStringLiteral("menu_fr%1").arg(n)); }
    void saveAs(const QString& name) {
        ModalAnswerer answerer;
        answerer.answerFileDialog(name);
        action("menu_fa")->trigger();
        QVERIFY(answerer.allAnswered());
    }
    void renew() {
        m_mouse.reset();
        m_open.reset();
        m_open = std::make_unique<OpenWindow>();
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        m_mouse = std::make_unique<BoardMouse>(window());
    }

  private Q_SLOTS:
    void initTestCase() { m_folders.emplace(); }
    void init() {
        QFile::remove(QString::fromStdString(settingsFilePath()));
        QDir::setCurrent(m_folders->workFolder());
        renew();
    }
    void cleanup() {
        m_mouse->releaseHeld();
        m_mouse.reset();
        m_open.reset();
    }

    void savedAndOpenedFilesComeFirst() {
        QVERIFY(!action("menu_fr")->isEnabled());
        QCOMPARE(items(), QStringList());
        saveAs(QStringLiteral("first"));
        QVERIFY(action("menu_fr")->isEnabled());
        QCOMPARE(items(),
                 QStringList{QStringLiteral("&1 first.vrn  (%1)").arg(m_folders->workFolder())});
        QCOMPARE(item(1)->toolTip(), work(QStringLiteral("first.vrn")));

        // A second game, saved into a folder of its own and so known there by its name alone.
        QDir(m_folders->workFolder()).mkpath(QStringLiteral("club"));
        m_mouse->drag(52, 36);
        {
            ModalAnswerer answerer;
            answerer.answerMessage(QMessageBox::No);
            action("menu_fn")->trigger();
        }
        saveAs(work(QStringLiteral("club/second & last")));
        const QString club = work(QStringLiteral("club"));
        QCOMPARE(items(),
                 (QStringList{QStringLiteral("&1 second && last.vrn  (%1)").arg(club),
                              QStringLiteral("&2 first.vrn  (%1)").arg(m_folders->workFolder())}));

        // Opened through the dialog, the first goes to the top again.
        ModalAnswerer opener;
        opener.answerFileDialog(work(QStringLiteral("first.vrn")));
        action("menu_fo")->trigger();
        QVERIFY(opener.allAnswered());
        QVERIFY(items().at(0).startsWith(QLatin1String("&1 first.vrn")));

        // The next run offers the same list.
        renew();
        QCOMPARE(items().size(), 2);
        QVERIFY(items().at(0).startsWith(QLatin1String("&1 first.vrn")));
        QVERIFY(items().at(1).startsWith(QLatin1String("&2 second && last.vrn")));
    }

    void aChosenFileIsOpened() {
        saveAs(QStringLiteral("one"));
        m_mouse->drag(52, 36);
        QTest::keyClicks(window().titleBox(), "Two");
        saveAs(QStringLiteral("two"));
        QCOMPARE(items().size(), 2);
        QDir::setCurrent(m_folders->root());

        // The game is saved, so it asks nothing: the file opens as the open dialog opens it.
        item(2)->trigger();
        QCOMPARE(window().windowTitle(), QStringLiteral("Varnel (one.vrn)"));
        QCOMPARE(game().history.lastIndex(), 0);
        QCOMPARE(QDir::currentPath(), m_folders->workFolder());
        QVERIFY(items().at(0).startsWith(QLatin1String("&1 one.vrn")));

        // A changed game asks first; Cancel keeps it.
        m_mouse->drag(51, 35);
        ModalAnswerer answerer;
        answerer.answerMessage(QMessageBox::Cancel);
        item(2)->trigger();
        QCOMPARE(answerer.seen, QStringList{SaveFirst});
        QCOMPARE(window().windowTitle(), QStringLiteral("*Varnel (one.vrn)"));
        QCOMPARE(game().history.lastIndex(), 1);
        answerer.answerMessage(QMessageBox::No);
        item(2)->trigger();
        QCOMPARE(window().windowTitle(), QStringLiteral("Varnel (two.vrn)"));
        QCOMPARE(window().titleBox()->text(), QStringLiteral("Two"));
        QCOMPARE(game().history.lastIndex(), 1);
    }

    void aFileThatIsGoneIsTakenOffTheList() {
        saveAs(QStringLiteral("kept"));
        saveAs(QStringLiteral("gone"));
        QVERIFY(QFile::remove(work(QStringLiteral("gone.vrn"))));
        m_mouse->drag(52, 36);
        ModalAnswerer answerer;
        answerer.answerMessage(QMessageBox::Ok);
        item(1)->trigger();
        QCOMPARE(answerer.seen,
                 QStringList{QStringLiteral("message warning [Varnel]: The game file \"%1\" is no "
                                            "longer there. It has been taken off the list of "
                                            "recent games.")
                                 .arg(work(QStringLiteral("gone.vrn")))});
        QCOMPARE(items().size(), 1);
        QVERIFY(items().at(0).startsWith(QLatin1String("&1 kept.vrn")));
        // The game on the board is untouched, and nothing was asked about it.
        QCOMPARE(game().history.lastIndex(), 1);
        SettingsFile settings;
        QCOMPARE(RecentGames(settings).files(),
                 std::vector<std::string>{work(QStringLiteral("kept.vrn")).toStdString()});
    }

    void theListHoldsEightAndClearEmptiesIt() {
        for (int k = 1; k <= 10; ++k) {
            saveAs(QStringLiteral("game%1").arg(k));
        }
        const QStringList shown = items();
        QCOMPARE(shown.size(), 8);
        QVERIFY(shown.at(0).startsWith(QLatin1String("&1 game10.vrn")));
        QVERIFY(shown.at(7).startsWith(QLatin1String("&8 game3.vrn")));
        action("menu_frc")->trigger();
        QCOMPARE(items(), QStringList());
        QVERIFY(!action("menu_fr")->isEnabled());
        renew();
        QCOMPARE(items(), QStringList());
    }
};

QTEST_MAIN(RecentGamesTest)
#include "tst_recentgames.moc"
