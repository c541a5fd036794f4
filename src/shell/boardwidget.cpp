#include "shell/boardwidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <cassert>

#include "core/moveinput.h"
#include "shell/pieceimage.h"
#include "shell/piecepictures.h"
#include "shell/promotiondialog.h"
#include "shell/windowlayout.h"

namespace varnel {

namespace {

constexpr int DragTimeoutMs = 5000;

// Should the art not load: a frame and plain light and dark squares, the top-left one light.
void paintPlainBoard(QPainter& painter, const QRectF& area) {
    painter.fillRect(area, QColor(120, 72, 36));
    const QRectF inner = area.adjusted(area.width() * 0.055, area.height() * 0.043,
                                       -area.width() * 0.05, -area.height() * 0.043);
    const qreal w = inner.width() / 8;
    const qreal h = inner.height() / 8;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            const bool light = (row + column) % 2 == 0;
            painter.fillRect(QRectF(inner.left() + column * w, inner.top() + row * h, w, h),
                             light ? QColor(238, 210, 160) : QColor(176, 122, 72));
        }
    }
}

// The picture a piece is drawn with; nothing and strangers have none.
std::string artLetter(const Piece& piece) {
    return piece.isStandard() ? piece.text() : std::string();
}

}  // namespace

QString rankLabelText(int row, bool turned) {
    assert(row >= 0 && row < 8);
    return QStringLiteral(" %1").arg(turned ? row + 1 : 8 - row);
}

QString fileLabelText(bool turned) {
    return turned ? QStringLiteral("   H      G      F      E      D      C      B      A")
                  : QStringLiteral("   A      B      C      D      E      F      G      H");
}

// The held piece under the pointer, painted above every other control of the window. It takes
// no mouse events, so the board below keeps receiving its own.
class DragPicture : public QWidget {
  public:
    explicit DragPicture(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("dragPicture"));
        hide();
    }

    void setPicture(const Piece& piece, const QRect& where) {
        if (piece == m_piece && where == m_where) {
            return;
        }
        update(m_where);
        m_piece = piece;
        m_where = where;
        update(m_where);
    }
    const QRect& where() const { return m_where; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintPiece(painter, QRectF(m_where), artLetter(m_piece));
    }

  private:
    Piece m_piece;
    QRect m_where;
};

BoardWidget::BoardWidget(GameBoard& board, QWidget* parent) : QWidget(parent), m_board(board) {
    assert(parent != nullptr);
    setObjectName(QStringLiteral("board"));
    m_dragPicture = new DragPicture(parent);

    m_dragTimer = new QTimer(this);
    m_dragTimer->setObjectName(QStringLiteral("DragTimer"));
    m_dragTimer->setSingleShot(true);
    m_dragTimer->setInterval(DragTimeoutMs);
    connect(m_dragTimer, &QTimer::timeout, this, [this] {
        // The gesture ends first, so nothing the release brings later counts as a drop.
        endGesture();
        DragTimeout(m_board);
    });
    m_board.setView(this);
}

BoardWidget::~BoardWidget() {
    m_board.setView(nullptr);
}

void BoardWidget::place(const QRect& area, double scale, double dotsPerInch) {
    m_scale = scale;
    m_dpi = dotsPerInch;
    setGeometry(area);
    m_dragPicture->setGeometry(parentWidget()->rect());
    update();
}

QRect BoardWidget::designRect(int left, int top, int width, int height) const {
    const QRect inParent = layout::boardPixels({left, top, width, height}, m_scale, m_dpi);
    return inParent.translated(-layout::boardPixels(layout::BoardArea, m_scale, m_dpi).topLeft());
}

QRect BoardWidget::cellRect(int cell) const {
    const layout::TwipsRect r = layout::cellRect(cell);
    return designRect(r.left, r.top, r.width, r.height);
}

QRect BoardWidget::rankLabelRect(int row) const {
    const layout::TwipsRect r = layout::rankLabelRect(row);
    return designRect(r.left, r.top, r.width, r.height);
}

QRect BoardWidget::fileLabelRect() const {
    const layout::TwipsRect& r = layout::FileLabelRect;
    return designRect(r.left, r.top, r.width, r.height);
}

QRect BoardWidget::boardPictureRect() const {
    const layout::TwipsRect& r = layout::BoardPictureRect;
    return designRect(r.left, r.top, r.width, r.height);
}

QString BoardWidget::rankLabelText(int row) const {
    return varnel::rankLabelText(row, m_board.position().turned);
}

QString BoardWidget::fileLabelText() const {
    return varnel::fileLabelText(m_board.position().turned);
}

int BoardWidget::cellAt(QPoint pos) const {
    // The SpareCell, then the squares from the last: where neighbours overlap, the later one
    // lies above.
    if (cellRect(SpareIndex).contains(pos)) {
        return SpareIndex;
    }
    for (int i = SquareCount - 1; i >= 0; --i) {
        if (cellRect(i).contains(pos)) {
            return i;
        }
    }
    return -1;
}

QRect BoardWidget::dragPictureRect() const {
    return m_dragPicture->where();
}

void BoardWidget::boardChanged(const BoardChange& change) {
    update();
    if (change.switchOffered) {
        Q_EMIT switchOfferChanged(m_board.switchOffered());
    }
    if (change.hold) {
        // The timer runs from every pick-up until the hold ends, by whatever ended it.
        if (m_board.hold()) {
            m_dragTimer->start();
        } else {
            m_dragTimer->stop();
            endGesture();
        }
    }
    Q_EMIT boardShown();
}

int BoardWidget::choosePromotion(Side pieces) {
    PromotionDialog dialog(pieces == Side::White, window());
    m_askingPromotion = true;
    const int choice = dialog.choose();
    m_askingPromotion = false;
    return choice;
}

void BoardWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect picture = boardPictureRect();
    // Stretched to the board's place, as the squares above it expect.
    const QPixmap art = artPixmap(QStringLiteral("board"), picture.size(), devicePixelRatioF(),
                                  Qt::IgnoreAspectRatio);
    if (art.isNull()) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        paintPlainBoard(painter, QRectF(picture));
        painter.restore();
    } else {
        painter.drawPixmap(picture.topLeft(), art);
    }

    for (int i = 0; i < SquareCount; ++i) {
        paintPiece(painter, QRectF(cellRect(i)), artLetter(m_board.picture(Cell::square(i))));
    }
    paintPiece(painter, QRectF(cellRect(SpareIndex)), artLetter(m_board.picture(Cell::spare())));

    QFont labelFont = font();
    if (m_scale > 1.0) {
        labelFont.setPointSizeF(labelFont.pointSizeF() * m_scale);
    }
    painter.setFont(labelFont);
    painter.setPen(palette().color(QPalette::WindowText));
    for (int row = 0; row < 8; ++row) {
        painter.drawText(rankLabelRect(row), Qt::AlignRight | Qt::AlignVCenter, rankLabelText(row));
    }
    // Each file letter centred under its column, whatever the font.
    const QRect files = fileLabelRect();
    const QStringList letters = fileLabelText().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QRect firstColumn = cellRect(0);
    const int pitch = cellRect(1).left() - firstColumn.left();
    for (int k = 0; k < letters.size(); ++k) {
        const QRect column(files.left() + k * pitch, files.top(), pitch, files.height());
        painter.drawText(column, Qt::AlignHCenter | Qt::AlignTop, letters[k]);
    }
}

void BoardWidget::placeDragPicture() {
    const std::optional<Hold>& hold = m_board.hold();
    const QRect where(mapToParent(m_pointer - m_grabOffset), cellRect(0).size());
    m_dragPicture->setPicture(hold ? hold->picture : Piece(), where);
}

void BoardWidget::endGesture() {
    if (!m_dragging) {
        return;
    }
    m_dragging = false;
    m_dragPicture->hide();
}

void BoardWidget::mousePressEvent(QMouseEvent* event) {
    event->accept();
    // Further buttons pressed while one is held belong to the gesture already under way. A
    // press whose release never reached us (a message box took the mouse) no longer counts.
    const bool earlierButtonHeld = m_pressActive && event->button() != m_pressButton &&
                                   (event->buttons() & m_pressButton) != 0;
    const QPoint pos = event->position().toPoint();
    const int cell = cellAt(pos);
    if (earlierButtonHeld || cell < 0) {
        return;
    }
    m_pressActive = true;
    m_pressCell = cell;
    m_pressButton = event->button();
    m_grabOffset = pos - cellRect(cell).topLeft();
    m_pointer = pos;
    glbMouseDown(m_board, cell);
    const std::optional<Hold>& hold = m_board.hold();
    if (hold && hold->from.index() == cell) {
        m_dragging = true;
        m_dragPicture->setGeometry(parentWidget()->rect());
        m_dragPicture->raise();
        placeDragPicture();
        m_dragPicture->show();
    }
}

void BoardWidget::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    m_pointer = event->position().toPoint();
    if (m_dragging) {
        placeDragPicture();
    }
}

void BoardWidget::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (!m_pressActive || event->button() != m_pressButton) {
        return;
    }
    m_pressActive = false;
    m_pointer = event->position().toPoint();
    if (!m_dragging) {
        // The press picked nothing up (an empty square, the other side's piece), or the drag
        // timer has already put the piece back: the release drops nothing.
        glbMouseUp(m_pressCell);
        return;
    }
    const int target = cellAt(m_pointer);
    // The gesture ends before the drop is judged, so the picture under the pointer is gone
    // when the promotion chooser opens. Released off the board, nothing is dropped and the
    // piece stays in the hand until the drag timer puts it back.
    glbMouseUp(target);
    if (target >= 0) {
        glbDragDrop(m_board, target);
    }
}

void BoardWidget::glbMouseUp(int) {
    endGesture();
}

}  // namespace varnel
