#include "shell/boardwidget.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cassert>

#include "app/positionspeech.h"
#include "app/typedmove.h"
#include "core/moveinput.h"
#include "core/moverules.h"
#include "record/chessrefusal.h"
#include "record/play.h"
#include "shell/boardaccessible.h"
#include "shell/pieceimage.h"
#include "shell/piecepictures.h"
#include "shell/promotiondialog.h"
#include "shell/windowlayout.h"

namespace varnel {

namespace {

// The marks, told apart by their shapes and not by their colours alone: corners inside the
// square for the last half-move's two squares, a whole frame for the piece in the hand, a dot on
// an empty target and a ring round a piece that may be taken, and a dashed frame, black over
// white so that it shows on any square, for the keyboard's square. Each is narrow enough to
// leave the piece and the square's own picture as they are.
constexpr int MarkWidth = 2;
// A past position: a frame round the board picture, on its border, clear of the squares.
const QColor PastFrameColour(200, 40, 40);

// The four corners of a frame, each a third of the side long.
void paintCorners(QPainter& painter, const QRect& r, const QColor& colour, int width) {
    const int w = std::max(width, r.width() / 3);
    const int h = std::max(width, r.height() / 3);
    for (const bool right : {false, true}) {
        for (const bool bottom : {false, true}) {
            const int x = right ? r.right() - w + 1 : r.left();
            const int y = bottom ? r.bottom() - width + 1 : r.top();
            painter.fillRect(QRect(x, y, w, width), colour);
            const int vx = right ? r.right() - width + 1 : r.left();
            const int vy = bottom ? r.bottom() - h + 1 : r.top();
            painter.fillRect(QRect(vx, vy, width, h), colour);
        }
    }
}

void paintKeyFrame(QPainter& painter, const QRect& square) {
    const QRect r = square.adjusted(MarkWidth + 1, MarkWidth + 1, -MarkWidth - 1, -MarkWidth - 1);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawRect(r);
    QPen dashes(Qt::black, 2);
    dashes.setDashPattern({2, 2});
    painter.setPen(dashes);
    painter.drawRect(r);
    painter.restore();
}

void paintFrame(QPainter& painter, const QRect& r, const QColor& colour, int width) {
    painter.fillRect(QRect(r.left(), r.top(), r.width(), width), colour);
    painter.fillRect(QRect(r.left(), r.bottom() - width + 1, r.width(), width), colour);
    painter.fillRect(QRect(r.left(), r.top() + width, width, r.height() - 2 * width), colour);
    painter.fillRect(QRect(r.right() - width + 1, r.top() + width, width, r.height() - 2 * width),
                     colour);
}

// Plain light and dark squares in a frame, the top-left one light: the colours other than the
// wood's, and the wood should its art not load.
void paintPlainBoard(QPainter& painter, const QRectF& area, const BoardPaint& paint) {
    painter.fillRect(area, paint.frame);
    const QRectF inner = area.adjusted(area.width() * 0.055, area.height() * 0.043,
                                       -area.width() * 0.05, -area.height() * 0.043);
    const qreal w = inner.width() / 8;
    const qreal h = inner.height() / 8;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            const bool light = (row + column) % 2 == 0;
            painter.fillRect(QRectF(inner.left() + column * w, inner.top() + row * h, w, h),
                             light ? paint.light : paint.dark);
        }
    }
}

// The picture a piece is drawn with; nothing and strangers have none.
std::string artLetter(const Piece& piece) {
    return piece.isStandard() ? piece.text() : std::string();
}

}  // namespace

void paintSpareSquare(QPainter& painter, const QRect& square, const BoardPaint& paint,
                      double scale) {
    painter.fillRect(square, paint.light);
    paintFrame(painter, square, paint.frame, std::max(2, static_cast<int>(std::lround(3 * scale))));
}

QString rankLabelText(int row, bool turned) {
    assert(row >= 0 && row < 8);
    return QStringLiteral(" %1").arg(turned ? row + 1 : 8 - row);
}

QString fileLabelText(bool turned) {
    return turned ? QStringLiteral("   H      G      F      E      D      C      B      A")
                  : QStringLiteral("   A      B      C      D      E      F      G      H");
}

// The held piece under the pointer, painted above every other control of the window. It takes
// no mouse events, so the board below keeps receiving its own. It is as large as the piece, so
// that showing, moving and hiding it repaint what lies under the piece and nothing more.
class DragPicture : public QWidget {
  public:
    explicit DragPicture(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("dragPicture"));
        hide();
    }

    void setPicture(const Piece& piece, const QRect& where) {
        if (!(piece == m_piece)) {
            m_piece = piece;
            update();
        }
        if (where != geometry()) {
            setGeometry(where);
        }
    }
    QRect where() const { return geometry(); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintPiece(painter, QRectF(rect()), artLetter(m_piece));
    }

  private:
    Piece m_piece;
};

BoardWidget::BoardWidget(Game& game, QWidget* parent)
    : QWidget(parent), m_game(game), m_board(game.board) {
    assert(parent != nullptr);
    setObjectName(QStringLiteral("board"));
    // A click gives the board the keys: Escape, the arrows through the game, typing a move; Tab
    // gives them too, and then the arrows move over the squares.
    setFocusPolicy(Qt::StrongFocus);
    installBoardAccessibility();
    setAccessibleName(QStringLiteral("Board"));
    m_dragPicture = new DragPicture(parent);

    m_dragTimer = new QTimer(this);
    m_dragTimer->setObjectName(QStringLiteral("DragTimer"));
    m_dragTimer->setSingleShot(true);
    m_dragTimer->setInterval(DragTimeoutMs);
    connect(m_dragTimer, &QTimer::timeout, this, [this] { onDragTimeout(); });
    m_board.setView(this);
}

BoardWidget::~BoardWidget() {
    setChoosing(false);
    m_board.setView(nullptr);
}

void BoardWidget::place(const QRect& area, double scale, double dotsPerInch) {
    m_scale = scale;
    m_dpi = dotsPerInch;
    setGeometry(area);
    update();
}

QRect BoardWidget::designRect(int left, int top, int width, int height) const {
    const QRect inParent = layout::boardPixels({left, top, width, height}, m_scale, m_dpi);
    return inParent.translated(-layout::boardPixels(layout::BoardArea, m_scale, m_dpi).topLeft());
}

int BoardWidget::drawnPlace(int cell) const {
    return m_viewTurned && cell >= 0 && cell < SquareCount ? SquareCount - 1 - cell : cell;
}

QRect BoardWidget::placeRect(int place) const {
    const layout::TwipsRect r = layout::cellRect(place);
    return designRect(r.left, r.top, r.width, r.height);
}

QRect BoardWidget::cellRect(int cell) const {
    return placeRect(drawnPlace(cell));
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

bool BoardWidget::labelsTurned() const {
    return shownBoard().position().turned != m_viewTurned;
}

QString BoardWidget::rankLabelText(int row) const {
    return varnel::rankLabelText(row, labelsTurned());
}

QString BoardWidget::fileLabelText() const {
    return varnel::fileLabelText(labelsTurned());
}

int BoardWidget::cellAt(QPoint pos) const {
    // The SpareCell, then the places from the last: where neighbours overlap, the later one
    // lies above.
    if (placeRect(SpareIndex).contains(pos)) {
        return SpareIndex;
    }
    for (int place = SquareCount - 1; place >= 0; --place) {
        if (placeRect(place).contains(pos)) {
            return drawnPlace(place);
        }
    }
    return -1;
}

QRect BoardWidget::dragPictureRect() const {
    return m_dragPicture->where();
}

void BoardWidget::setViewTurned(bool turned) {
    if (turned == m_viewTurned) {
        return;
    }
    // A piece under the pointer would land on the square the pointer no longer means.
    putBack();
    m_viewTurned = turned;
    update();
    speakChanges();
}

void BoardWidget::setColours(BoardColours colours) {
    if (colours != m_colours) {
        m_colours = colours;
        update();
    }
}

void BoardWidget::setHintsShown(bool shown) {
    m_hintsShown = shown;
    refreshHints();
}

std::bitset<CellIndexCount> BoardWidget::hintCells() const {
    return m_hints;
}

void BoardWidget::refreshHints() {
    std::bitset<CellIndexCount> hints;
    const std::optional<Hold>& hold = m_board.hold();
    if (m_hintsShown && hold && !hold->from.isSpare() && m_past == nullptr) {
        // The board's position while the piece is held is the one the drop is judged in.
        const Position& position = m_board.position();
        const ChessReading* chess =
            m_chess != nullptr ? &m_chess->read(m_game.history, position.orientation) : nullptr;
        for (int i = 0; i < CellIndexCount; ++i) {
            const std::optional<Cell> target = Cell::fromIndex(i);
            if (target && *target != hold->from && judgeDrop(position, *hold, *target).accepted &&
                (chess == nullptr ||
                 chessRefusal(*chess, position, *hold, *target, std::nullopt).empty())) {
                hints.set(static_cast<std::size_t>(i));
            }
        }
    }
    if (hints != m_hints) {
        m_hints = hints;
        update();
        speakChanges();
    }
}

void BoardWidget::setLastMove(int from, int to) {
    if (from == m_lastFrom && to == m_lastTo) {
        return;
    }
    m_lastFrom = from;
    m_lastTo = to;
    update();
    speakChanges();
}

int BoardWidget::lastMoveFrom() const {
    return m_past != nullptr ? m_pastFrom : m_lastFrom;
}

int BoardWidget::lastMoveTo() const {
    return m_past != nullptr ? m_pastTo : m_lastTo;
}

void BoardWidget::showPast(const GameBoard* past, int lastFrom, int lastTo) {
    if (past != nullptr) {
        putBack();
    }
    m_past = past;
    m_pastFrom = lastFrom;
    m_pastTo = lastTo;
    refreshHints();
    update();
    speakChanges();
}

void BoardWidget::setChessCheck(ChessReader* chess) {
    m_chess = chess;
    refreshHints();
}

MoveOutcome BoardWidget::playMove(Cell from, Cell to, std::optional<PieceKind> promotion) {
    putBack();
    if (!promotion) {
        if (const std::optional<Side> pieces = promotionQuestion(m_board, from, to)) {
            promotion = askPromotion(*pieces);
        }
    }
    return play(m_game, from, to, promotion, m_chess);
}

std::optional<PieceKind> BoardWidget::askPromotion(Side pieces) {
    // The question comes before the drop: the model plays a move whose piece is settled. The
    // hold waits meanwhile, and no timer may end it under the open question.
    m_dragTimer->stop();
    setChoosing(false);
    PromotionDialog dialog(pieces == Side::White, window());
    return dialog.choose();
}

void BoardWidget::dropOn(int target) {
    std::optional<PieceKind> promotion;
    const std::optional<Hold>& hold = m_board.hold();
    const std::optional<Cell> cell = Cell::fromIndex(target);
    if (hold && cell) {
        if (const std::optional<Side> pieces =
                promotionQuestion(m_board.position(), *hold, *cell)) {
            promotion = askPromotion(*pieces);
        }
    }
    // Why the move rules refuse the drop is judged before it, on the board as it stands with
    // the piece in the hand, and told once the drop is over.
    const std::string refused = refusedDropText(m_board, target);
    // Closed without a choice, the promotion takes the queen. Should anything have ended the
    // hold while the question was open, the drop finds nothing to drop.
    if (!cell) {
        glbDragDrop(m_board, target, promotion);  // reported as the index it is
        return;
    }
    // Held to chess, a drop chess refuses never reaches the move rules: chess says why.
    const MoveOutcome outcome = dropHeld(m_game, *cell, promotion, m_chess);
    if (outcome.verdict == MoveVerdict::NotChess) {
        Q_EMIT dropRefused(QString::fromStdString(outcome.chessProblem));
    } else if (!refused.empty()) {
        Q_EMIT dropRefused(QString::fromStdString(refused));
    }
}

void BoardWidget::putBack() {
    m_press = Press::Nothing;
    endGesture();
    setChoosing(false);
    if (m_board.hold()) {
        DragTimeout(m_board);
    }
}

void BoardWidget::onDragTimeout() {
    if (!m_board.hold()) {
        return;
    }
    // The time-out is for a piece whose release the board never saw (a window took the mouse);
    // it never takes a piece from under a button that is still held.
    const bool buttonHeld = m_pressActive && (QGuiApplication::mouseButtons() & m_pressButton) != 0;
    if (buttonHeld || m_choosing) {
        if (buttonHeld) {
            m_dragTimer->start();
        }
        return;
    }
    // The gesture ends first, so nothing the release brings later counts as a drop.
    m_pressActive = false;
    m_press = Press::Nothing;
    endGesture();
    DragTimeout(m_board);
}

void BoardWidget::boardChanged(const BoardChange& change) {
    update();
    if (change.switchOffered) {
        Q_EMIT switchOfferChanged(m_board.switchOffered());
    }
    if (change.hold) {
        const std::optional<Hold>& hold = m_board.hold();
        if (hold) {
            // A new pick-up: any earlier choice is over, and the timer watches the new hold.
            setChoosing(false);
            m_dragTimer->start();
        } else {
            m_dragTimer->stop();
            m_press = Press::Nothing;
            endGesture();
            setChoosing(false);
        }
    }
    refreshHints();
    speakChanges();
    Q_EMIT boardShown();
}

void BoardWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect picture = boardPictureRect();
    const BoardPaint paint = boardPaint(m_colours, palette());
    // Stretched to the board's place, as the squares above it expect.
    const QPixmap art = m_colours == BoardColours::Wood
                            ? artPixmap(QStringLiteral("board"), picture.size(),
                                        devicePixelRatioF(), Qt::IgnoreAspectRatio)
                            : QPixmap();
    if (art.isNull()) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        paintPlainBoard(painter, QRectF(picture), paint);
        painter.restore();
    } else {
        painter.drawPixmap(picture.topLeft(), art);
    }

    varnel::paintSpareSquare(painter, cellRect(SpareIndex), paint, m_scale);
    const GameBoard& shown = shownBoard();
    for (int place = 0; place < SquareCount; ++place) {
        const int cell = drawnPlace(place);
        paintPiece(painter, QRectF(placeRect(place)), artLetter(shown.picture(Cell::square(cell))));
    }
    paintPiece(painter, QRectF(cellRect(SpareIndex)), artLetter(shown.picture(Cell::spare())));
    // A piece chosen by a click waits on its own square.
    const std::optional<Hold>& hold = m_board.hold();
    if (m_choosing && hold && m_past == nullptr) {
        paintPiece(painter, QRectF(cellRect(hold->from.index())), artLetter(hold->picture));
    }
    paintMarks(painter, paint);
    paintHints(painter, paint);

    if (m_past != nullptr) {
        paintFrame(painter, picture, PastFrameColour,
                   std::max(3, static_cast<int>(std::lround(4 * m_scale))));
    }
    paintLabels(painter, paint);
}

void BoardWidget::paintMarks(QPainter& painter, const BoardPaint& paint) const {
    for (const int cell : {lastMoveFrom(), lastMoveTo()}) {
        if (Cell::fromIndex(cell)) {
            paintCorners(painter, cellRect(cell), paint.lastMove, MarkWidth);
        }
    }
    const std::optional<Hold>& hold = m_board.hold();
    if (hold && m_past == nullptr) {
        paintFrame(painter, cellRect(hold->from.index()), paint.held, MarkWidth);
    }
    if (m_keyCellShown && hasFocus()) {
        paintKeyFrame(painter, cellRect(keyCell()));
    }
}

void BoardWidget::paintHints(QPainter& painter, const BoardPaint& paint) const {
    if (m_hints.none()) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < CellIndexCount; ++i) {
        if (!m_hints.test(static_cast<std::size_t>(i))) {
            continue;
        }
        const QRectF square(cellRect(i));
        const qreal side = std::min(square.width(), square.height());
        if (m_board.position()[*Cell::fromIndex(i)].isEmpty()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(paint.hint);
            const qreal r = side * 0.14;
            painter.drawEllipse(square.center(), r, r);
        } else {
            const qreal width = std::max(2.0, side * 0.07);
            painter.setPen(QPen(paint.hint, width));
            painter.setBrush(Qt::NoBrush);
            const qreal r = side / 2 - width / 2 - MarkWidth;
            painter.drawEllipse(square.center(), r, r);
        }
    }
    painter.restore();
}

void BoardWidget::paintLabels(QPainter& painter, const BoardPaint& paint) {
    QFont labelFont = font();
    if (m_scale != 1.0) {
        labelFont.setPointSizeF(labelFont.pointSizeF() * m_scale);
    }
    painter.setFont(labelFont);
    painter.setPen(paint.labels);
    for (int row = 0; row < 8; ++row) {
        painter.drawText(rankLabelRect(row), Qt::AlignRight | Qt::AlignVCenter, rankLabelText(row));
    }
    // Each file letter centred under its column, whatever the font.
    const QRect files = fileLabelRect();
    const QStringList letters = fileLabelText().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QRect firstColumn = placeRect(0);
    const int pitch = placeRect(1).left() - firstColumn.left();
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

void BoardWidget::startDrag(QPoint pos, int cell) {
    m_grabOffset = pos - cellRect(cell).topLeft();
    m_pointer = pos;
    m_dragging = true;
    m_dragPicture->raise();
    placeDragPicture();
    m_dragPicture->show();
    update();
}

void BoardWidget::endGesture() {
    if (!m_dragging) {
        return;
    }
    m_dragging = false;
    m_dragPicture->hide();
    update();
}

void BoardWidget::setChoosing(bool choosing) {
    if (choosing == m_choosing) {
        return;
    }
    m_choosing = choosing;
    if (choosing) {
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
    }
    update();
}

bool BoardWidget::eventFilter(QObject* watched, QEvent* event) {
    if (m_choosing && event->type() == QEvent::MouseButtonPress && watched != this &&
        watched->isWidgetType()) {
        // A click anywhere else puts the piece back; the click itself goes on to its target.
        putBack();
    }
    return QWidget::eventFilter(watched, event);
}

void BoardWidget::mousePressEvent(QMouseEvent* event) {
    event->accept();
    // Further buttons pressed while one is held belong to the gesture already under way. A
    // press whose release never reached us (a message box took the mouse) no longer counts.
    const bool earlierButtonHeld = m_pressActive && event->button() != m_pressButton &&
                                   (event->buttons() & m_pressButton) != 0;
    if (earlierButtonHeld) {
        return;
    }
    const QPoint pos = event->position().toPoint();
    const int cell = cellAt(pos);
    if (cell >= 0 && cell < SquareCount) {
        m_keyCell = cell;
    }
    showKeyCell(false);
    m_pressActive = true;
    m_pressButton = event->button();
    m_pointer = pos;
    m_press = Press::Nothing;
    if (m_past != nullptr) {
        // A past position takes no move: the press asks for the game as it stands.
        Q_EMIT backToCurrentAsked();
        return;
    }
    const std::optional<Hold>& hold = m_board.hold();
    if (m_choosing && hold) {
        if (cell < 0) {
            putBack();  // a click beside the squares
            return;
        }
        if (cell == hold->from.index()) {
            // The chosen piece again: dragged from here, or a second click that puts it back.
            setChoosing(false);
            m_press = Press::Again;
            m_dragTimer->start();
            startDrag(pos, cell);
            return;
        }
        if (!canPickUp(m_board.position(), *Cell::fromIndex(cell))) {
            m_press = Press::Target;  // where the chosen piece goes, once the button comes up
            return;
        }
        // Another piece of the side to move: it is picked up instead, as a press always does.
    }
    if (cell < 0) {
        return;
    }
    glbMouseDown(m_board, cell);
    const std::optional<Hold>& picked = m_board.hold();
    if (picked && picked->from.index() == cell) {
        m_press = Press::PickUp;
        startDrag(pos, cell);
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
    const Press press = m_press;
    m_press = Press::Nothing;
    const int target = cellAt(m_pointer);
    const std::optional<Hold>& hold = m_board.hold();
    if (press == Press::Nothing || !hold) {
        // The press picked nothing up (an empty square, the other side's piece), or its hold
        // ended while the button was down (Escape): the release drops nothing.
        glbMouseUp();
        return;
    }
    // The gesture ends before the drop is judged, so the picture under the pointer is gone
    // when the promotion chooser opens.
    glbMouseUp();
    if (target < 0) {
        // Released off the board: the piece goes back at once.
        putBack();
        return;
    }
    if (press == Press::PickUp && target == hold->from.index()) {
        // A click on a piece chooses it; the next click names its target.
        m_dragTimer->stop();
        setChoosing(true);
        return;
    }
    // A drag, or the second click, on another cell or back on the chosen piece's own: the drop
    // the drag there would make.
    dropOn(target);
}

void BoardWidget::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier && m_board.hold()) {
        putBack();
        event->accept();
        return;
    }
    if (modifiers == Qt::NoModifier) {
        switch (event->key()) {
            case Qt::Key_Space:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                showKeyCell(true);
                pressKeyCell();
                event->accept();
                return;
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_Left:
            case Qt::Key_Right:
                if (m_keyCellShown) {
                    const int key = event->key();
                    moveKeyCell(key == Qt::Key_Up     ? -1
                                : key == Qt::Key_Down ? 1
                                                      : 0,
                                key == Qt::Key_Left    ? -1
                                : key == Qt::Key_Right ? 1
                                                       : 0);
                    event->accept();
                    return;
                }
                break;
            default:
                break;
        }
    }
    // Everything else is the window's: the arrows through the game while the mouse has the
    // board, a typed move.
    event->ignore();
}

void BoardWidget::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The keyboard brought the focus here (Tab, a key that gives the board its keys back): its
    // square is shown. A click, or the window coming back to the front, leaves it as it was.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::MouseFocusReason && reason != Qt::ActiveWindowFocusReason &&
        reason != Qt::PopupFocusReason) {
        showKeyCell(true);
    }
    update();
    tellSquareFocused(*this, drawnPlaceOf(keyCell()));
}

void BoardWidget::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

int BoardWidget::keyCell() const {
    constexpr int BottomLeftPlace = SquareCount - 8;
    return m_keyCell >= 0 ? m_keyCell : drawnPlace(BottomLeftPlace);
}

void BoardWidget::setKeyCell(int cell) {
    assert((cell >= 0 && cell < SquareCount) || cell == SpareIndex);
    if (cell == keyCell() && m_keyCell >= 0) {
        return;
    }
    m_keyCell = cell;
    update();
    tellSquareFocused(*this, drawnPlaceOf(cell));
}

void BoardWidget::showKeyCell(bool shown) {
    if (shown != m_keyCellShown) {
        m_keyCellShown = shown;
        update();
    }
}

void BoardWidget::moveKeyCell(int rows, int columns) {
    constexpr int TopRightPlace = 7;
    const int place = drawnPlaceOf(keyCell());
    if (place == SparePlace) {
        // The SpareCell lies right of the top row: left or down leads back to the board.
        if (columns < 0 || rows > 0) {
            setKeyCell(cellAtPlace(TopRightPlace));
        }
        return;
    }
    if (place == TopRightPlace && columns > 0) {
        setKeyCell(SpareIndex);
        return;
    }
    const int row = std::clamp(place / 8 + rows, 0, 7);
    const int column = std::clamp(place % 8 + columns, 0, 7);
    setKeyCell(cellAtPlace(8 * row + column));
}

void BoardWidget::pressKeyCell() {
    if (m_past != nullptr) {
        Q_EMIT backToCurrentAsked();
        return;
    }
    const int cell = keyCell();
    const std::optional<Hold>& hold = m_board.hold();
    const bool pickUp = !hold || (cell != hold->from.index() &&
                                  canPickUp(m_board.position(), *Cell::fromIndex(cell)));
    if (!pickUp) {
        // The chosen piece's target, or its own square, which puts it back: the second click.
        m_press = Press::Nothing;
        dropOn(cell);
        return;
    }
    glbMouseDown(m_board, cell);
    const std::optional<Hold>& picked = m_board.hold();
    if (picked && picked->from.index() == cell) {
        // As a click does: the piece waits on its square for its target, without a timer.
        m_dragTimer->stop();
        setChoosing(true);
    }
}

int BoardWidget::heldCell() const {
    const std::optional<Hold>& hold = m_board.hold();
    return hold && m_past == nullptr ? hold->from.index() : -1;
}

QString BoardWidget::cellSpeech(int cell) const {
    const std::optional<Cell> c = Cell::fromIndex(cell);
    if (!c) {
        return {};
    }
    SquareMarks marks;
    marks.lastMove = cell == lastMoveFrom() || cell == lastMoveTo();
    marks.target = m_hints.test(static_cast<std::size_t>(cell));
    return QString::fromStdString(squareSpeech(shownBoard(), *c, marks));
}

void BoardWidget::speakChanges() {
    tellSquareNames(*this, m_spoken);
}

void BoardWidget::glbMouseUp() {
    endGesture();
}

}  // namespace varnel
