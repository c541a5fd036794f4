// Every window of the program from the keyboard, as a player who cannot use a mouse meets it:
// each button, field, list and picture in it has a name that assistive technology reads, and Tab,
// pressed on the real window, reaches every one of them (of a row of radio buttons one, the
// arrows choosing within the row).
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QButtonGroup>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>

#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "app/gamepgn.h"
#include "shell/aboutwindow.h"
#include "shell/helpwindow.h"
#include "shell/licensewindow.h"
#include "shell/mailoptionswindow.h"
#include "shell/mailprogresswindow.h"
#include "shell/mailsetupwindow.h"
#include "shell/notewindow.h"
#include "shell/pgngamechooser.h"
#include "shell/pieceimage.h"
#include "shell/promotiondialog.h"
#include "shell/speechwindow.h"
#include "windowfixture.h"

using namespace varnel;
using namespace varnel::boardtest;

namespace {

using MakeWindow = std::function<std::unique_ptr<QWidget>(OpenWindow&)>;

// What a player presses, types into or reads from. A list's header is part of the list.
bool isControl(const QWidget* w) {
    // This test has to come first: QHeaderView derives from QAbstractItemView, so the chain below
    // would count every list header as a control.
    if (qobject_cast<const QHeaderView*>(w) != nullptr) {
        return false;
    }
    // qobject_cast also accepts derived classes, so radio buttons, check boxes and tool buttons
    // all pass as QAbstractButton.
    return qobject_cast<const QAbstractButton*>(w) != nullptr ||
           qobject_cast<const QLineEdit*>(w) != nullptr ||
           qobject_cast<const QComboBox*>(w) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(w) != nullptr ||
           qobject_cast<const QAbstractItemView*>(w) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(w) != nullptr ||
           qobject_cast<const QTextEdit*>(w) != nullptr ||
           qobject_cast<const PieceImage*>(w) != nullptr;
}

// What Tab must reach for a control: the control, or the first of its row of radio buttons.
const QWidget* tabStop(const QWidget* w) {
    // Both sets of the test go through this mapping, so they meet whichever button of the row is
    // chosen: in a group A, B, C with B checked, Tab lands on B, and B, like A and C, maps to A. A
    // radio button without an exclusive group stands for itself.
    if (const auto* radio = qobject_cast<const QRadioButton*>(w)) {
        if (const QButtonGroup* group = radio->group(); group != nullptr && group->exclusive()) {
            return group->buttons().first();
        }
    }
    return w;
}

// A widget without an accessible interface yields an empty name, which the test reports just as it
// does a missing one.
QString nameOf(QWidget* w) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface != nullptr ? iface->text(QAccessible::Name) : QString();
}

}  // namespace

// Lets QTest keep the factories in a data column. The macro specialises a Qt template, so it has
// to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(MakeWindow)

class DialogKeysTest : public QObject {
    Q_OBJECT
    std::optional<Folders> m_folders;
    std::unique_ptr<OpenWindow> m_open;

  private Q_SLOTS:
    void initTestCase() { m_folders.emplace(); }
    // Runs before each data row, so every window is tried on a main window that no earlier row has
    // touched.
    void init() {
        m_open = std::make_unique<OpenWindow>();
        QVERIFY(QTest::qWaitForWindowExposed(&m_open->window));
    }
    // The row's own window is gone by now, destroyed when the test function returned. It is a
    // child of this main window, which would otherwise delete it a second time.
    void cleanup() { m_open.reset(); }

    // The rows hold factories, not windows: QTest builds the table before init() runs, when there
    // is no main window to serve as parent yet.
    void everyControlIsNamedAndReachedWithTab_data() {
        QTest::addColumn<MakeWindow>("make");
        // The explicit MakeWindow matters: QTest checks a value's type against its column, and a
        // bare lambda has a type of its own.
        QTest::newRow("Mail Setup") << MakeWindow([](OpenWindow& o) -> std::unique_ptr<QWidget> {
            return std::make_unique<MailSetupWindow>(o.app.settings(), o.app.MailAccount,
                                                     o.passwords, &o.window);
        });
        QTest::newRow("Mail Options") << MakeWindow([](OpenWindow& o) -> std::unique_ptr<QWidget> {
            return std::make_unique<MailOptionsWindow>(o.window.game(), o.app.settings(),
                                                       &o.window);
        });
        QTest::newRow("the note") << MakeWindow([](OpenWindow& o) -> std::unique_ptr<QWidget> {
            return std::make_unique<NoteWindow>(&o.window);
        });
        QTest::newRow("the PGN game chooser")
            << MakeWindow([](OpenWindow& o) -> std::unique_ptr<QWidget> {
                   return std::make_unique<PgnGameChooser>(
                       listPgnGames(VARNEL_TEST_DATA_DIR "/pgn-three-games-windows-1252-crlf.pgn",
                                    100),
                       false, &o.window);
               });
        QTest::newRow("the mail progress")
            << MakeWindow([](OpenWindow& o) -> std::unique_ptr<QWidget> {
                   return std::make_unique<MailProgressWindow>(&o.window);
               });
        QTest::newRow("About") << MakeWindow([](OpenWindow& o) -> std::unique_ptr<QWidget> {
            return std::make_unique<AboutWindow>(QStringLiteral("Ann"), &o.window);
        });
        QTest::newRow("the licence") << MakeWindow([](OpenWindow& o) -> std::unique_ptr<QWidget> {
            return std::make_unique<LicenseWindow>(o.app.errors(), &o.window);
        });
        QTest::newRow("the help") << MakeWindow([](OpenWindow& o) -> std::unique_ptr<QWidget> {
            return std::make_unique<HelpWindow>(&o.window);
        });
        QTest::newRow("the promotion") << MakeWindow([](OpenWindow& o) -> std::unique_ptr<QWidget> {
            return std::make_unique<PromotionDialog>(false, &o.window);
        });
        QTest::newRow("where are the pieces") << MakeWindow(
            [](OpenWindow& o) -> std::unique_ptr<QWidget> {
                return std::make_unique<SpeechWindow>(QStringLiteral("Where are the pieces?"),
                                                      QStringLiteral("White: King e1."), &o.window);
            });
    }
    void everyControlIsNamedAndReachedWithTab() {
        QFETCH(MakeWindow, make);
        // Owned here although it has a parent; its destructor takes it off the parent's list of
        // children.
        std::unique_ptr<QWidget> window = make(*m_open);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The offscreen platform activates no window of itself, as a window manager does.
        QApplication::setActiveWindow(window.get());
        // Without this wait the first pass of the Tab loop could find the focus nowhere or in the
        // main window, and fail.
        QTRY_VERIFY(QApplication::focusWidget() != nullptr &&
                    QApplication::focusWidget()->window() == window.get());

        std::set<const QWidget*> wanted;
        // The search goes through all levels of nesting. Hidden and disabled controls are left
        // out, since Tab cannot stop on them.
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (!isControl(w) || !w->isVisible() || !w->isEnabled()) {
                continue;
            }
            // Asked of the widget itself, not of its tab stop, so each radio button of a row needs
            // its own name. One made of blanks counts as none.
            QVERIFY2(
                !nameOf(w).trimmed().isEmpty(),
                qPrintable(QStringLiteral("%1 %2 has no name")
                               .arg(QLatin1String(w->metaObject()->className()), w->objectName())));
            // Of a row of radio buttons Tab takes the chosen one; the arrows choose.
            QVERIFY2(tabStop(w) != w || w->focusPolicy() & Qt::TabFocus,
                     qPrintable(w->objectName() + QStringLiteral(" takes no Tab")));
            // A whole row of radio buttons becomes a single entry here.
            wanted.insert(tabStop(w));
        }
        // With nothing wanted, the final loop would pass without having checked anything.
        QVERIFY(!wanted.empty());

        std::set<const QWidget*> reached;
        // Two rounds and two presses more: 5 wanted stops give 12 passes. So it does not matter
        // where the focus starts, and there is some room for stops that are not in the wanted set.
        for (std::size_t i = 0; i < 2 * wanted.size() + 2; ++i) {
            QWidget* focus = QApplication::focusWidget();
            QVERIFY2(focus != nullptr && focus->window() == window.get(),
                     qPrintable(QStringLiteral("after %1 Tabs the focus is on %2")
                                    .arg(i)
                                    .arg(focus != nullptr
                                             ? focus->objectName() + QLatin1Char(' ') +
                                                   QLatin1String(focus->metaObject()->className())
                                             : QStringLiteral("nothing"))));
            // Noted before the key press, so the control that had the focus at the start counts
            // too.
            reached.insert(tabStop(focus));
            // The key goes to whatever holds the focus now. A text field that kept Tab for itself
            // would hold the focus, and the controls after it would be reported below.
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        // Compared one way only: a stop that is reached but not wanted is no failure.
        for (const QWidget* w : wanted) {
            QVERIFY2(
                reached.count(w) == 1,
                qPrintable(QStringLiteral("Tab never reaches %1 %2")
                               .arg(QLatin1String(w->metaObject()->className()), w->objectName())));
        }
    }
};

QTEST_MAIN(DialogKeysTest)
#include "tst_dialogkeys.moc"
