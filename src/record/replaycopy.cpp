/*
 * Rebuilds the position after a chosen number of recorded half-moves on a board of its own,
 * leaving the game as it is. replay sets up the board and must come first; replayNext then goes
 * one half-move further from where the last call ended.
 */
#include "record/replaycopy.h"

#include <cstddef>

#include "core/moveinput.h"
#include "core/newboard.h"
#include "core/orientation.h"

namespace varnel {

namespace {

const HalfMove& halfOf(const Game& game, HalfMoveIndex h) {
    return game.history.records()[static_cast<std::size_t>(h.number)]
        .Half[static_cast<std::size_t>(h.half)];
}

}  // namespace

int halfMoveCount(const MoveHistory& history) {
    const int last = history.lastIndex();
    if (last < 1) {
        return 0;
    }
    const bool blackEmpty = history.records().back().Half[1].isEmpty();
    // Record 0 holds no move, so last index 3 with Black's half empty gives 5 half-moves.
    return 2 * last - (blackEmpty ? 1 : 0);
}

std::optional<HalfMoveIndex> lastHalfMove(const MoveHistory& history) {
    const int count = halfMoveCount(history);
    if (count == 0) {
        return std::nullopt;
    }
    return halfMoveAt(count);
}

ReplayCopy::ReplayCopy() : m_board(m_errors) {}

void ReplayCopy::replay(const Game& game, int halfMoves) {
    startReplay(m_board, game.board.position().orientation);
    m_replayed = 0;
    m_stopped = false;
    replayUpTo(game, halfMoves);
}

void ReplayCopy::replayNext(const Game& game) {
    replayUpTo(game, m_replayed + 1);
}

void ReplayCopy::replayUpTo(const Game& game, int halfMoves) {
    const int last = game.history.lastIndex();
    while (m_replayed < halfMoves && !m_stopped) {
        const HalfMoveIndex h = halfMoveAt(m_replayed + 1);
        // Running out of records does not set m_stopped, so a later call goes on once the history
        // has grown; an empty Black half stops the copy until the next replay.
        if (h.number > last) {
            return;
        }
        if (h.half == 1 && m_board.position().sideToMove == Side::Black &&
            halfOf(game, h).isEmpty()) {
            m_stopped = true;
            return;
        }
        const HalfMove& move = halfOf(game, h);
        // A half naming no cell is left out, as the replay of the game leaves it out.
        if (Cell::fromIndex(move.FromSquare) && Cell::fromIndex(move.ToSquare)) {
            const RecordedPromotions promotions{halfOf(game, {h.number, 0}).Promotion,
                                                halfOf(game, {h.number, 1}).Promotion};
            replayHalfMove(m_board, move.FromSquare, move.ToSquare, promotions);
        }
        // A half left out counts too, which keeps m_replayed in step with the recorded halves.
        ++m_replayed;
    }
}

}  // namespace varnel
