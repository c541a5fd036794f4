#include "core/moveinput.h"

#include <cassert>

namespace varnel {

namespace {

constexpr const char* MouseDownName = "glbMouseDown";
constexpr const char* DragDropName = "glbDragDrop";
constexpr const char* DragTimeoutName = "DragTimeout";

constexpr PieceKind ChooserKinds[] = {PieceKind::Queen, PieceKind::Rook, PieceKind::Bishop,
                                      PieceKind::Knight};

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

}  // namespace

Piece promotionPiece(int k, Side side) {
    assert(k >= 0 && k < 4);
    return Piece(side, ChooserKinds[k]);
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

void GameBoard::drop(Cell target, const RecordedPromotions* recorded) {
    if (!m_hold) {
        // The time-out has already put the piece back, or nothing was picked up.
        return;
    }
    const Hold hold = *m_hold;
    m_hold.reset();
    m_pending.hold = true;
    setSwitchOffered(false);

    Cell landing = target;
    // A drop on the origin and a drop of a piece from the SpareCell are no moves: not judged,
    // not recorded, and the turn stays.
    if (!hold.from.isSpare() && hold.from != target) {
        const Judgement judgement = judgeDrop(m_position, hold, target);
        if (!judgement.fault.empty()) {
            report(judgement.fault, DragDropName);
        }
        if (judgement.accepted) {
            const DropEffects& effects = judgement.effects;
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
                    recorder.addmove(RecordedMove{hold.from, target, hold.piece, m_position[target],
                                                  m_position.sideToMove, m_position.orientation});
                });
            }
            m_position.sideToMove = opposite(m_position.sideToMove);
            m_dirty = true;
        } else {
            landing = hold.from;
        }
    }

    // A pawn only ever reaches a last row by the tests, so the row alone calls for promotion,
    // whatever the colour and the orientation. A pawn from the SpareCell is promoted untested.
    if (hold.piece.is(PieceKind::Pawn) && landing.onEdgeRow()) {
        promote(landing, hold.piece, recorded);
        return;
    }
    place(landing, hold.piece);
}

void GameBoard::promote(Cell target, const Piece& pawn, const RecordedPromotions* recorded) {
    Piece promoted;
    if (recorded != nullptr) {
        // The stored text is taken as written, also one that names no piece: a replay rebuilds
        // what the game file says.
        promoted = Piece::fromText(pawn.side() == Side::White ? recorded->white : recorded->black);
    } else {
        // The chooser shows the pieces of the side to move after the turn has passed, which
        // are the mover's. Closed without a choice it counts as the queen, the choice nearly
        // every player makes, so the cell and the record always get a piece.
        const Side shown = opposite(m_position.sideToMove);
        int k = 0;
        if (m_view != nullptr) {
            // The board is shown as it stands while the question is open.
            flush();
            try {
                k = m_view->choosePromotion(shown);
            } catch (const std::exception& e) {
                report(e.what(), DragDropName);
            } catch (...) {
                report(UnknownFailure, DragDropName);
            }
        }
        if (k < 0 || k > 3) {
            k = 0;
        }
        promoted = promotionPiece(k, shown);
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
}

void glbMouseDown(GameBoard& board, int i) {
    const std::optional<Cell> cell = board.acceptCell(i, MouseDownName);
    if (cell) {
        board.command(MouseDownName, [&] { board.pickUp(*cell); });
    }
}

void glbDragDrop(GameBoard& board, int p) {
    const std::optional<Cell> cell = board.acceptCell(p, DragDropName);
    if (cell) {
        board.command(DragDropName, [&] { board.drop(*cell, nullptr); });
    }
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
    board.command(DragDropName, [&] { board.drop(*target, &promotions); });
}

}  // namespace varnel
