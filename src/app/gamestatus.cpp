/*
 * Puts the state of the game into one line by comparing the board with the history read as chess.
 * The first case that holds decides the text: a move that left chess, a board that differs from
 * the moves, the end of the game, then check or simply the side to move.
 */
#include "app/gamestatus.h"

#include "record/chessreading.h"

namespace varnel {

namespace {

std::string sideName(Side side) {
    return side == Side::White ? "White" : "Black";
}

// The line of the board and its history's reading.
std::string statusText(const Game& game, const ChessReading& reading) {
    const Position& board = game.board.position();
    const std::string toMove = sideName(board.sideToMove) + " to move.";
    if (reading.departure) {
        const ChessDeparture& d = *reading.departure;
        return toMove + " The game left chess with " +
               moveNumberText(d.halfMove.number, d.halfMove.side) + " " + d.halfMove.coordinates +
               ": " + d.reason + ".";
    }
    // Past this test the board agrees with the position read, so the outcome and the check below
    // can be told of the board as well.
    if (!boardShowsChess(board, reading.position, board.orientation)) {
        return toMove + " The board has left chess: it holds what the moves do not.";
    }
    switch (reading.position.outcome()) {
        case ChessOutcome::Checkmate:
            // The side to move is the one mated: with Black to move, White wins.
            return "Checkmate: " + sideName(opposite(reading.position.sideToMove())) + " wins.";
        case ChessOutcome::Stalemate:
            return "Stalemate: the game is drawn.";
        case ChessOutcome::Ongoing:
            break;
    }
    return reading.position.inCheck() ? sideName(board.sideToMove) + " to move: check." : toMove;
}

}  // namespace

std::string gameStatusText(const Game& game) {
    return statusText(game, readAsChess(game.history.records(), game.board.position().orientation));
}

std::string gameStatusText(const Game& game, ChessReader& reader) {
    return statusText(game, reader.read(game.history, game.board.position().orientation));
}

}  // namespace varnel
