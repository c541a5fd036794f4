#include "shell/movelistwidget.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace varnel {

namespace {

// Draws an item's text with the list's tab stops; the frame, selection and focus come from the
// style as for any list item.
class TabStopDelegate : public QStyledItemDelegate {
  public:
    explicit TabStopDelegate(MoveListWidget* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        QTextOption textOption(Qt::AlignLeft | Qt::AlignVCenter);
        textOption.setWrapMode(QTextOption::NoWrap);
        if (m_list->tabStopDistance() > 0) {
            textOption.setTabStopDistance(m_list->tabStopDistance());
        }
        painter->save();
        painter->setFont(opt.font);
        const bool selected = (opt.state & QStyle::State_Selected) != 0;
        painter->setPen(opt.palette.color(QPalette::Normal,
                                          selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(QRectF(textRect), text, textOption);
        painter->restore();
    }

  private:
    MoveListWidget* m_list;
};

}  // namespace

MoveListWidget::MoveListWidget(QWidget* parent) : QListWidget(parent) {
    setObjectName(QStringLiteral("move_list"));
    // Every move text is five characters; in a font of even widths the halves of all lines
    // reach the same tab stop and stand in two clean columns.
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setItemDelegate(new TabStopDelegate(this));
    setSortingEnabled(false);
    setUniformItemSizes(true);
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
    QListWidget::resizeEvent(event);
}

void MoveListWidget::setTabStops(int quarterCharacters) {
    m_tabStops = quarterCharacters;
    viewport()->update();
}

qreal MoveListWidget::tabStopDistance() const {
    return fontMetrics().averageCharWidth() * m_tabStops / 4.0;
}

void MoveListWidget::clearLines() {
    clear();
}

void MoveListWidget::appendLine(const std::string& line) {
    addItem(QString::fromStdString(line));
}

std::vector<std::string> MoveListWidget::lines() const {
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(count()));
    for (int i = 0; i < count(); ++i) {
        out.push_back(item(i)->text().toStdString());
    }
    return out;
}

void MoveListWidget::keyPressEvent(QKeyEvent* event) {
    if (event->text() == QStringLiteral("\"")) {
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

}  // namespace varnel
