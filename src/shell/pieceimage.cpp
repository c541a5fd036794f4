#include "shell/pieceimage.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <cctype>
#include <map>
#include <memory>

#include "core/squares.h"

namespace varnel {

namespace {

// ":/art/wk.svg" for "K", ":/art/bk.svg" for "k".
QString artPath(const std::string& letter) {
    const char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(letter[0])));
    const char colour = IsBlackPiece(letter) == 1 ? 'b' : 'w';
    return QStringLiteral(":/art/%1%2.svg").arg(QChar(colour)).arg(QChar(kind));
}

QSvgRenderer* rendererFor(const std::string& letter) {
    static std::map<std::string, std::unique_ptr<QSvgRenderer>> renderers;
    auto found = renderers.find(letter);
    if (found == renderers.end()) {
        auto renderer = std::make_unique<QSvgRenderer>();
        const QString path = artPath(letter);
        if (QFile::exists(path)) {
            renderer->load(path);
        }
        found = renderers.emplace(letter, std::move(renderer)).first;
    }
    return found->second->isValid() ? found->second.get() : nullptr;
}

// Without the art bundled, a plain disc with the piece's letter still tells the pieces apart.
void paintPlainPiece(QPainter& painter, const QRectF& target, const std::string& letter) {
    const bool black = IsBlackPiece(letter) == 1;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(black ? QColor(110, 10, 10) : QColor(90, 90, 90), 1.5));
    painter.setBrush(black ? QColor(200, 30, 30) : QColor(250, 250, 250));
    painter.drawEllipse(target.adjusted(3, 3, -3, -3));
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(static_cast<int>(target.height() * 0.5));
    painter.setFont(font);
    painter.setPen(black ? Qt::white : Qt::black);
    painter.drawText(target, Qt::AlignCenter,
                     QString(QChar(std::toupper(static_cast<unsigned char>(letter[0])))));
    painter.restore();
}

}  // namespace

void paintPiece(QPainter& painter, const QRectF& target, const std::string& letter) {
    if (!isPieceLetter(letter)) {
        return;
    }
    QSvgRenderer* renderer = rendererFor(letter);
    if (renderer == nullptr) {
        paintPlainPiece(painter, target, letter);
        return;
    }
    // Rendered once per letter, size and pixel density, then blitted: a drag repaints often.
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (target.size() * ratio).toSize();
    const QString key = QStringLiteral("varnel-piece-%1-%2x%3")
                            .arg(QString::fromStdString(letter))
                            .arg(pixels.width())
                            .arg(pixels.height());
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap(pixels);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        renderer->render(&p, QRectF(QPointF(0, 0), QSizeF(pixels)));
        p.end();
        QPixmapCache::insert(key, pixmap);
    }
    pixmap.setDevicePixelRatio(ratio);
    painter.drawPixmap(target.topLeft(), pixmap);
}

PieceImage::PieceImage(QWidget* parent) : QWidget(parent) {}

void PieceImage::setLetter(const std::string& letter) {
    if (letter == m_letter) {
        return;
    }
    m_letter = letter;
    update();
}

void PieceImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintPiece(painter, QRectF(rect()), m_letter);
}

void PieceImage::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void PieceImage::mouseReleaseEvent(QMouseEvent* event) {
    const bool inside = rect().contains(event->position().toPoint());
    if (m_pressed && event->button() == Qt::LeftButton && inside) {
        m_pressed = false;
        Q_EMIT clicked();
        return;
    }
    m_pressed = false;
}

}  // namespace varnel
