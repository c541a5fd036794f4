/*
 * Draws a chess piece in a widget that acts as a button: mouse, keyboard and assistive technology
 * all end in the same clicked() signal. setLetter() sets the piece and its spoken name and
 * requests a repaint, which goes through paintPiece(), a free function that works on other
 * painters too. Gaining or losing focus also repaints, because the focus frame is part of the
 * drawing.
 */
#include "shell/pieceimage.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "app/positionspeech.h"
#include "core/types.h"
#include "shell/piecepictures.h"

namespace varnel {

void paintPiece(QPainter& painter, const QRectF& target, const std::string& letter) {
    // A letter that names no standard piece, or an empty target, draws nothing and leaves the
    // background as it is.
    if (!Piece::fromText(letter).isStandard() || target.isEmpty()) {
        return;
    }
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    // The picture is a square on the shorter side, centred: a target 50 by 40 gives a side of 40,
    // starting 5 from the left and 0 from the top.
    const int side = static_cast<int>(std::min(target.width(), target.height()));
    const QPixmap picture = piecePixmap(letter, side, ratio);
    if (picture.isNull()) {
        return;
    }
    const QPointF corner(target.center().x() - side / 2.0, target.center().y() - side / 2.0);
    painter.drawPixmap(corner, picture);
}

namespace {

// A picture cell is a button to assistive technology, named by its piece, pressed as a click.
class PieceImageAccessible : public QAccessibleWidget {
  public:
    explicit PieceImageAccessible(PieceImage* image)
        : QAccessibleWidget(image, QAccessible::Button) {}

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction()) {
            Q_EMIT static_cast<PieceImage*>(widget())->clicked();
        }
    }
};

// Returning null for other objects leaves them to Qt's remaining accessibility factories.
QAccessibleInterface* pieceImageFactory(const QString&, QObject* object) {
    if (auto* image = qobject_cast<PieceImage*>(object)) {
        return new PieceImageAccessible(image);
    }
    return nullptr;
}

}  // namespace

PieceImage::PieceImage(QWidget* parent) : QWidget(parent) {
    // The static initialiser runs once however many images are made, so the factory is installed a
    // single time.
    static const bool installed = [] {
        QAccessible::installFactory(pieceImageFactory);
        return true;
    }();
    (void)installed;
    // Reached with Tab and the arrows, chosen with Space or Enter, as a button is.
    setFocusPolicy(Qt::StrongFocus);
}

void PieceImage::setLetter(const std::string& letter) {
    if (letter == m_letter) {
        return;
    }
    m_letter = letter;
    const std::string name = pieceSpeech(Piece::fromText(letter));
    setAccessibleName(QString::fromStdString(name));
    update();
}

void PieceImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintPiece(painter, QRectF(rect()), m_letter);
    if (hasFocus()) {
        // The focus as a dashed frame, black over white, which shows on any background.
        const QRect r = rect().adjusted(1, 1, -2, -2);
        painter.setPen(QPen(Qt::white, 2));
        painter.drawRect(r);
        QPen dashes(Qt::black, 2);
        dashes.setDashPattern({2, 2});
        painter.setPen(dashes);
        painter.drawRect(r);
    }
}

void PieceImage::keyPressEvent(QKeyEvent* event) {
    // The keypad flag is dropped so that the keypad's Enter and arrows work like the main ones.
    // Keys with Shift, Ctrl or Alt go to the base class.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier) {
        switch (event->key()) {
            case Qt::Key_Space:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // Accepting the key keeps it from travelling on to the parent, where Enter could
                // also press a dialog's default button.
                event->accept();
                Q_EMIT clicked();
                return;
            case Qt::Key_Left:
            case Qt::Key_Up:
                focusPreviousChild();
                event->accept();
                return;
            case Qt::Key_Right:
            case Qt::Key_Down:
                focusNextChild();
                event->accept();
                return;
            default:
                break;
        }
    }
    QWidget::keyPressEvent(event);
}

void PieceImage::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void PieceImage::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void PieceImage::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void PieceImage::mouseReleaseEvent(QMouseEvent* event) {
    const bool inside = rect().contains(event->position().toPoint());
    // A release outside the widget cancels the click. The flag is cleared before the signal, since
    // a connected slot may close the window or run another event loop.
    if (m_pressed && event->button() == Qt::LeftButton && inside) {
        m_pressed = false;
        Q_EMIT clicked();
        return;
    }
    m_pressed = false;
}

}  // namespace varnel
