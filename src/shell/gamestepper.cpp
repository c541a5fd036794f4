/*
 * Steps the board through earlier positions of a game while the game itself stays at its latest
 * move. Each step ends in show, which limits the requested count of half moves, replays that many
 * into m_copy and gives the board the copy to draw. m_shown holds the count on show, or -1 while
 * the board shows the game as it stands. Board, list selection and m_shown change together, and
 * shownChanged is emitted last.
 */
#include "shell/gamestepper.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

#include <algorithm>

#include "record/chessreading.h"
#include "shell/boardwidget.h"

namespace varnel {

namespace {

// The move number is used as the index directly, while list rows are one lower. Half 0 is White's
// and 1 is Black's. Nothing checks the range, so h must name an existing record.
const HalfMove& halfOf(const Game& game, HalfMoveIndex h) {
    return game.history.records()[static_cast<std::size_t>(h.number)]
        .Half[static_cast<std::size_t>(h.half)];
}

}  // namespace

GameStepper::GameStepper(Game& game, BoardWidget& board, QAbstractItemView& list, QObject* parent)
    : QObject(parent), m_game(game), m_board(board), m_list(list) {
    connect(&m_board, &BoardWidget::backToCurrentAsked, this, &GameStepper::toEnd);
}

int GameStepper::halfMoveCount() const {
    return varnel::halfMoveCount(m_game.history);
}

int GameStepper::shownHalfMoves() const {
    return stepping() ? m_shown : halfMoveCount();
}

// At the starting position this asks for -1, which show raises to 0 and then ignores as already
// shown.
void GameStepper::back() {
    show(shownHalfMoves() - 1);
}

void GameStepper::forward() {
    if (stepping()) {
        show(m_shown + 1);
    }
}

void GameStepper::toStart() {
    show(0);
}

void GameStepper::toEnd() {
    show(halfMoveCount());
}

// A half move of move 2 is on row 1. The starting position has no row and gives -1.
int GameStepper::shownLine() const {
    const int shown = shownHalfMoves();
    return shown == 0 ? -1 : halfMoveAt(shown).number - 1;
}

void GameStepper::showLine(int row) {
    const int last = m_game.history.lastIndex();
    if (row < 0 || row >= last) {
        return;
    }
    // If the last move is 5 and Black has not answered it, row 4 gives number 5 and stops after
    // White's half. Row 2 gives number 3, which has later moves, and so goes through Black's half.
    const int number = row + 1;
    // After Black's half, or White's when Black has not answered.
    const bool blackMoved = !halfOf(m_game, {number, 1}).isEmpty() || number < last;
    show(halfMovesThrough({number, blackMoved ? 1 : 0}));
}

void GameStepper::lineUp() {
    const int line = shownLine();
    if (line <= 0) {
        toStart();
    } else {
        showLine(line - 1);
    }
}

// From the starting position shownLine is -1, so the first step down lands on row 0.
void GameStepper::lineDown() {
    if (stepping()) {
        showLine(shownLine() + 1);
    }
}

// A count that reaches the end of the game means the game as it stands, so the copy is dropped
// from the board instead of being replayed to the end. An empty game therefore never starts
// stepping.
void GameStepper::show(int halfMoves) {
    const int count = halfMoveCount();
    halfMoves = std::max(halfMoves, 0);
    if (halfMoves >= count) {
        showCurrent();
        return;
    }
    if (halfMoves == m_shown) {
        return;
    }
    // A piece in the hand goes back while the game is shown as it stands, before the board
    // shows the copy.
    m_board.putBack();
    // One half move is added only if the copy stands exactly where m_shown says. Steps back and
    // longer jumps use replay.
    if (stepping() && halfMoves == m_shown + 1 && m_copy.replayed() == m_shown) {
        m_copy.replayNext(m_game);
    } else {
        m_copy.replay(m_game, halfMoves);
    }
    // Set before shownLine is called below, since that reads it to find the row.
    m_shown = halfMoves;
    int from = -1;
    int to = -1;
    if (halfMoves > 0) {
        const HalfMove& h = halfOf(m_game, halfMoveAt(halfMoves));
        from = h.FromSquare;
        to = h.ToSquare;
    }
    m_board.showPast(&m_copy.board(), from, to);
    const QModelIndex line = m_list.model()->index(shownLine(), 0);
    if (line.isValid()) {
        m_list.selectionModel()->setCurrentIndex(line, QItemSelectionModel::ClearAndSelect);
        m_list.scrollTo(line);
    } else {
        m_list.clearSelection();
        m_list.scrollToTop();
    }
    Q_EMIT shownChanged();
}

void GameStepper::showCurrent() {
    if (!stepping()) {
        return;
    }
    m_shown = -1;
    m_board.showPast(nullptr);
    m_list.clearSelection();
    Q_EMIT shownChanged();
}

void GameStepper::gameChanged() {
    if (stepping()) {
        m_shown = -1;
        m_board.showPast(nullptr);
        m_list.clearSelection();
        Q_EMIT shownChanged();
    }
}

QString GameStepper::description() const {
    if (!stepping()) {
        return {};
    }
    QString what;
    if (m_shown == 0) {
        what = QStringLiteral("the starting position");
    } else {
        const HalfMoveIndex h = halfMoveAt(m_shown);
        const Side side = h.half == 0 ? Side::White : Side::Black;
        // Both texts go in with one arg call, so a percent sign in the first is not taken for a
        // place marker.
        what = QStringLiteral("after %1 %2")
                   .arg(QString::fromStdString(moveNumberText(h.number, side)),
                        QString::fromStdString(halfOf(m_game, h).MoveText.str()));
    }
    // Whose move it is in the game stays told while the past is shown.
    const QString toMove = m_game.board.position().sideToMove == Side::White
                               ? QStringLiteral("White")
                               : QStringLiteral("Black");
    return QStringLiteral("Shown: %1; in the game %2 is to move. End goes back.").arg(what, toMove);
}

}  // namespace varnel
