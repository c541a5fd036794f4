#include "shell/movelistwidget.h"

#include <QApplication>
#include <QCache>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStaticText>
#include <QStyleOptionSlider>
#include <QStyledItemDelegate>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "core/gameboard.h"
#include "record/chessreading.h"
#include "record/movehistory.h"

namespace varnel {

namespace {

// The list's scroll bar, repainted by a change of its range or value only when that changes
// what it shows: the handle's place and length and whether it stands at an end. A move in a
// long game adds one to the range, and the handle, at its least length at the end, stays where
// it was to the pixel; painting the bar again would cost more than the new line itself. A
// command may change the range and then the value: what is shown is judged once both are
// done, still before the window is painted (a repaint waits behind every other posted event).
class MoveListScrollBar : public QScrollBar {
  public:
    explicit MoveListScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {}

  protected:
    void sliderChange(SliderChange change) override {
        if (change != SliderRangeChange && change != SliderValueChange) {
            QScrollBar::sliderChange(change);
            return;
        }
        if (!m_judging) {
            m_judging = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_judging = false;
                    if (!m_shown || !(look() == *m_shown)) {
                        update();
                    }
                },
                Qt::QueuedConnection);
        }
    }
    void paintEvent(QPaintEvent* event) override {
        m_shown = look();
        QScrollBar::paintEvent(event);
    }

  private:
    struct Look {
        QRect handle;
        bool atStart = false;
        bool atEnd = false;
        bool operator==(const Look&) const = default;
    };

    Look look() const {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider,
                                        this),
                value() == minimum(), value() == maximum()};
    }

    std::optional<Look> m_shown;
    bool m_judging = false;
};

// Draws an item's text with the list's tab stops; the frame, selection and focus come from the
// style as for any list item. The laid-out texts of the lines last shown are kept, so that a
// repaint of the list after a move does not lay out every visible line again.
class TabStopDelegate : public QStyledItemDelegate {
  public:
    explicit TabStopDelegate(MoveListWidget* list)
        : QStyledItemDelegate(list), m_list(list), m_laidOut(KeptTexts) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        const QRectF textRect(style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget));
        const QStaticText* laidOut = laidOutText(text, opt.font);
        painter->save();
        painter->setFont(opt.font);
        const bool selected = (opt.state & QStyle::State_Selected) != 0;
        painter->setPen(opt.palette.color(QPalette::Normal,
                                          selected ? QPalette::HighlightedText : QPalette::Text));
        // Left-aligned and centred in height, cut at the text's room, as drawText lays it.
        painter->setClipRect(textRect, Qt::IntersectClip);
        const qreal top = textRect.top() + (textRect.height() - laidOut->size().height()) / 2;
        painter->drawStaticText(QPointF(textRect.left(), top), *laidOut);
        painter->restore();
    }

  private:
    static constexpr int KeptTexts = 256;

    const QStaticText* laidOutText(const QString& text, const QFont& font) const {
        const qreal tabs = m_list->tabStopDistance();
        if (font != m_font || tabs != m_tabs) {
            m_laidOut.clear();
            m_font = font;
            m_tabs = tabs;
        }
        if (const QStaticText* kept = m_laidOut.object(text)) {
            return kept;
        }
        auto* laidOut = new QStaticText(text);
        QTextOption textOption(Qt::AlignLeft);
        textOption.setWrapMode(QTextOption::NoWrap);
        if (tabs > 0) {
            textOption.setTabStopDistance(tabs);
        }
        laidOut->setTextOption(textOption);
        laidOut->setTextFormat(Qt::PlainText);
        laidOut->prepare(QTransform(), font);
        m_laidOut.insert(text, laidOut);
        return laidOut;
    }

    MoveListWidget* m_list;
    mutable QCache<QString, QStaticText> m_laidOut;
    mutable QFont m_font;
    mutable qreal m_tabs = -1;
};

}  // namespace

void MoveListModel::setHistory(const MoveHistory* history) {
    beginResetModel();
    m_history = history;
    m_rows = history != nullptr ? history->lineCount() : 0;
    m_pendingRows = 0;
    endResetModel();
}

int MoveListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

QModelIndex MoveListModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || row >= m_rows || column != 0 || parent.isValid()) {
        return {};
    }
    return createIndex(row, 0);
}

void MoveListModel::setNotation(MoveNotation notation, SanMoveList* san, ChessReader* chess,
                                const GameBoard* board) {
    beginResetModel();
    const bool complete = san != nullptr && chess != nullptr && board != nullptr;
    m_notation = complete ? notation : MoveNotation::Coordinates;
    m_san = san;
    m_chess = chess;
    m_board = board;
    endResetModel();
}

QString MoveListModel::lineText(int row) const {
    if (row < 0 || row >= m_rows + m_pendingRows) {
        return {};
    }
    if (m_history == nullptr) {
        return {};
    }
    if (m_notation != MoveNotation::Coordinates) {
        // Made when shown, from the history read as chess: a move costs its own line.
        return QString::fromStdString(m_san->line(*m_history, m_board->position().orientation,
                                                  *m_chess, row + 1, m_notation));
    }
    return QString::fromStdString(m_history->line(row));
}

QVariant MoveListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows) {
        return {};
    }
    return lineText(index.row());
}

void MoveListModel::linesReset() {
    beginResetModel();
    m_rows = 0;
    m_pendingRows = 0;
    endResetModel();
    // The lines of a whole game reach the views together, once the command is over.
    appendRows(m_history != nullptr ? m_history->lineCount() : 0);
}

void MoveListModel::appendRows(int rows) {
    if (rows <= 0) {
        return;
    }
    m_pendingRows += rows;
    if (!m_flushQueued) {
        m_flushQueued = true;
        QMetaObject::invokeMethod(this, &MoveListModel::flush, Qt::QueuedConnection);
    }
}

void MoveListModel::flush() {
    m_flushQueued = false;
    if (m_pendingRows == 0) {
        return;
    }
    beginInsertRows(QModelIndex(), m_rows, m_rows + m_pendingRows - 1);
    m_rows += m_pendingRows;
    m_pendingRows = 0;
    endInsertRows();
}

void MoveListModel::lastLineChanged() {
    if (m_pendingRows == 0 && m_rows > 0) {
        const QModelIndex last = index(m_rows - 1);
        Q_EMIT dataChanged(last, last, {Qt::DisplayRole});
    }
}

void MoveListModel::lastLineRemoved() {
    if (m_pendingRows > 0) {
        --m_pendingRows;
    } else if (m_rows > 0) {
        beginRemoveRows(QModelIndex(), m_rows - 1, m_rows - 1);
        --m_rows;
        endRemoveRows();
    }
}

MoveListWidget::MoveListWidget(QWidget* parent)
    : QAbstractItemView(parent), m_model(new MoveListModel(this)) {
    setObjectName(QStringLiteral("move_list"));
    setModel(m_model);
    // Every move text is five characters; in a font of even widths the halves of all lines
    // reach the same tab stop and stand in two clean columns.
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setItemDelegate(new TabStopDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBar(new MoveListScrollBar(this));
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int) { rowsChanged(first); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { rowsChanged(0); });
}

int MoveListWidget::lineHeight() const {
    if (m_lineHeight == 0) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.text = QStringLiteral(" 1. e2-e4, \te7-e5");
        option.features |= QStyleOptionViewItem::HasDisplay;
        const QModelIndex first = m_model->index(0);
        m_lineHeight = std::max(1, itemDelegate()->sizeHint(option, first).height());
    }
    return m_lineHeight;
}

bool MoveListWidget::event(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_lineHeight = 0;
        updateGeometries();
        viewport()->update();
    }
    return QAbstractItemView::event(event);
}

int MoveListWidget::verticalOffset() const {
    return verticalScrollBar()->value() * lineHeight();
}

int MoveListWidget::rowAt(int y) const {
    return (y + verticalOffset()) / lineHeight();
}

QRect MoveListWidget::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != m_model) {
        return {};
    }
    return {0, index.row() * lineHeight() - verticalOffset(), viewport()->width(), lineHeight()};
}

QModelIndex MoveListWidget::indexAt(const QPoint& point) const {
    if (point.y() < 0) {
        return {};
    }
    return m_model->index(rowAt(point.y()));
}

void MoveListWidget::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid()) {
        return;
    }
    const int shown = std::max(1, viewport()->height() / lineHeight());
    const int row = index.row();
    const int top = verticalScrollBar()->value();
    int wanted = top;
    switch (hint) {
        case PositionAtTop:
            wanted = row;
            break;
        case PositionAtBottom:
            wanted = row - shown + 1;
            break;
        case PositionAtCenter:
            wanted = row - shown / 2;
            break;
        case EnsureVisible:
            if (row < top) {
                wanted = row;
            } else if (row >= top + shown) {
                wanted = row - shown + 1;
            }
            break;
    }
    verticalScrollBar()->setValue(wanted);
}

QModelIndex MoveListWidget::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int rows = m_model->rowCount();
    if (rows == 0) {
        return {};
    }
    const int shown = std::max(1, viewport()->height() / lineHeight());
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    int row = current;
    switch (action) {
        case MoveUp:
        case MovePrevious:
            row = current - 1;
            break;
        case MoveDown:
        case MoveNext:
            row = current + 1;
            break;
        case MovePageUp:
            row = current - shown;
            break;
        case MovePageDown:
            row = current + shown;
            break;
        case MoveHome:
            row = 0;
            break;
        case MoveEnd:
            row = rows - 1;
            break;
        case MoveLeft:
        case MoveRight:
            break;
    }
    return m_model->index(std::clamp(row, 0, rows - 1));
}

void MoveListWidget::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    const int rows = m_model->rowCount();
    if (rows == 0) {
        return;
    }
    const QRect r = rect.normalized();
    const int first = std::clamp(rowAt(r.top()), 0, rows - 1);
    const int last = std::clamp(rowAt(r.bottom()), 0, rows - 1);
    selectionModel()->select(QItemSelection(m_model->index(first), m_model->index(last)), command);
}

QRegion MoveListWidget::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        const QRect top = visualRect(m_model->index(range.top()));
        const QRect bottom = visualRect(m_model->index(range.bottom()));
        region += top.united(bottom);
    }
    return region;
}

void MoveListWidget::updateGeometries() {
    const int shown = std::max(1, viewport()->height() / lineHeight());
    verticalScrollBar()->setRange(0, std::max(0, m_model->rowCount() - shown));
    verticalScrollBar()->setPageStep(shown);
    verticalScrollBar()->setSingleStep(1);
    QAbstractItemView::updateGeometries();
}

void MoveListWidget::scrollContentsBy(int, int dy) {
    viewport()->scroll(0, dy * lineHeight());
}

void MoveListWidget::rowsInserted(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsInserted(parent, start, end);
    rowsChanged(start);
}

void MoveListWidget::rowsChanged(int first) {
    updateGeometries();
    // Only the lines from the first that changed on can look otherwise; a line added below the
    // last one shown repaints nothing until the list scrolls to it.
    const int top = std::max(0, first * lineHeight() - verticalOffset());
    if (top < viewport()->height()) {
        viewport()->update(QRect(0, top, viewport()->width(), viewport()->height() - top));
    }
}

void MoveListWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const int rows = m_model->rowCount();
    if (rows == 0) {
        return;
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex current = currentIndex();
    const auto paintLine = [&](int row) {
        const QModelIndex index = m_model->index(row);
        QStyleOptionViewItem line = option;
        line.rect = visualRect(index);
        line.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
        if (selectionModel() != nullptr && selectionModel()->isSelected(index)) {
            line.state |= QStyle::State_Selected;
        }
        if (index == current && hasFocus()) {
            line.state |= QStyle::State_HasFocus;
        }
        if (!isEnabled()) {
            line.state &= ~QStyle::State_Enabled;
        }
        itemDelegate()->paint(&painter, line, index);
    };
    // The lines under each part of what is to be painted, each line once: a scroll down by one
    // line asks for the new line at the top and the one at the foot, not for all between.
    std::vector<std::pair<int, int>> spans;
    for (const QRect& area : event->region()) {
        spans.emplace_back(std::clamp(rowAt(area.top()), 0, rows - 1),
                           std::clamp(rowAt(area.bottom()), 0, rows - 1));
    }
    std::sort(spans.begin(), spans.end());
    int next = 0;
    for (const auto& [first, last] : spans) {
        for (int row = std::max(first, next); row <= last; ++row) {
            paintLine(row);
        }
        next = std::max(next, last + 1);
    }
}

void MoveListWidget::resizeEvent(QResizeEvent* event) {
    // The even-width font is wider than the window's own: make it small enough that a line of
    // the first 99 moves (" 99. e2-e4, ", a tab, "e7-e5") fits without a scroll bar.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const qreal room = viewport()->width() - 8;
    constexpr qreal lineCharacters = 18.0;
    while (font.pointSizeF() > 6.0 &&
           QFontMetricsF(font).averageCharWidth() * lineCharacters > room) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
    }
    if (font != this->font()) {
        setFont(font);
    }
    QAbstractItemView::resizeEvent(event);
    updateGeometries();
}

void MoveListWidget::setTabStops(int quarterCharacters) {
    m_tabStops = quarterCharacters;
    viewport()->update();
}

qreal MoveListWidget::tabStopDistance() const {
    return fontMetrics().averageCharWidth() * m_tabStops / 4.0;
}

void MoveListWidget::linesReset() {
    m_model->linesReset();
}

void MoveListWidget::lineAppended() {
    m_model->appendRows(1);
}

void MoveListWidget::lastLineChanged() {
    m_model->lastLineChanged();
}

void MoveListWidget::lastLineRemoved() {
    m_model->lastLineRemoved();
}

int MoveListWidget::count() const {
    m_model->flush();
    return m_model->rowCount();
}

std::vector<std::string> MoveListWidget::lines() const {
    std::vector<std::string> out;
    const int rows = count();
    out.reserve(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        out.push_back(m_model->lineText(i).toStdString());
    }
    return out;
}

void MoveListWidget::keyPressEvent(QKeyEvent* event) {
    if (event->text() == QStringLiteral("\"")) {
        event->accept();
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}

}  // namespace varnel
