/*
 * Gives the controls of a window the names and descriptions that a screen reader speaks. The texts
 * come from a fixed table keyed by object name, so they reach only widgets that exist, under those
 * names, when describeWindowControls runs. That function also keeps the name of each status bar in
 * step with its message and hands move lists to their own accessibility code. A factory,
 * registered with Qt for the whole process, presents the status label as a status bar.
 */
#include "shell/controlnames.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QStatusBar>
#include <QWidget>

#include "shell/movelistaccessible.h"
#include "shell/movelistwidget.h"

namespace varnel {

namespace {

// One row of the table. A null name leaves the widget's accessible name as it is and sets the
// description alone.
struct Control {
    const char* object;
    const char* name;
    const char* description;
};

const Control Controls[] = {
    {"cmdOpen", "Open", "Opens a game file."},
    {"cmdMail", "Mail Send", "Sends the game to the other player by mail."},
    {"cmdOptions", "Mail Options", "Whom the game is mailed to, and how."},
    {"cmdExit", "Exit", "Closes the program."},
    {"cmdFetch", "Fetch Reply", "Looks in the inbox for the other player's reply."},
    {"switch", "Turn the board round",
     "Offered before the first move: turns the board so that the other side plays from the "
     "bottom."},
    {"Title", "Title", "The game's title; the mails of the game carry it."},
    {"move_box", "Move",
     "Type a move as e2e4, e2-e4, e7e8q or in SAN such as Nf3 or O-O, and press Enter."},
    {"move_list", "Move list",
     "The moves of the game, one line a move. The arrow keys, Home and End step through the "
     "game."},
    {"status", nullptr,
     "The status line: the last move, whose move it is, check, checkmate or stalemate."},
};

// The status line as a status bar, so that it is the place a screen reader watches for news.
class StatusLineAccessible : public QAccessibleWidget {
  public:
    explicit StatusLineAccessible(QLabel* label)
        : QAccessibleWidget(label, QAccessible::StatusBar) {}

    // An accessible name that was set wins; without one the label's visible text is its name. The
    // "status" row has a null name for this reason: a fixed one would hide the changing text.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? static_cast<QLabel*>(widget())->text() : name;
        }
        return QAccessibleWidget::text(t);
    }
};

// Qt offers objects of many kinds here, and null means that this factory does not handle the
// object. A label called "status" counts only when its direct parent is a status bar.
QAccessibleInterface* statusLineFactory(const QString&, QObject* object) {
    auto* label = qobject_cast<QLabel*>(object);
    if (label != nullptr && label->objectName() == QLatin1String("status") &&
        qobject_cast<QStatusBar*>(label->parentWidget()) != nullptr) {
        return new StatusLineAccessible(label);
    }
    return nullptr;
}

}  // namespace

void describeWindowControls(QWidget* window) {
    static const bool installed = [] {
        QAccessible::installFactory(statusLineFactory);
        return true;
    }();
    (void)installed;
    // A message shown in place of the status line (why a typed move was refused) is announced
    // as the bar's name, so that a player who cannot see it hears it.
    for (QStatusBar* bar : window->findChildren<QStatusBar*>()) {
        const auto name = [bar](const QString& message) {
            bar->setAccessibleName(message.isEmpty() ? QStringLiteral("Status bar") : message);
        };
        // The signal connected below tells only of later changes, so a message already on show is
        // taken over here.
        name(bar->currentMessage());
        bar->setAccessibleDescription(QStringLiteral("Messages about the last thing tried."));
        QObject::connect(bar, &QStatusBar::messageChanged, bar, name);
    }
    for (MoveListWidget* list : window->findChildren<MoveListWidget*>()) {
        installMoveListAccessibility(*list);
    }
    for (const Control& c : Controls) {
        // The search covers all descendants but not the window itself. A row without a matching
        // widget does nothing, and widgets sharing a name all get its texts.
        for (QWidget* widget : window->findChildren<QWidget*>(QLatin1String(c.object))) {
            if (c.name != nullptr) {
                widget->setAccessibleName(QString::fromUtf8(c.name));
            }
            widget->setAccessibleDescription(QString::fromUtf8(c.description));
            // A list's viewport has the focus with it, and is read as the list.
            if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) {
                // Copied from the widget, not from the row, so a row with a null name still passes
                // on the name the widget has.
                area->viewport()->setAccessibleName(widget->accessibleName());
                area->viewport()->setAccessibleDescription(widget->accessibleDescription());
            }
        }
    }
}

}  // namespace varnel
