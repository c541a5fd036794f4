// The board of the main window, painted by one widget from the game's board: the board picture,
// the pieces of the 64 squares and the SpareCell (drawn as a square of its own right of the top
// row, so that the player sees where it is), the rank and file labels, the piece in the
// hand under the pointer, and the marks that help the player: the last half-move's two squares,
// the square of the piece in the hand and the squares the move rules would take it to. It turns
// presses, moves and releases into the game's pick-up and drop, by a drag or by two clicks, or
// by the keyboard (the arrows over the squares, Space or Enter to pick up and put down), and owns
// the gesture and the drag timer; the board owns everything else. To assistive technology it is
// a table of the 64 squares (shell/boardaccessible).
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <array>
#include <bitset>
#include <optional>

#include "core/boardview.h"
#include "core/gameboard.h"
#include "record/chessreading.h"
#include "record/game.h"
#include "record/play.h"
#include "shell/boardcolours.h"

class QMouseEvent;
class QPainter;
class QTimer;

namespace varnel {

class DragPicture;

// The label texts beside the board, as the board lies (turned or not): " 8" at the top row down
// to " 1", and "   A      B ...      H" under the board; reversed when turned.
QString rankLabelText(int row, bool turned);
QString fileLabelText(bool turned);

// The SpareCell's square, empty: a light square in the board's frame colour, so that the player
// sees the place beside the board a piece may be dropped on, with a piece on it or not.
void paintSpareSquare(QPainter& painter, const QRect& square, const BoardPaint& paint,
                      double scale);

class BoardWidget : public QWidget, public BoardView {
    Q_OBJECT
  public:
    // The drag timer's interval: how long a piece may be held after its button came up where
    // the board could not see it, before it goes back.
    static constexpr int DragTimeoutMs = 5000;

    // Shows the game's board; the game must outlive the widget. The drag picture is painted on
    // parent, above its other children.
    BoardWidget(Game& game, QWidget* parent);
    ~BoardWidget() override;

    // The widget's geometry in its parent at the board scale (1 at the design size).
    void place(const QRect& area, double scale, double dotsPerInch);
    double scale() const { return m_scale; }

    // BoardView
    void boardChanged(const BoardChange& change) override;

    // Where a cell (a square 0 to 63, or 65) is drawn, in the widget's coordinates.
    QRect cellRect(int cell) const;
    // The cell drawn under pos, the later one where two overlap; -1 for none.
    int cellAt(QPoint pos) const;
    QRect rankLabelRect(int row) const;
    QRect fileLabelRect() const;
    QRect boardPictureRect() const;
    // The labels as drawn.
    QString rankLabelText(int row) const;
    QString fileLabelText() const;

    // The view turned by half a turn (View > Turn Board): every square is drawn, and pressed,
    // at the place diagonally opposite, and the labels run the other way. Only the drawing
    // changes: the game, its orientation and its cells stay as they are. The SpareCell keeps
    // its place.
    void setViewTurned(bool turned);
    bool viewTurned() const { return m_viewTurned; }

    // The colours the board is painted in (View > Board Colours); the wood by default.
    void setColours(BoardColours colours);
    BoardColours colours() const { return m_colours; }

    // The squares the move rules would accept for the piece in the hand are marked while it is
    // held (on by default).
    void setHintsShown(bool shown);
    bool hintsShown() const { return m_hintsShown; }
    // The cells marked as the piece in the hand's possible targets: the drops the move tests
    // accept in the position as it stands while the piece is held. None while nothing is held,
    // for a piece from the SpareCell (whose drop is no move) and with the hints off.
    std::bitset<CellIndexCount> hintCells() const;

    // The last half-move's cells, marked on the game's board; -1 for none.
    void setLastMove(int from, int to);
    // The cells marked as the last half-move of what is shown: -1 for none.
    int lastMoveFrom() const;
    int lastMoveTo() const;

    // Paints past (a board of its own, which must outlive its showing) in place of the game's,
    // with the last half-move it shows marked, and marked as a whole as not the current
    // position. While it shows, a press on the board moves nothing: it asks to go back
    // (backToCurrentAsked). nullptr shows the game's own board again. A piece in the hand goes
    // back first.
    void showPast(const GameBoard* past, int lastFrom = -1, int lastTo = -1);
    bool showingPast() const { return m_past != nullptr; }

    // Live moves are held to chess by chess, the reading of the game's history as chess that
    // the window keeps (it must outlive its use): a drop that chess does not allow puts the
    // piece back unjudged by the move rules, and dropRefused says why. The hints mark only
    // what chess allows then. nullptr (the default) leaves every drop to the move rules.
    void setChessCheck(ChessReader* chess);
    ChessReader* chessCheck() const { return m_chess; }

    // Plays the move from, to (the press and the drop a drag makes) on the game; a promotion
    // takes the piece promotion names, or is asked first when it names none. A piece in the
    // hand goes back first.
    MoveOutcome playMove(Cell from, Cell to, std::optional<PieceKind> promotion);
    // The piece in the hand goes back to its origin and any gesture ends: Escape, a click
    // elsewhere. Nothing when none is held.
    void putBack();

    // The keyboard's square (or the SpareCell), framed while the board has the focus from the
    // keyboard: the arrows move it as the board is drawn (up is towards the top of the board on the
    // screen, whichever way the game and the view lie), Space or Enter plays it as a click would.
    // It starts on the bottom left square as drawn; a press of the mouse moves it to the square
    // pressed and hides its frame, and the arrows step through the game again until the keyboard
    // takes the board back (Tab, or Space or Enter).
    int keyCell() const;
    void setKeyCell(int cell);
    bool keyCellShown() const { return m_keyCellShown; }
    // Space or Enter on the keyboard's square, the gestures of a click: a piece of the side to
    // move is picked up and waits there, chosen; with a piece chosen, another square is its
    // target (another piece of the side to move is picked up instead) and its own square puts
    // it back. While a past position is shown it asks to go back.
    void pressKeyCell();
    // The places of the board: 0 to 63 the squares as drawn (row * 8 + column on the screen),
    // SparePlace the SpareCell, which the keyboard reaches right of the top right square.
    static constexpr int SparePlace = SquareCount;
    static constexpr int PlaceCount = SquareCount + 1;
    // The cell drawn at a place, and the place of a cell.
    int cellAtPlace(int place) const {
        return place == SparePlace ? SpareIndex : drawnPlace(place);
    }
    int drawnPlaceOf(int cell) const { return cell == SpareIndex ? SparePlace : drawnPlace(cell); }
    // The cell the piece in the hand came from; -1 when none is held.
    int heldCell() const;
    // What a screen reader says for a cell of the board shown: "e4, white knight, last move".
    QString cellSpeech(int cell) const;

    // The one-shot drag timer (objectName "DragTimer"), whose expiry calls DragTimeout for a
    // hold whose button came up where the board could not see it.
    QTimer* dragTimer() const { return m_dragTimer; }
    // A drag gesture is under way: the held piece follows the pointer.
    bool dragging() const { return m_dragging; }
    // A piece was chosen by a click and waits, on its square, for the click on its target.
    bool choosing() const { return m_choosing; }
    // Where the piece under the pointer is drawn, in the parent's coordinates.
    QRect dragPictureRect() const;

  Q_SIGNALS:
    // The board offered or withdrew the turn of the board.
    void switchOfferChanged(bool offered);
    // The board told the widget what changed (at the end of a command, or before a question).
    void boardShown();
    // A drag or click-click ended on a cell that chess (while moves are held to it) or the move
    // rules do not accept for the piece; why, in a sentence. The piece is back on its cell by
    // then.
    void dropRefused(const QString& why);
    // The board was pressed while it showed a past position.
    void backToCurrentAsked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // While a piece is chosen, a press anywhere else in the program puts it back.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // What the press under way does when its button comes up.
    enum class Press {
        Nothing,  // it picked nothing up, or its hold has ended: the release drops nothing
        PickUp,   // it picked the piece up: a drag, or the first click of two
        Again,    // it pressed the chosen piece again: a drag, or the second click on it
        Target,   // it pressed where the chosen piece is to go: the second click
    };

    QRect designRect(int left, int top, int width, int height) const;
    // The place a cell is drawn at: the cell itself, or the one opposite when the view is
    // turned.
    int drawnPlace(int cell) const;
    QRect placeRect(int place) const;
    const GameBoard& shownBoard() const { return m_past != nullptr ? *m_past : m_board; }
    bool labelsTurned() const;

    void startDrag(QPoint pos, int cell);
    void endGesture();
    void placeDragPicture();
    // The button went up, wherever it went up: the gesture ends.
    void glbMouseUp();
    void setChoosing(bool choosing);
    // The drop of the piece in the hand on target, the promotion chooser asked first when the
    // drop would promote a pawn.
    void dropOn(int target);
    // The promotion chooser, modal, showing the pieces of that side; nothing when it was closed
    // without a choice.
    std::optional<PieceKind> askPromotion(Side pieces);
    void refreshHints();
    void onDragTimeout();

    // Moves the keyboard's square by rows and columns as drawn, stopping at the edges.
    void moveKeyCell(int rows, int columns);
    void showKeyCell(bool shown);
    // Tells assistive technology of the squares whose names changed.
    void speakChanges();

    void paintMarks(QPainter& painter, const BoardPaint& paint) const;
    void paintHints(QPainter& painter, const BoardPaint& paint) const;
    void paintLabels(QPainter& painter, const BoardPaint& paint);

    Game& m_game;
    GameBoard& m_board;
    ChessReader* m_chess = nullptr;
    double m_dpi = 96.0;
    double m_scale = 1.0;
    DragPicture* m_dragPicture = nullptr;
    QTimer* m_dragTimer = nullptr;

    bool m_dragging = false;
    bool m_choosing = false;
    bool m_viewTurned = false;
    bool m_hintsShown = true;
    BoardColours m_colours = BoardColours::Wood;
    std::bitset<CellIndexCount> m_hints;
    int m_lastFrom = -1;
    int m_lastTo = -1;
    const GameBoard* m_past = nullptr;
    int m_pastFrom = -1;
    int m_pastTo = -1;
    // The keyboard's square; -1 until it is first moved: the bottom left square as drawn.
    int m_keyCell = -1;
    bool m_keyCellShown = false;
    // The squares' names as assistive technology was last told them, by place.
    std::array<QString, PlaceCount> m_spoken;

    // A mouse button went down on a cell and has not come up yet.
    bool m_pressActive = false;
    Press m_press = Press::Nothing;
    Qt::MouseButton m_pressButton = Qt::NoButton;
    // Where in its cell the piece was grabbed, so that it does not jump under the pointer.
    QPoint m_grabOffset;
    QPoint m_pointer;  // the widget's coordinates
};

}  // namespace varnel
