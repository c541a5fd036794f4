// One move played on a game as a value: the squares and the promotion go in, what became of it
// comes back. The board widget, typed moves, the tool, the PGN import and a received mail all
// play through it; none fakes a gesture or compares the game before and after to guess.
#pragma once

#include <optional>
#include <string>

#include "core/gameboard.h"
#include "core/types.h"
#include "record/chessreading.h"
#include "record/game.h"
#include "record/halfmove.h"

namespace varnel {

enum class MoveVerdict {
    Accepted,         // a move: carried out, recorded, the turn passed
    NothingToPickUp,  // the origin holds no piece of the side to move (nor any on the SpareCell)
    NoMove,           // a drop on its origin, or of a piece from the SpareCell: it landed there
    Refused,          // the move rules refuse it: the piece went back
    NotChess,         // held to chess, chess refuses it: the piece went back, the rules unasked
};

struct MoveOutcome {
    MoveVerdict verdict = MoveVerdict::NothingToPickUp;
    // The side to move when the move was played.
    Side mover = Side::White;
    // The record the move wrote into (its number) and the mover's half as it now reads; for
    // a move not accepted, the last record and its half of the mover.
    int recordNumber = 0;
    HalfMove half;
    // The moves of the history changed (records 1 on): the accepted move's record, or a
    // promotion that the move rules carry out for a pawn landing on a last row without moving,
    // which is stored in the pawn's half of the last record although no move was recorded.
    bool historyChanged = false;
    // What the drop did on the board (nothing for NothingToPickUp and NotChess).
    DropOutcome drop;
    // Why chess refuses it, in a sentence for the player (NotChess only).
    std::string chessProblem;

    bool accepted() const { return verdict == MoveVerdict::Accepted; }
};

// A piece still in the hand goes back; then the press on from and the drop on to, exactly as
// the mouse makes them (glbMouseDown, glbDragDrop), each one command for the view. A press
// that picks nothing up is followed by no drop. A pawn that ends on the top or bottom row
// becomes the piece of kind promotion (the queen when none is given): whoever asks the player
// does so before playing (promotionQuestion tells whether the drop would ask).
MoveOutcome play(Game& game, Cell from, Cell to, std::optional<PieceKind> promotion);

// A live move held to chess: the same, but a move that chess does not allow in the position
// (chessRefusal over chess, the game's history read as chess and kept from one move to the
// next) never reaches the move rules: the piece goes back and the outcome says why. Without a
// reader (the player turned the check off) it is play.
MoveOutcome play(Game& game, Cell from, Cell to, std::optional<PieceKind> promotion,
                 ChessReader* chess);
// The drop of the piece in the game board's hand on to (the end of a drag, the second click),
// held to chess as play is; a piece refused goes back. NothingToPickUp when nothing is held.
MoveOutcome dropHeld(Game& game, Cell to, std::optional<PieceKind> promotion, ChessReader* chess);

// Whether the drop of the piece on from (picked up as it stands) onto to would ask which piece
// a pawn becomes, and for which side; nothing when from holds nothing the side to move can
// pick up. Changes nothing.
std::optional<Side> promotionQuestion(const GameBoard& board, Cell from, Cell to);

}  // namespace varnel
