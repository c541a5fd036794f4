/*
 * Paints each space-separated part of the label's text centred at the top of its own column, in
 * place of QLabel's own drawing.
 */
#include "shell/filelabel.h"

#include <QPainter>

namespace varnel {

FileLabel::FileLabel(int columnPitch, QWidget* parent) : QLabel(parent), m_pitch(columnPitch) {
    setObjectName(QStringLiteral("xaxis"));
}

void FileLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QStringList letters = text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int k = 0; k < letters.size(); ++k) {
        // With a pitch of 40, the third part gets x from 80 up to 120.
        const QRect column(k * m_pitch, 0, m_pitch, height());
        painter.drawText(column, Qt::AlignHCenter | Qt::AlignTop, letters[k]);
    }
}

}  // namespace varnel
