#include "app/gamemoves.h"

#include <cstddef>

namespace varnel {

namespace {

// The letter the block writes for a promotion text: one of the four pieces a pawn may become.
char promotionLetter(std::string_view text) {
    const Piece piece = Piece::fromText(text);
    if (!piece.isStandard()) {
        return 0;
    }
    switch (piece.kind()) {
        case PieceKind::Queen:
            return 'Q';
        case PieceKind::Rook:
            return 'R';
        case PieceKind::Bishop:
            return 'B';
        case PieceKind::Knight:
            return 'N';
        default:
            return 0;
    }
}

}  // namespace

int normalCellOf(int index, Orientation orientation) {
    if (index == SpareIndex) {
        return SpareIndex;
    }
    if (index < 0 || index >= SquareCount) {
        return -1;
    }
    // Flipped, the squares lie turned by half a turn: each one diagonally opposite.
    return orientation.isFlipped() ? SquareCount - 1 - index : index;
}

int gameCellOf(int normalCell, Orientation orientation) {
    return normalCellOf(normalCell, orientation);
}

std::vector<MailMove> mailMovesOf(const Game& game) {
    const Orientation orientation = game.board.position().orientation;
    const std::vector<MoveRecord>& records = game.history.records();
    std::vector<MailMove> moves;
    moves.reserve(2 * records.size());
    for (std::size_t n = 1; n < records.size(); ++n) {
        for (const HalfMove& h : records[n].Half) {
            const int from = normalCellOf(h.FromSquare, orientation);
            const int to = normalCellOf(h.ToSquare, orientation);
            if (from < 0 || to < 0) {
                continue;
            }
            MailMove move{from, to, 0};
            // A replay promotes by the text of the pawn's own colour's half of the record.
            const Piece moved = Piece::fromText(h.MovedPiece);
            const bool lastRow = h.ToSquare < SquareCount && Cell::square(h.ToSquare).onEdgeRow();
            if (moved.is(PieceKind::Pawn) && lastRow) {
                move.promotion =
                    promotionLetter(records[n].Half[moved.isBlack() ? 1 : 0].Promotion);
            }
            moves.push_back(move);
        }
    }
    return moves;
}

}  // namespace varnel
