// Stepping through the game: the board shows the position after any of its half-moves, replayed
// into a copy of its own (the game itself, its board and its file stay untouched), marked as not
// the current position, and the move list's line of that half-move is made current. Back,
// forward, the start and the end (the game as it stands) by half-moves, or a line of the list.
#pragma once

#include <QObject>
#include <QString>

#include "record/game.h"
#include "record/replaycopy.h"

class QAbstractItemView;

namespace varnel {

class BoardWidget;

class GameStepper : public QObject {
    Q_OBJECT
  public:
    // Shows game on board, whose move list is list; all three must outlive the stepper.
    GameStepper(Game& game, BoardWidget& board, QAbstractItemView& list, QObject* parent);

    // The half-moves of the game.
    int halfMoveCount() const;
    // How many of them the board shows: all of them while it shows the game as it stands.
    int shownHalfMoves() const;
    // The board shows a position of the past, not the game as it stands.
    bool stepping() const { return m_shown >= 0; }

    void back();
    void forward();
    void toStart();
    // Back to the game as it stands.
    void toEnd();
    // The position after the last half-move of line row (from 0) of the move list.
    void showLine(int row);
    // The line above or below the one shown.
    void lineUp();
    void lineDown();
    // The position after the first halfMoves half-moves; all of them (or more) is the game as it
    // stands.
    void show(int halfMoves);

    // The game has changed under the copy: the board shows the game as it stands again, at
    // once. Safe to call while the board tells its window of a change.
    void gameChanged();

    // What the status line says while a past position is shown: which one, and whose move it
    // is in the game.
    QString description() const;

  Q_SIGNALS:
    // The board began or stopped showing the past, or shows another past position.
    void shownChanged();

  private:
    // The move list's line of the position shown: the line of its last half-move.
    int shownLine() const;
    void showCurrent();

    Game& m_game;
    BoardWidget& m_board;
    QAbstractItemView& m_list;
    ReplayCopy m_copy;
    // The half-moves shown; -1 while the board shows the game as it stands.
    int m_shown = -1;
};

}  // namespace varnel
