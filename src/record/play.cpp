#include "record/play.h"

#include <cstddef>

#include "core/moveinput.h"

namespace varnel {

namespace {

const HalfMove& lastHalfOf(const MoveHistory& history, Side side) {
    return history.records().back().Half[static_cast<std::size_t>(sideIndex(side))];
}

}  // namespace

MoveOutcome play(Game& game, Cell from, Cell to, std::optional<PieceKind> promotion) {
    GameBoard& board = game.board;
    MoveHistory& history = game.history;
    if (board.hold()) {
        DragTimeout(board);
    }
    MoveOutcome outcome;
    outcome.mover = board.position().sideToMove;
    // A move changes the history only at its end: a record added, or the last one filled.
    const int lastBefore = history.lastIndex();
    const MoveRecord recordBefore = history.records().back();

    glbMouseDown(board, from.index());
    const std::optional<Hold>& hold = board.hold();
    if (!hold || hold->from != from) {
        outcome.recordNumber = history.lastIndex();
        outcome.half = lastHalfOf(history, outcome.mover);
        return outcome;
    }
    outcome.drop = dropHeld(board, to, promotion);
    switch (outcome.drop.kind) {
        case DropKind::Accepted:
            outcome.verdict = MoveVerdict::Accepted;
            break;
        case DropKind::Refused:
            outcome.verdict = MoveVerdict::Refused;
            break;
        case DropKind::NoMove:
        case DropKind::NothingHeld:
            outcome.verdict = MoveVerdict::NoMove;
            break;
    }
    outcome.recordNumber = history.lastIndex();
    outcome.half = lastHalfOf(history, outcome.mover);
    // Record 0 holds no move, whatever a promotion stored there.
    outcome.historyChanged = history.lastIndex() != lastBefore ||
                             (lastBefore > 0 && !(history.records().back() == recordBefore));
    return outcome;
}

std::optional<Side> promotionQuestion(const GameBoard& board, Cell from, Cell to) {
    Position position = board.position();
    if (const std::optional<Hold>& held = board.hold()) {
        position[held->from] = held->piece;  // goes back before the press
    }
    if (!canPickUp(position, from)) {
        return std::nullopt;
    }
    const Hold hold{from, position[from], board.picture(from)};
    position[from] = Piece();
    return promotionQuestion(position, hold, to);
}

}  // namespace varnel
