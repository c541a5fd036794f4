#include "core/moveinput.h"

#include <cassert>

namespace varnel {

namespace {

constexpr const char* MouseDownName = "glbMouseDown";
constexpr const char* DragDropName = "glbDragDrop";
constexpr const char* DragTimeoutName = "DragTimeout";

// The en-passant record lives for exactly one move after the advance that made it: the move
// after the advance arms it, the move after that (or the next advance's own move) clears it.
void keepEnPassantRecord(EnPassantRecord& record) {
    if (record.square != 0 && !record.live) {
        record.live = true;
    } else if (record.live) {
        record = EnPassantRecord{};
    }
}

// One of the pawn's own four pieces: only these change the picture of the promotion square.
bool isOwnPromotion(const Piece& promoted, const Piece& pawn) {
    return promoted.isStandard() && promoted.side() == pawn.side() &&
           !promoted.is(PieceKind::King) && !promoted.is(PieceKind::Pawn);
}

// Where a drop lands and whether it is a move, as drop() decides it.
struct Landing {
    DropKind kind = DropKind::NoMove;
    Cell cell;
    Judgement judgement;
};

Landing landingOf(const Position& position, const Hold& hold, Cell target) {
    Landing landing{DropKind::NoMove, target, {}};
    // A drop on the origin and a drop of a piece from the SpareCell are no moves: not judged,
    // not recorded, and the turn stays.
    if (hold.from.isSpare() || hold.from == target) {
        return landing;
    }
    landing.judgement = judgeDrop(position, hold, target);
    if (landing.judgement.accepted) {
        landing.kind = DropKind::Accepted;
    } else {
        landing.kind = DropKind::Refused;
        landing.cell = hold.from;
    }
    return landing;
}

// A pawn only ever reaches a last row by the tests, so the row alone calls for promotion,
// whatever the colour and the orientation. A pawn from the SpareCell is promoted untested.
bool promotes(const Hold& hold, Cell landing) {
    return hold.piece.is(PieceKind::Pawn) && landing.onEdgeRow();
}

}  // namespace

std::optional<Side> promotionQuestion(const Position& position, const Hold& hold, Cell target) {
    const Landing landing = landingOf(position, hold, target);
    if (!promotes(hold, landing.cell)) {
        return std::nullopt;
    }
    // The pieces of the side to move once the drop is over: an accepted move has passed the
    // turn, so they are the mover's.
    const Side after =
        landing.kind == DropKind::Accepted ? opposite(position.sideToMove) : position.sideToMove;
    return opposite(after);
}

template <typename Call>
void GameBoard::record(Call call) {
    if (m_recorder == nullptr) {
        return;
    }
    // The history lives in the layer above; should it fail, the move on the board still
    // completes, so that the board never holds a move half done.
    try {
        call(*m_recorder);
    } catch (const std::exception& e) {
        report(e.what(), DragDropName);
    } catch (...) {
        report(UnknownFailure, DragDropName);
    }
}

bool canPickUp(const Position& position, Cell cell) {
    const Piece& piece = position[cell];
    if (piece.isEmpty()) {
        return false;
    }
    const bool ownPiece = piece.isBlack() == (position.sideToMove == Side::Black);
    return cell.isSpare() || ownPiece;
}

void GameBoard::pickUp(Cell cell) {
    if (!canPickUp(m_position, cell)) {
        return;
    }
    const Piece piece = m_position[cell];
    // The hand holds one piece at a time: one still held (chosen by a click, or one whose
    // release never reached the board) goes back to its origin rather than vanishing.
    putBack();
    m_hold = Hold{cell, piece, picture(cell)};
    place(cell, Piece());
    m_pending.hold = true;
}

void GameBoard::putBack() {
    if (!m_hold) {
        return;
    }
    const Hold hold = *m_hold;
    m_hold.reset();
    place(hold.from, hold.piece);
    m_pending.hold = true;
}

DropOutcome GameBoard::drop(Cell target, const RecordedPromotions* recorded,
                            std::optional<PieceKind> chosen) {
    DropOutcome outcome;
    if (!m_hold) {
        // The time-out has already put the piece back, or nothing was picked up.
        return outcome;
    }
    const Hold hold = *m_hold;
    m_hold.reset();
    m_pending.hold = true;
    setSwitchOffered(false);

    const Landing landing = landingOf(m_position, hold, target);
    outcome.kind = landing.kind;
    outcome.hold = hold;
    outcome.landing = landing.cell;
    if (landing.kind != DropKind::NoMove) {
        const Judgement& judgement = landing.judgement;
        if (!judgement.fault.empty()) {
            report(judgement.fault, DragDropName);
        }
        if (judgement.accepted) {
            const DropEffects& effects = judgement.effects;
            outcome.effects = effects;
            if (effects.rookFrom && effects.rookTo) {
                const Piece rook = m_position[*effects.rookFrom];
                place(*effects.rookTo, rook);
                place(*effects.rookFrom, Piece());
            }
            if (effects.takenEnPassant) {
                place(*effects.takenEnPassant, Piece());
            }
            if (effects.advance) {
                m_position.enPassant.square = *effects.advance;
            }
            keepEnPassantRecord(m_position.enPassant);
            if (recorded == nullptr) {
                record([&](MoveRecorder& recorder) {
                    recorder.addMove(RecordedMove{hold.from, target, hold.piece, m_position[target],
                                                  m_position.sideToMove, m_position.orientation});
                });
            }
            m_position.sideToMove = opposite(m_position.sideToMove);
            m_dirty = true;
        }
    }

    if (promotes(hold, landing.cell)) {
        outcome.promoted = promote(landing.cell, hold.piece, recorded, chosen);
        return outcome;
    }
    place(landing.cell, hold.piece);
    return outcome;
}

Piece GameBoard::promote(Cell target, const Piece& pawn, const RecordedPromotions* recorded,
                         std::optional<PieceKind> chosen) {
    Piece promoted;
    if (recorded != nullptr) {
        // The stored text is taken as written, also one that names no piece: a replay rebuilds
        // what the game file says.
        promoted = Piece::fromText(pawn.side() == Side::White ? recorded->white : recorded->black);
    } else {
        // The pieces of the side to move after the turn has passed, which are the mover's (as
        // promotionQuestion tells the one who chose). No choice counts as the queen, so the
        // cell and the record always get a piece.
        PieceKind kind = chosen.value_or(PieceKind::Queen);
        if (kind == PieceKind::King || kind == PieceKind::Pawn) {
            kind = PieceKind::Queen;  // no chooser offers these
        }
        promoted = Piece(opposite(m_position.sideToMove), kind);
    }
    if (isOwnPromotion(promoted, pawn)) {
        place(target, promoted);
    } else {
        // Only the pawn's own colour has pictures here: anything else lands on the cell while
        // the square keeps the picture it had (the pawn's own picture is never shown there).
        m_position[target] = promoted;
    }
    if (recorded == nullptr) {
        record([&](MoveRecorder& recorder) { recorder.storePromotion(pawn.side(), promoted); });
    }
    return promoted;
}

void glbMouseDown(GameBoard& board, int i) {
    const std::optional<Cell> cell = board.acceptCell(i, MouseDownName);
    if (cell) {
        board.command(MouseDownName, [&] { board.pickUp(*cell); });
    }
}

void glbDragDrop(GameBoard& board, int p, std::optional<PieceKind> promotion) {
    const std::optional<Cell> cell = board.acceptCell(p, DragDropName);
    if (cell) {
        dropHeld(board, *cell, promotion);
    }
}

DropOutcome dropHeld(GameBoard& board, Cell target, std::optional<PieceKind> promotion) {
    DropOutcome outcome;
    board.command(DragDropName, [&] { outcome = board.drop(target, nullptr, promotion); });
    return outcome;
}

void DragTimeout(GameBoard& board) {
    board.command(DragTimeoutName, [&] { board.putBack(); });
}

void replayHalfMove(GameBoard& board, int from, int to, const RecordedPromotions& promotions) {
    // Both cells are judged before anything is picked up, so a bad one leaves nothing in the
    // hand.
    const std::optional<Cell> origin = board.acceptCell(from, MouseDownName);
    const std::optional<Cell> target = board.acceptCell(to, DragDropName);
    if (!origin || !target) {
        return;
    }
    board.command(MouseDownName, [&] { board.pickUp(*origin); });
    board.command(DragDropName, [&] { board.drop(*target, &promotions, std::nullopt); });
}

}  // namespace varnel
