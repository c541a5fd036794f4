#include "shell/movelistwidget.h"

#include <QApplication>
#include <QCache>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QStaticText>
#include <QStyledItemDelegate>

#include "record/movehistory.h"

namespace varnel {

namespace {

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
    m_ownLines.clear();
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

QString MoveListModel::lineText(int row) const {
    if (row < 0 || row >= m_rows + m_pendingRows) {
        return {};
    }
    if (m_history == nullptr) {
        return QString::fromStdString(m_ownLines[static_cast<std::size_t>(row)]);
    }
    return QString::fromStdString(m_history->line(row));
}

QVariant MoveListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows) {
        return {};
    }
    return lineText(index.row());
}

void MoveListModel::clearLines() {
    beginResetModel();
    m_ownLines.clear();
    m_rows = 0;
    m_pendingRows = 0;
    endResetModel();
}

void MoveListModel::appendLine(const std::string& line) {
    if (m_history == nullptr) {
        m_ownLines.push_back(line);
    }
    // A redraw appends every line of the game: the views hear of them together, once the
    // command is over, rather than line by line.
    ++m_pendingRows;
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

void MoveListModel::replaceLastLine(const std::string& line) {
    if (m_history == nullptr && !m_ownLines.empty()) {
        m_ownLines.back() = line;
    }
    if (m_pendingRows == 0 && m_rows > 0) {
        const QModelIndex last = index(m_rows - 1);
        Q_EMIT dataChanged(last, last, {Qt::DisplayRole});
    }
}

void MoveListModel::removeLastLine() {
    if (m_history == nullptr && !m_ownLines.empty()) {
        m_ownLines.pop_back();
    }
    if (m_pendingRows > 0) {
        --m_pendingRows;
    } else if (m_rows > 0) {
        beginRemoveRows(QModelIndex(), m_rows - 1, m_rows - 1);
        --m_rows;
        endRemoveRows();
    }
}

MoveListWidget::MoveListWidget(QWidget* parent)
    : QListView(parent), m_model(new MoveListModel(this)) {
    setObjectName(QStringLiteral("move_list"));
    setModel(m_model);
    // Every move text is five characters; in a font of even widths the halves of all lines
    // reach the same tab stop and stand in two clean columns.
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setItemDelegate(new TabStopDelegate(this));
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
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
    QListView::resizeEvent(event);
}

void MoveListWidget::setTabStops(int quarterCharacters) {
    m_tabStops = quarterCharacters;
    viewport()->update();
}

qreal MoveListWidget::tabStopDistance() const {
    return fontMetrics().averageCharWidth() * m_tabStops / 4.0;
}

void MoveListWidget::clearLines() {
    m_model->clearLines();
}

void MoveListWidget::appendLine(const std::string& line) {
    m_model->appendLine(line);
}

void MoveListWidget::replaceLastLine(const std::string& line) {
    m_model->replaceLastLine(line);
}

void MoveListWidget::removeLastLine() {
    m_model->removeLastLine();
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
    QListView::keyPressEvent(event);
}

}  // namespace varnel
