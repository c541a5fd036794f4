// View > Notation on the real window: the move list in coordinates, SAN or SAN with figurines,
// the history read as chess up to the half-move that left chess and the coordinates from there;
// a move changes its own line; the choice is kept for the next start.
#include <QAction>
#include <QMenu>
#include <QTest>

#include <memory>
#include <optional>

#include "app/settingsfile.h"
#include "core/orientation.h"
#include "record/game.h"
#include "shell/movelistwidget.h"
#include "windowfixture.h"

using namespace varnel;
using namespace varnel::boardtest;

class NotationTest : public QObject {
    Q_OBJECT
    std::optional<Folders> m_folders;
    std::unique_ptr<OpenWindow> m_open;
    std::unique_ptr<BoardMouse> m_mouse;

    MainWindow& window() { return m_open->window; }
    Game& game() { return m_open->window.game(); }
    QAction* item(const char* name) { return window().findChild<QAction*>(QLatin1String(name)); }
    int cell(const char* square) {
        return cellOfSquareName(square, game().board.position().orientation)->index();
    }
    void drag(const char* from, const char* to) { m_mouse->drag(cell(from), cell(to)); }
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
        renew();
    }
    void cleanup() {
        m_mouse->releaseHeld();
        m_mouse.reset();
        m_open.reset();
    }

    void theListIsWrittenAsChosen_data() {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("coordinates") << "menu_vnc"
                                     << QStringList{" 1. e2-e4, \te7-e5", " 2. f1-c4, \tb8-c6",
                                                    " 3. d1-h5, \tg8-f6", " 4. h5-f7, \t"};
        QTest::newRow("SAN") << "menu_vns"
                             << QStringList{" 1. e4, \te5", " 2. Bc4, \tNc6", " 3. Qh5, \tNf6",
                                            " 4. Qxf7#, \t"};
        QTest::newRow("figurines") << "menu_vnf"
                                   << QStringList{" 1. e4, \te5", " 2. \u2657c4, \t\u2658c6",
                                                  " 3. \u2655h5, \t\u2658f6", " 4. \u2655xf7#, \t"};
    }

    void theListIsWrittenAsChosen() {
        QFETCH(QString, choice);
        QFETCH(QStringList, lines);
        QVERIFY(item("menu_vnc")->isChecked());
        for (const auto& [from, to] : {std::pair{"e2", "e4"},
                                       {"e7", "e5"},
                                       {"f1", "c4"},
                                       {"b8", "c6"},
                                       {"d1", "h5"},
                                       {"g8", "f6"},
                                       {"h5", "f7"}}) {
            drag(from, to);
        }
        item(choice.toLatin1().constData())->trigger();
        QVERIFY(item(choice.toLatin1().constData())->isChecked());
        QCOMPARE(listLines(window()), lines);
        // Taken back and played again, the last line follows.
        triggerMenu("menu_et");
        QTRY_COMPARE(listLines(window()), lines.mid(0, 3));
        drag("h5", "f7");
        QTRY_COMPARE(listLines(window()), lines);

        // The next start shows the list as chosen.
        renew();
        QVERIFY(item(choice.toLatin1().constData())->isChecked());
        QCOMPARE(window().moveList()->notation() == MoveNotation::Coordinates,
                 choice == QStringLiteral("menu_vnc"));
    }

    void fromTheDepartureOnTheCoordinatesStand() {
        item("menu_vns")->trigger();
        item("menu_vo")->trigger();  // the move rules alone: 2... a6 leaves the king in check
        for (const auto& [from, to] :
             {std::pair{"e2", "e4"}, {"f7", "f5"}, {"d1", "h5"}, {"a7", "a6"}, {"h5", "e8"}}) {
            drag(from, to);
        }
        QTRY_COMPARE(listLines(window()),
                     (QStringList{" 1. e4, \tf5", " 2. Qh5+, \ta7-a6", " 3. h5-e8, \t"}));
        // A take back that returns to chess gives the line back to SAN.
        triggerMenu("menu_et");
        triggerMenu("menu_et");
        QTRY_COMPARE(listLines(window()), (QStringList{" 1. e4, \tf5", " 2. Qh5+, \t"}));
        drag("g7", "g6");
        QTRY_COMPARE(listLines(window()), (QStringList{" 1. e4, \tf5", " 2. Qh5+, \tg6"}));
    }

  private:
    void triggerMenu(const char* name) { item(name)->trigger(); }
};

QTEST_MAIN(NotationTest)
#include "tst_notation.moc"
