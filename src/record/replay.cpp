#include "record/replay.h"

#include <cstddef>
#include <exception>
#include <string>

#include "core/moveinput.h"
#include "core/newboard.h"
#include "core/orientation.h"

namespace varnel {

namespace {

constexpr const char* ReplayName = "ReplayGame";

const HalfMove& halfOf(const Game& game, int n, int half) {
    return game.history.records()[static_cast<std::size_t>(n)].Half[static_cast<std::size_t>(half)];
}

// Plays one recorded half. Returns false, playing nothing, for a half that names a cell no
// piece can be pressed on or dropped on: the board would refuse it and report each one, and a
// damaged or hostile file of 32767 records must not bury the player under a warning per half.
bool replayHalf(Game& game, int n, int half) {
    const HalfMove& h = halfOf(game, n, half);
    if (!Cell::fromIndex(h.FromSquare) || !Cell::fromIndex(h.ToSquare)) {
        return false;
    }
    const RecordedPromotions promotions{halfOf(game, n, 0).Promotion, halfOf(game, n, 1).Promotion};
    replayHalfMove(game.board, h.FromSquare, h.ToSquare, promotions);
    return true;
}

}  // namespace

void ReplayGame(Game& game) {
    GameBoard& board = game.board;
    GameBoard::ChangeGroup oneChange(board, ReplayName);
    try {
        // The record is rebuilt from the moves alone, as when the game was played from the start.
        board.forgetEnPassant();
        new_board(board);
        if (board.position().orientation.isFlipped()) {
            // The recorded cells are cells of the turned board: turn it before any move.
            SwitchSides(board);
        }
        int leftOut = 0;
        const int last = game.history.lastIndex();
        for (int n = 1; n <= last; ++n) {
            leftOut += replayHalf(game, n, 0) ? 0 : 1;
            if (board.position().sideToMove == Side::Black && halfOf(game, n, 1).FromSquare == -1) {
                break;  // Black has not moved yet in this record
            }
            leftOut += replayHalf(game, n, 1) ? 0 : 1;
        }
        if (leftOut > 0) {
            board.errors().ReportError(
                "Recorded half-moves naming a cell outside the board were left out: " +
                    std::to_string(leftOut),
                ReplayName);
        }
        // A game with moves can no longer be turned, even when none of its recorded moves could
        // be picked up (and so no drop withdrew the switch).
        if (last >= 1) {
            board.setSwitchOffered(false);
        }
    } catch (const std::exception& e) {
        board.errors().ReportError(e.what(), ReplayName);
    }
    game.history.DrawMoveList();
}

void TakeBack(Game& game) {
    if (game.board.position().sideToMove == Side::Black) {
        // White made the last half-move: its record holds nothing else.
        game.history.removeLastRecord();
    } else {
        game.history.blankLastBlackHalf();
    }
    ReplayGame(game);
}

}  // namespace varnel
