/*
 * Shows one line: the message while there is one, otherwise the game's text. Both setters store
 * their text and leave the choice to showCurrent. Painting shortens the line to the room there is,
 * while the tooltip keeps it whole.
 */
#include "shell/statusline.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace varnel {

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

void StatusLine::setGameText(const QString& text) {
    if (text != m_game) {
        m_game = text;
        showCurrent();
    }
}

// An empty message uncovers the game text, including a change made to it while it was hidden.
void StatusLine::setMessage(const QString& message) {
    if (message != m_message) {
        m_message = message;
        showCurrent();
    }
}

void StatusLine::showCurrent() {
    const QString& text = m_message.isEmpty() ? m_game : m_message;
    if (text != this->text()) {
        setText(text);
        setToolTip(text);
    }
}

QString StatusLine::shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

// No width is asked for, so a long text cannot force the window wider.
QSize StatusLine::minimumSizeHint() const {
    return QSize(0, QLabel::minimumSizeHint().height());
}

QSize StatusLine::sizeHint() const {
    return QSize(0, QLabel::sizeHint().height());
}

void StatusLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()) | Qt::TextSingleLine,
                          option.palette, isEnabled(), shownText(), foregroundRole());
}

}  // namespace varnel
