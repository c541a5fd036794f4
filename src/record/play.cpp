#include "record/play.h"

#include <cstddef>
#include <string>
#include <utility>

#include "core/moveinput.h"
#include "record/chessrefusal.h"

namespace varnel {

namespace {

const HalfMove& lastHalfOf(const MoveHistory& history, Side side) {
    return history.records().back().Half[static_cast<std::size_t>(sideIndex(side))];
}

// The outcome of a move not played: the last record and the mover's half of it.
MoveOutcome unplayed(const Game& game, MoveVerdict verdict) {
    MoveOutcome outcome;
    outcome.verdict = verdict;
    outcome.mover = game.board.position().sideToMove;
    outcome.recordNumber = game.history.lastIndex();
    outcome.half = lastHalfOf(game.history, outcome.mover);
    return outcome;
}

// Why chess refuses the drop of the piece in the hand on to; empty when it does not.
std::string refusalOf(const Game& game, Cell to, std::optional<PieceKind> promotion,
                      ChessReader& chess) {
    const Position& held = game.board.position();
    const ChessReading& reading = chess.read(game.history, held.orientation);
    return chessRefusal(reading, held, *game.board.hold(), to, promotion);
}

// The drop of the piece in the hand, which the press of this move picked up.
MoveOutcome dropPicked(Game& game, Cell to, std::optional<PieceKind> promotion) {
    GameBoard& board = game.board;
    MoveHistory& history = game.history;
    MoveOutcome outcome;
    outcome.mover = board.position().sideToMove;
    // A move changes the history only at its end: a record added, or the last one filled.
    const int lastBefore = history.lastIndex();
    const MoveRecord recordBefore = history.records().back();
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

}  // namespace

MoveOutcome play(Game& game, Cell from, Cell to, std::optional<PieceKind> promotion) {
    return play(game, from, to, promotion, nullptr);
}

MoveOutcome play(Game& game, Cell from, Cell to, std::optional<PieceKind> promotion,
                 ChessReader* chess) {
    GameBoard& board = game.board;
    if (board.hold()) {
        DragTimeout(board);
    }
    glbMouseDown(board, from.index());
    const std::optional<Hold>& hold = board.hold();
    if (!hold || hold->from != from) {
        return unplayed(game, MoveVerdict::NothingToPickUp);
    }
    return dropHeld(game, to, promotion, chess);
}

MoveOutcome dropHeld(Game& game, Cell to, std::optional<PieceKind> promotion, ChessReader* chess) {
    if (!game.board.hold()) {
        return unplayed(game, MoveVerdict::NothingToPickUp);
    }
    if (chess != nullptr) {
        if (std::string why = refusalOf(game, to, promotion, *chess); !why.empty()) {
            DragTimeout(game.board);
            MoveOutcome outcome = unplayed(game, MoveVerdict::NotChess);
            outcome.chessProblem = std::move(why);
            return outcome;
        }
    }
    return dropPicked(game, to, promotion);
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
