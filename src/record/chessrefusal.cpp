/*
 * Judges whether setting down a held piece would take a game out of chess, and answers with a
 * sentence for the player or with empty text. Empty text means only that chess has no objection:
 * it is also the answer when the game has already left chess, when the board does not show the
 * reading's position, or when the move rules refuse the drop themselves. A drop that passes those
 * gates is tried in the chess position; an illegal one is explained, and a legal one is played on
 * a scratch board to see that the move rules reach the same result.
 */
#include "record/chessrefusal.h"

#include <cstdlib>

#include "core/chessnotation.h"
#include "core/chessposition.h"
#include "core/errorlog.h"
#include "core/gameboard.h"
#include "core/moveinput.h"

namespace varnel {

namespace {

const char* pieceName(PieceKind kind) {
    switch (kind) {
        case PieceKind::King:
            return "king";
        case PieceKind::Queen:
            return "queen";
        case PieceKind::Rook:
            return "rook";
        case PieceKind::Bishop:
            return "bishop";
        case PieceKind::Knight:
            return "knight";
        case PieceKind::Pawn:
            return "pawn";
    }
    return "piece";
}

// Why chess does not allow a move that the move rules take, in the position before it.
std::string whyChessRefuses(const ChessPosition& p, const ChessMove& move) {
    // Expects a move that afterLegal has refused in a game that is not over. The order of the
    // tests matters, since several reasons can hold at once and the first one found is told.
    const Side side = p.sideToMove();
    const Piece moving = p.pieceAt(move.from);
    const Piece target = p.pieceAt(move.to);
    const int files = std::abs(chessFile(move.to) - chessFile(move.from));
    if (moving.is(PieceKind::King) && files == 2) {
        const int homeRank = side == Side::White ? 0 : 7;
        if (move.from != chessSquare(4, homeRank) || chessRank(move.to) != homeRank) {
            return "A king moves one square, or two along its first rank when it castles.";
        }
        if (p.inCheck()) {
            return "You cannot castle out of check.";
        }
        const bool kingSide = move.to > move.from;
        if (!p.pieceAt(chessSquare(kingSide ? 7 : 0, homeRank)).is(side, PieceKind::Rook)) {
            return "You can castle only with a rook of your own in its corner.";
        }
        const std::uint8_t right = side == Side::White
                                       ? (kingSide ? WhiteKingSide : WhiteQueenSide)
                                       : (kingSide ? BlackKingSide : BlackQueenSide);
        if ((p.castlingRights() & right) == 0) {
            return "You can no longer castle on that side: the king or that rook has moved.";
        }
        // The square the king crosses: f1 for e1-g1, d1 for e1-c1.
        const int passed = move.from + (kingSide ? 1 : -1);
        if (p.isAttacked(passed, opposite(side))) {
            return "You cannot castle through check: " + chessSquareName(passed) + " is attacked.";
        }
        return "Your king would be in check.";
    }
    // The piece may move this way, so what remains is the safety of its own king. The cases below
    // narrow that down: the king itself moved, a check was not answered, or a line to the king was
    // opened.
    if (p.isPseudoLegal(move)) {
        if (moving.is(PieceKind::King)) {
            return "Your king would be in check.";
        }
        if (p.inCheck()) {
            return "Your king is in check, and this move does not end the check.";
        }
        // Has to come before the pin, since here two pawns leave the rank at once. With a White
        // king on a5, pawns on e5 and d5 and a Black rook on h5, e5-d6 clears both, though neither
        // pawn alone was pinned.
        if (moving.is(PieceKind::Pawn) && files == 1 && target.isEmpty()) {
            return "Your king would be in check: taking en passant opens the way to it.";
        }
        return std::string("Your king would be in check: the ") + pieceName(moving.kind()) +
               " on " + chessSquareName(move.from) + " is pinned.";
    }
    if (target.is(PieceKind::King)) {
        return "A king is never taken in chess.";
    }
    // Reached only when the capture is not even pseudo-legal, unlike the en passant case above.
    if (moving.is(PieceKind::Pawn) && files == 1 && target.isEmpty()) {
        return "No pawn can be taken en passant there.";
    }
    return "Chess does not allow " + chessSquareName(move.from) + "-" + chessSquareName(move.to) +
           ".";
}

// The board after the move rules play the drop, as the mouse would.
Position playedByTheRules(const Position& before, Cell from, Cell to,
                          std::optional<PieceKind> promotion) {
    // Everything happens on a board of its own, so the real one stays untouched. The piece must
    // stand on its starting cell in the given position, because the mouse-down picks it up from
    // there.
    QuietErrors quiet;
    GameBoard scratch(quiet);
    scratch.setPosition(before);
    glbMouseDown(scratch, from.index());
    dropHeld(scratch, to, promotion);
    return scratch.position();
}

}  // namespace

std::string chessRefusal(const ChessReading& reading, const Position& held, const Hold& hold,
                         Cell target, std::optional<PieceKind> promotion) {
    if (reading.departure || target == hold.from) {
        return {};
    }
    Position before = held;
    // While a piece is held its cell does not show it; putting it back in a copy gives the
    // position before the move, which can be compared with the reading and later replayed.
    before[hold.from] = hold.piece;
    const Orientation orientation = before.orientation;
    if (!boardShowsChess(before, reading.position, orientation)) {
        return {};
    }
    // The comparison above looks at squares only, so a piece from the spare cell gets this far. It
    // is answered before the move rules are asked, whatever they would say.
    if (hold.from.isSpare()) {
        // Set down, it is recorded nowhere: the board would no longer be the game's position.
        return "A piece from the spare square is set down outside chess.";
    }
    if (!judgeDrop(held, hold, target).accepted) {
        return {};
    }
    if (target.isSpare()) {
        return "A move onto the spare square is not chess.";
    }
    const ChessPosition& p = reading.position;
    // With no legal move left, the explanation for a single move would miss the point, so the end
    // of the game is told first.
    switch (p.outcome()) {
        case ChessOutcome::Checkmate:
            return "The game is over: it is checkmate.";
        case ChessOutcome::Stalemate:
            return "The game is over: it is stalemate.";
        case ChessOutcome::Ongoing:
            break;
    }
    ChessMove move;
    move.from = static_cast<std::uint8_t>(chessSquareOfCell(hold.from, orientation));
    move.to = static_cast<std::uint8_t>(chessSquareOfCell(target, orientation));
    const int lastRank = p.sideToMove() == Side::White ? 7 : 0;
    if (p.pieceAt(move.from).is(PieceKind::Pawn) && chessRank(move.to) == lastRank) {
        // If no piece is named a queen is assumed; the choice does not affect whether the move is
        // legal.
        move.promotion = promotion.value_or(PieceKind::Queen);
    }
    const std::optional<ChessPosition> after = p.afterLegal(move);
    if (!after) {
        return whyChessRefuses(p, move);
    }
    // The move rules carry out what chess does for every legal move; should they not, the game
    // would leave chess with this very move.
    if (!boardShowsChess(playedByTheRules(before, hold.from, target, promotion), *after,
                         orientation)) {
        return "The move rules would play " + chessSquareName(move.from) + "-" +
               chessSquareName(move.to) + " otherwise than chess.";
    }
    return {};
}

}  // namespace varnel
