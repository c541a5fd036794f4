/*
 * Presents the board widget to assistive technology as a table whose cells are its squares, with
 * the spare cell as one more child. Qt asks the installed factory for the board's interface, which
 * makes square interfaces on request and keeps their ids. Both kinds of interface hold no board
 * state of their own: they ask the widget at each query, turning places as drawn into cells and
 * back. News goes the other way through two free functions, which send events carrying a place as
 * the child index, the same index the board's interface takes for its children.
 */
#include "shell/boardaccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <optional>

#include "shell/boardwidget.h"

namespace varnel {

namespace {

// Serves as the column count too. Places run row by row, so place 10 is row 10 / 8 = 1, column 10
// % 8 = 2, both counted from 0.
constexpr int Rows = 8;

// One square, named by its place as drawn: the cell it shows changes when the view turns, and
// the reader is then told of the new names.
class SquareAccessible : public QAccessibleInterface,
                         public QAccessibleTableCellInterface,
                         public QAccessibleActionInterface {
  public:
    SquareAccessible(BoardWidget* board, int place) : m_board(board), m_place(place) {}

    int place() const { return m_place; }

    // The board may be destroyed while an interface to one of its squares is still registered; the
    // guarded pointer then reads null, and the queries below answer with empty values.
    bool isValid() const override { return !m_board.isNull(); }
    // A square is painted by the board and has no QObject of its own, so Qt cannot tie this
    // interface's lifetime to one; the board's interface has to delete it.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        const BoardWidget* board = m_board.data();
        return board != nullptr ? board->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(m_board.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override {
        const BoardWidget* board = m_board.data();
        if (board == nullptr) {
            return {};
        }
        switch (t) {
            case QAccessible::Name:
                return board->cellSpeech(board->cellAtPlace(m_place));
            case QAccessible::Description:
                return QStringLiteral("Space or Enter picks the piece up or puts it down here");
            default:
                return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const BoardWidget* board = m_board.data();
        if (board == nullptr) {
            return {};
        }
        // The cell's rectangle is in the board's coordinates, while accessibility clients expect
        // screen coordinates. Only the corner needs mapping, as the size stays the same.
        const QRect r = board->cellRect(board->cellAtPlace(m_place));
        return QRect(board->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override {
        QAccessible::State s;
        const BoardWidget* board = m_board.data();
        if (board == nullptr) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        s.selectable = true;
        // The key cell is a cell, not a place, so it is converted before the comparison; comparing
        // it directly would mark the wrong square whenever the view is turned.
        s.focused = board->hasFocus() && board->drawnPlaceOf(board->keyCell()) == m_place;
        // Selected means that the piece held is from this square, in line with what the table
        // reports as its selected cells.
        s.selected = board->heldCell() == board->cellAtPlace(m_place);
        s.invisible = !board->isVisible();
        return s;
    }
    // Qt finds the optional interfaces through this cast, not by C++ inheritance, so a base class
    // added above must also be answered for here.
    void* interface_cast(QAccessible::InterfaceType t) override {
        // The SpareCell stands outside the table's rows and columns.
        if (t == QAccessible::TableCellInterface && m_place != BoardWidget::SparePlace) {
            return static_cast<QAccessibleTableCellInterface*>(this);
        }
        if (t == QAccessible::ActionInterface) {
            return static_cast<QAccessibleActionInterface*>(this);
        }
        return nullptr;
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override { return state().selected; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_place % Rows; }
    int rowIndex() const override { return m_place / Rows; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    // QAccessibleActionInterface
    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    QString localizedActionDescription(const QString& name) const override {
        if (name == pressAction()) {
            return QStringLiteral("Pick up or put down");
        }
        return QAccessibleActionInterface::localizedActionDescription(name);
    }
    // Works the board through its keyboard path. Both actions move the focus and the key cell
    // here, and a press then goes on to pick up or put down. The key cell must be set before the
    // press, because pressKeyCell takes no cell and would otherwise act on the previous one. Other
    // action names do nothing.
    void doAction(const QString& name) override {
        BoardWidget* board = m_board.data();
        if (board == nullptr) {
            return;
        }
        const int cell = board->cellAtPlace(m_place);
        if (name == setFocusAction() || name == pressAction()) {
            board->setFocus(Qt::OtherFocusReason);
            board->setKeyCell(cell);
        }
        if (name == pressAction()) {
            board->pressKeyCell();
        }
    }
    QStringList keyBindingsForAction(const QString& name) const override {
        return name == pressAction() ? QStringList{QStringLiteral("Space")} : QStringList();
    }

  private:
    QPointer<BoardWidget> m_board;
    int m_place;
};

// The board as a table. It adds the square children and the table interface to what Qt's widget
// interface already gives.
class BoardAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
  public:
    explicit BoardAccessible(BoardWidget* board) : QAccessibleWidget(board, QAccessible::Table) {}

    // Registered squares belong to Qt's accessibility cache and are released by id. Id 0 marks a
    // square that was never asked for.
    ~BoardAccessible() override {
        for (const QAccessible::Id id : m_squares) {
            if (id != 0) {
                QAccessible::deleteAccessibleInterface(id);
            }
        }
    }

    // The cast holds because the constructor accepts nothing but a BoardWidget.
    BoardWidget* board() const { return static_cast<BoardWidget*>(widget()); }

    QString text(QAccessible::Text t) const override {
        switch (t) {
            case QAccessible::Name:
                return QStringLiteral("Board");
            case QAccessible::Description:
                return QStringLiteral(
                    "The chess board, seen from your side. The arrow keys move over the squares, "
                    "and right of the top right square to the spare cell; Space or Enter picks a "
                    "piece up and puts it down, Escape puts it back.");
            default:
                return QAccessibleWidget::text(t);
        }
    }

    int childCount() const override { return BoardWidget::PlaceCount; }
    // Makes the square on first request and registers it, which hands ownership to Qt. Later
    // requests look up the stored id, so a client gets the same object for a place each time.
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= BoardWidget::PlaceCount) {
            return nullptr;
        }
        QAccessible::Id& id = m_squares[static_cast<std::size_t>(index)];
        if (id == 0) {
            id = QAccessible::registerAccessibleInterface(new SquareAccessible(board(), index));
        }
        return QAccessible::accessibleInterface(id);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Only the squares are children, and each knows its place.
        const auto* square = dynamic_cast<const SquareAccessible*>(child);
        return square != nullptr ? square->place() : -1;
    }
    // Takes screen coordinates. A negative cell means the point lies on no cell, and the result is
    // then null.
    QAccessibleInterface* childAt(int x, int y) const override {
        const int cell = board()->cellAt(board()->mapFromGlobal(QPoint(x, y)));
        return cell >= 0 ? child(board()->drawnPlaceOf(cell)) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        if (!board()->hasFocus()) {
            return nullptr;
        }
        return child(board()->drawnPlaceOf(board()->keyCell()));
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TableInterface) {
            return static_cast<QAccessibleTableInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(t);
    }

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        // Both bounds matter: without the column check, row 0, column 8 would give place 8, which
        // is really row 1, column 0.
        if (row < 0 || row >= Rows || column < 0 || column >= Rows) {
            return nullptr;
        }
        return child(row * Rows + column);
    }
    int selectedCellCount() const override { return board()->heldCell() >= 0 ? 1 : 0; }
    QList<QAccessibleInterface*> selectedCells() const override {
        const int held = board()->heldCell();
        if (held < 0) {
            return {};
        }
        return {child(board()->drawnPlaceOf(held))};
    }
    // The files and ranks as the labels beside the board show them.
    QString columnDescription(int column) const override {
        // Empty parts are skipped so that extra spaces between the letters of the label don't
        // shift the column index.
        const QStringList files =
            board()->fileLabelText().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        return column >= 0 && column < files.size() ? files[column] : QString();
    }
    QString rowDescription(int row) const override {
        return row >= 0 && row < Rows ? board()->rankLabelText(row).trimmed() : QString();
    }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return Rows; }
    int rowCount() const override { return Rows; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

  private:
    // Indexed by place, 0 until the square is first requested; mutable because the const child()
    // fills it.
    mutable std::array<QAccessible::Id, BoardWidget::PlaceCount> m_squares{};
};

// Returning null for an object of another class leaves it to Qt's other factories.
QAccessibleInterface* boardFactory(const QString&, QObject* object) {
    if (auto* board = qobject_cast<BoardWidget*>(object)) {
        return new BoardAccessible(board);
    }
    return nullptr;
}

}  // namespace

void installBoardAccessibility() {
    // A static local is initialised once, so repeated calls install the factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(boardFactory);
        return true;
    }();
    (void)installed;
}

// Sends nothing unless the board itself has the focus, so moving the key cell from elsewhere does
// not pull a reader away from the widget in use.
void tellSquareFocused(BoardWidget& board, int place) {
    if (!QAccessible::isActive() || !board.hasFocus()) {
        return;
    }
    QAccessibleEvent event(&board, QAccessible::Focus);
    event.setChild(place);
    QAccessible::updateAccessibility(&event);
}

// Compares each place's present speech with what the caller kept in spoken from the last call, and
// announces just the differences: if two places changed, two events go out. The caller must pass
// the same array each time. While accessibility is inactive the array is left untouched, so the
// first active call catches up on everything that changed meanwhile.
void tellSquareNames(BoardWidget& board, std::array<QString, SquareCount + 1>& spoken) {
    if (!QAccessible::isActive()) {
        return;
    }
    for (int place = 0; place < BoardWidget::PlaceCount; ++place) {
        QString name = board.cellSpeech(board.cellAtPlace(place));
        QString& last = spoken[static_cast<std::size_t>(place)];
        if (name != last) {
            // The record is updated before the event goes out, and the event carries no text: the
            // reader fetches the new name from the square itself.
            last = std::move(name);
            QAccessibleEvent event(&board, QAccessible::NameChanged);
            event.setChild(place);
            QAccessible::updateAccessibility(&event);
        }
    }
}

}  // namespace varnel
