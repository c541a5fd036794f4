/*
 * Presents a MoveListWidget to assistive technology as a list with one item per line. The install
 * function registers a factory with Qt and ties the list's model signals to accessibility events;
 * Qt calls the factory when it wants an interface for the widget. The list interface then creates
 * line interfaces on demand and keeps their registration ids. A line stores just the widget and a
 * row number, and asks the widget for its text, place and selection at each query, so there is no
 * second copy of the moves to keep in step.
 */
#include "shell/movelistaccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QItemSelectionModel>
#include <QPointer>
#include <QRegularExpression>
#include <QWindow>

#include <vector>

#include "shell/movelistwidget.h"

namespace varnel {

namespace {

// A line as it is read: the tab stops and the leading blank of the list's layout are no words.
QString spokenLine(const QString& line) {
    // Any run of blanks becomes one space, then the ends are trimmed: " 1. e2-e4, \te7-e5" is read
    // as "1. e2-e4, e7-e5".
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return QString(line).replace(blanks, QStringLiteral(" ")).trimmed();
}

// Stands for a position in the list, not for a particular move: when the last line is taken back
// the object turns invalid, and it is valid again once a line fills that row.
class LineAccessible : public QAccessibleInterface {
  public:
    LineAccessible(MoveListWidget* list, int row) : m_list(list), m_row(row) {}

    int row() const { return m_row; }

    bool isValid() const override {
        const MoveListWidget* list = m_list.data();
        // count() first flushes the model's queued rows, so even this query can insert rows and
        // emit rowsInserted.
        return list != nullptr && m_row < list->count();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        const MoveListWidget* list = m_list.data();
        return list != nullptr ? list->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(m_list.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        const MoveListWidget* list = m_list.data();
        if (t != QAccessible::Name || list == nullptr || m_row >= list->count()) {
            return {};
        }
        return spokenLine(list->lineText(m_row));
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const MoveListWidget* list = m_list.data();
        if (list == nullptr) {
            return {};
        }
        const QRect r = list->visualRect(list->model()->index(m_row, 0));
        // visualRect works in viewport coordinates with the scroll offset taken off, so a line
        // scrolled out of view gets a place outside the viewport.
        return QRect(list->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        const MoveListWidget* list = m_list.data();
        if (list == nullptr) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        const QItemSelectionModel* selection = list->selectionModel();
        s.selected = selection != nullptr && selection->isRowSelected(m_row, QModelIndex());
        // Lines have no keyboard focus of their own; the selected one counts as focused while the
        // widget has it, matching focusChild() of the list.
        s.focused = s.selected && list->hasFocus();
        return s;
    }

  private:
    // Becomes null when the widget is destroyed, hence the null checks before each use.
    QPointer<MoveListWidget> m_list;
    int m_row;
};

class MoveListAccessible : public QAccessibleWidget {
  public:
    explicit MoveListAccessible(MoveListWidget* list)
        : QAccessibleWidget(list, QAccessible::List) {}
    ~MoveListAccessible() override {
        // Qt's registry owns the registered line interfaces, so they are deleted through their
        // ids.
        for (const QAccessible::Id id : m_lines) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    MoveListWidget* list() const { return static_cast<MoveListWidget*>(widget()); }

    int childCount() const override { return list()->count(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= list()->count()) {
            return nullptr;
        }
        // Fills the gap up to index, so that entry i is always row i: with two entries, child(4)
        // creates rows 2, 3 and 4.
        while (static_cast<int>(m_lines.size()) <= index) {
            const int row = static_cast<int>(m_lines.size());
            m_lines.push_back(
                QAccessible::registerAccessibleInterface(new LineAccessible(list(), row)));
        }
        return QAccessible::accessibleInterface(m_lines[static_cast<std::size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* line = dynamic_cast<const LineAccessible*>(child);
        // A line whose row has since been removed is no longer a child and gives -1, as does a
        // foreign or null interface.
        return line != nullptr && line->row() < list()->count() ? line->row() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QModelIndex index = list()->indexAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        if (!list()->hasFocus() || list()->selectionModel() == nullptr) {
            return nullptr;
        }
        const QModelIndexList rows = list()->selectionModel()->selectedRows();
        return rows.isEmpty() ? nullptr : child(rows.first().row());
    }

  private:
    mutable std::vector<QAccessible::Id> m_lines;
};

QAccessibleInterface* moveListFactory(const QString&, QObject* object) {
    if (auto* list = qobject_cast<MoveListWidget*>(object)) {
        return new MoveListAccessible(list);
    }
    // Null leaves other objects to the remaining factories.
    return nullptr;
}

}  // namespace

void installMoveListAccessibility(MoveListWidget& list) {
    static const bool installed = [] {
        QAccessible::installFactory(moveListFactory);
        return true;
    }();
    (void)installed;
    // The reader reads the lines anew when it is told that they changed.
    const auto changed = [target = QPointer<MoveListWidget>(&list)] {
        if (target != nullptr && QAccessible::isActive()) {
            QAccessibleEvent event(target.data(), QAccessible::ObjectReorder);
            QAccessible::updateAccessibility(&event);
        }
    };
    // Connects to the model set at this moment; a model set later would have to be connected anew.
    QAbstractItemModel* model = list.model();
    QObject::connect(model, &QAbstractItemModel::rowsInserted, &list, changed);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, &list, changed);
    QObject::connect(model, &QAbstractItemModel::modelReset, &list, changed);
    QObject::connect(model, &QAbstractItemModel::dataChanged, &list, changed);
}

}  // namespace varnel
