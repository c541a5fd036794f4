// The game as it stood after its first k half-moves, for stepping through a game: replayed onto
// a board of its own, exactly as opening the game would replay it, while the game itself stays
// untouched.
#pragma once

#include <optional>

#include "core/errorlog.h"
#include "core/gameboard.h"
#include "record/game.h"

namespace varnel {

// A half-move of the history: the record number (1 to N) and the half (0 White, 1 Black).
struct HalfMoveIndex {
    int number = 0;
    int half = 0;

    bool operator==(const HalfMoveIndex&) const = default;
};

// The k-th half-move (k from 1) in the order a replay visits them: 1 is White's half of move 1,
// 2 Black's, 3 White's half of move 2, and so on.
constexpr HalfMoveIndex halfMoveAt(int k) {
    return {(k - 1) / 2 + 1, (k - 1) % 2};
}
// The number of half-moves up to and including h.
constexpr int halfMovesThrough(HalfMoveIndex h) {
    return 2 * (h.number - 1) + h.half + 1;
}

// The half-moves a history holds: both halves of every record, less Black's half of the last
// record when it holds no move (White has just moved, or a take back blanked it).
int halfMoveCount(const MoveHistory& history);
// The last of them; nothing for a history without moves.
std::optional<HalfMoveIndex> lastHalfMove(const MoveHistory& history);

class ReplayCopy {
  public:
    // An empty board of its own. The replay's failures (a half naming no cell) were told when
    // the game was opened; the copy keeps them to itself.
    ReplayCopy();
    ReplayCopy(const ReplayCopy&) = delete;
    ReplayCopy& operator=(const ReplayCopy&) = delete;

    // Sets the copy up as ReplayGame sets the game up (the starting position, turned when the
    // game is flipped) and replays the first halfMoves half-moves of game's history on it by
    // the same rules, or all of them when the history holds fewer. game is only read.
    void replay(const Game& game, int halfMoves);
    // One half-move more than the last replay of the same game reached, from where it stands.
    void replayNext(const Game& game);

    // The copy's board: never shown to a window, never recorded.
    const GameBoard& board() const { return m_board; }
    // The half-moves the copy has replayed.
    int replayed() const { return m_replayed; }

  private:
    // Plays half-moves from m_replayed on until halfMoves, as ReplayGame's loop does.
    void replayUpTo(const Game& game, int halfMoves);

    QuietErrors m_errors;
    GameBoard m_board;
    int m_replayed = 0;
    // ReplayGame stops at a record whose Black half is empty once White's half has passed the
    // turn: the copy stops there too.
    bool m_stopped = false;
};

}  // namespace varnel
