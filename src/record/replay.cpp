#include "record/replay.h"

#include <algorithm>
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

// The records a step of the trail depends on: those before its slot, and for Black's half the
// record it is part of (White's half of it was played, and the halves share the promotions).
int recordsNeeded(int slot) {
    return (slot + 1) / 2;
}

// Plays the recorded halves from slot `first` to the end (White's half of record n is slot
// 2(n-1), Black's the next), as the replay from the start plays them: it stops at a Black half
// that holds no move when Black is to move. The trail keeps the board before each slot from
// keepFrom on.
void replaySlots(Game& game, int first, int keepFrom, int& leftOut) {
    const int slots = 2 * game.history.lastIndex();
    for (int slot = first; slot < slots; ++slot) {
        const int n = slot / 2 + 1;
        const int half = slot % 2;
        if (half == 1 && game.board.position().sideToMove == Side::Black &&
            halfOf(game, n, 1).isEmpty()) {
            break;  // Black has not moved yet in this record
        }
        if (slot >= keepFrom) {
            game.trail.steps.push_back({slot, game.board.snapshot(), leftOut});
        }
        leftOut += replayHalf(game, n, half) ? 0 : 1;
    }
    while (game.trail.steps.size() > ReplayTrail::KeptSteps) {
        game.trail.steps.pop_front();
    }
}

// What every replay ends with, whatever it started from.
void finishReplay(Game& game, int leftOut) {
    GameBoard& board = game.board;
    if (leftOut > 0) {
        board.errors().ReportError(
            "Recorded half-moves naming a cell outside the board were left out: " +
                std::to_string(leftOut),
            ReplayName);
    }
    // A game with moves can no longer be turned, even when none of its recorded moves could be
    // picked up (and so no drop withdrew the switch).
    if (game.history.lastIndex() >= 1) {
        board.setSwitchOffered(false);
    }
    game.trail.revision = game.history.revision();
}

// Takes up the replay from the last step of the trail that still holds, when it can prove that
// the result is the replay's from the start: the records it depends on are unchanged, the
// replay would start from the same SpareCell and orientation, and no piece is in the hand.
bool replayFromTrail(Game& game) {
    ReplayTrail& trail = game.trail;
    GameBoard& board = game.board;
    const Position& now = board.position();
    if (trail.steps.empty() || board.hold() || !(now.spare == trail.spare) ||
        !(board.picture(Cell::spare()) == trail.sparePicture) ||
        !(now.orientation == trail.orientation)) {
        return false;
    }
    const int unchanged = game.history.unchangedRecordsSince(trail.revision);
    while (!trail.steps.empty() && recordsNeeded(trail.steps.back().slot) > unchanged) {
        trail.steps.pop_back();
    }
    if (trail.steps.empty()) {
        return false;
    }
    const ReplayTrail::Step step = trail.steps.back();
    trail.steps.pop_back();
    ++trail.takenUp;
    GameBoard::ChangeGroup oneChange(board, ReplayName);
    try {
        board.restore(step.board);
        // Before any half-move a replay offers the switch, as every set-up does.
        board.setSwitchOffered(step.slot == 0);
        int leftOut = step.leftOut;
        replaySlots(game, step.slot, step.slot, leftOut);
        finishReplay(game, leftOut);
    } catch (const std::exception& e) {
        board.errors().ReportError(e.what(), ReplayName);
    }
    return true;
}

}  // namespace

void ReplayGame(Game& game) {
    GameBoard& board = game.board;
    ReplayTrail& trail = game.trail;
    trail.clear();
    GameBoard::ChangeGroup oneChange(board, ReplayName);
    try {
        trail.spare = board.position().spare;
        trail.sparePicture = board.picture(Cell::spare());
        trail.orientation = board.position().orientation;
        // The record is rebuilt from the moves alone, as when the game was played from the start.
        startReplay(board, board.position().orientation);
        int leftOut = 0;
        const int slots = 2 * game.history.lastIndex();
        replaySlots(game, 0, slots - static_cast<int>(ReplayTrail::KeptSteps), leftOut);
        finishReplay(game, leftOut);
    } catch (const std::exception& e) {
        trail.clear();
        board.errors().ReportError(e.what(), ReplayName);
    }
    game.history.drawMoveList();
}

void TakeBack(Game& game) {
    if (game.board.position().sideToMove == Side::Black) {
        // White made the last half-move: its record holds nothing else.
        game.history.removeLastRecord();
    } else {
        game.history.blankLastBlackHalf();
    }
    // The cut has changed the list by its last line; the board is built from the trail when
    // that gives what the replay from the start gives, else by that replay.
    if (!replayFromTrail(game)) {
        ReplayGame(game);
    }
}

}  // namespace varnel
