/*
 * Keeps a chess position on a 0x88 board, finds and judges moves, plays them and tells how the
 * game stands. Callers speak in squares 0 to 63, which to88 and to64 convert to and from board
 * indices. Listing moves and judging a single one are separate paths that have to agree on what is
 * pseudo-legal. Both then play the move on a copy with apply and ask isAttacked about the mover's
 * king. apply itself checks nothing, so a move must be judged before it gets there. setPiece and
 * apply keep the cached king squares in step with the board.
 */
#include "core/chessposition.h"

#include <cassert>
#include <cstdlib>

namespace varnel {

namespace {

// A piece on the 0x88 board: 0 empty, else 1 + kind, plus 8 for Black.
constexpr std::uint8_t BlackBit = 8;

// A kind of value 5 becomes 6 for White and 14 for Black. The added 1 keeps 0 free for the empty
// square.
constexpr std::uint8_t pieceCode(Side side, PieceKind kind) {
    return static_cast<std::uint8_t>(1 + static_cast<int>(kind) +
                                     (side == Side::Black ? BlackBit : 0));
}
// Needs a code other than 0, since an empty square would give -1, which is no kind. Code 14 gives
// (14 & 7) - 1 = 5.
constexpr PieceKind kindOf(std::uint8_t code) {
    return static_cast<PieceKind>((code & 7) - 1);
}
constexpr Side sideOf(std::uint8_t code) {
    return (code & BlackBit) != 0 ? Side::Black : Side::White;
}
constexpr bool isKind(std::uint8_t code, Side side, PieceKind kind) {
    return code == pieceCode(side, kind);
}

// Ranks lie 16 apart, which leaves eight unused cells after each. Square 60 is file 4 on rank 7
// and becomes 4 + 16 * 7 = 116; to64 brings 116 back to 4 + 8 * 7 = 60.
constexpr int to88(int square) {
    return chessFile(square) + 16 * chessRank(square);
}
constexpr int to64(int square88) {
    return (square88 & 7) + 8 * (square88 >> 4);
}
// A step over a side edge sets bit 3, and one past the top or bottom sets bit 7, as a small
// negative index also does. One step right from 7 gives 8, which is off the board. Test an index
// here before reading m_board with it.
constexpr bool offBoard(int square88) {
    return (square88 & 0x88) != 0;
}

// Steps are differences between 0x88 indices: 33 is two ranks up and one file right, 31 two ranks
// up and one file left.
constexpr int KnightSteps[] = {33, 31, 18, 14, -14, -18, -31, -33};
constexpr int KingSteps[] = {1, -1, 16, -16, 17, 15, -15, -17};
constexpr int DiagonalSteps[] = {17, 15, -15, -17};
constexpr int StraightSteps[] = {1, -1, 16, -16};
// pawnMoveIsPseudoLegal accepts these same four kinds, so a change here needs one there.
constexpr PieceKind PromotionKinds[] = {PieceKind::Queen, PieceKind::Rook, PieceKind::Bishop,
                                        PieceKind::Knight};

// The squares of the kings and rooks castling starts from.
constexpr int E1 = 4, A1 = 0, H1 = 7, E8 = 60, A8 = 56, H8 = 63;

// The rights that a move from or to a square takes away: a king or a rook leaving its first
// square, or a rook taken on it.
constexpr std::uint8_t rightsLostAt(int square) {
    switch (square) {
        case E1:
            return WhiteKingSide | WhiteQueenSide;
        case A1:
            return WhiteQueenSide;
        case H1:
            return WhiteKingSide;
        case E8:
            return BlackKingSide | BlackQueenSide;
        case A8:
            return BlackQueenSide;
        case H8:
            return BlackKingSide;
        default:
            return 0;
    }
}

}  // namespace

// Cell rows count from the top, ranks from White's side. Unflipped, square 0 lies in row 7, column
// 0; flipped, in row 0, column 7. cellOfChessSquare is the inverse, and the two must change
// together.
int chessSquareOfCell(Cell cell, Orientation orientation) {
    assert(cell.isSquare());
    return orientation.isFlipped() ? chessSquare(7 - cell.column(), cell.row())
                                   : chessSquare(cell.column(), 7 - cell.row());
}

Cell cellOfChessSquare(int square, Orientation orientation) {
    assert(square >= 0 && square < ChessSquareCount);
    const int file = chessFile(square);
    const int rank = chessRank(square);
    return orientation.isFlipped() ? Cell::square(rank, 7 - file) : Cell::square(7 - rank, file);
}

ChessPosition ChessPosition::initial() {
    ChessPosition p;
    constexpr PieceKind Officers[] = {PieceKind::Rook,   PieceKind::Knight, PieceKind::Bishop,
                                      PieceKind::Queen,  PieceKind::King,   PieceKind::Bishop,
                                      PieceKind::Knight, PieceKind::Rook};
    for (int file = 0; file < 8; ++file) {
        p.setPiece(chessSquare(file, 0), Piece(Side::White, Officers[file]));
        p.setPiece(chessSquare(file, 1), Piece(Side::White, PieceKind::Pawn));
        p.setPiece(chessSquare(file, 6), Piece(Side::Black, PieceKind::Pawn));
        p.setPiece(chessSquare(file, 7), Piece(Side::Black, Officers[file]));
    }
    p.m_castling = WhiteKingSide | WhiteQueenSide | BlackKingSide | BlackQueenSide;
    return p;
}

Piece ChessPosition::pieceAt(int square) const {
    assert(square >= 0 && square < ChessSquareCount);
    const std::uint8_t code = m_board[static_cast<std::size_t>(to88(square))];
    return code == 0 ? Piece() : Piece(sideOf(code), kindOf(code));
}

// An empty piece clears the square. Castling rights and the en passant square stay as they were,
// which is why addCastlings looks for the king and rook itself.
void ChessPosition::setPiece(int square, const Piece& piece) {
    assert(square >= 0 && square < ChessSquareCount);
    assert(piece.isEmpty() || piece.isStandard());
    m_board[static_cast<std::size_t>(to88(square))] =
        piece.isStandard() ? pieceCode(piece.side(), piece.kind()) : 0;
    // The piece may have replaced a king as well as been one, so both king squares are searched
    // afresh.
    findKings();
}

void ChessPosition::findKings() {
    m_kings = {-1, -1};
    // Counting down lets the lowest index win when a side has several kings. A side without a king
    // keeps -1.
    for (int s = 127; s >= 0; --s) {
        const std::uint8_t code = m_board[static_cast<std::size_t>(s)];
        if (!offBoard(s) && code != 0 && kindOf(code) == PieceKind::King) {
            m_kings[static_cast<std::size_t>(sideIndex(sideOf(code)))] =
                static_cast<std::int16_t>(s);
        }
    }
}

// Counts on the board itself, because m_kings holds one square for each side and cannot show a
// second king.
bool ChessPosition::hasOneKingEach() const {
    int white = 0;
    int black = 0;
    for (int s = 0; s < 128; ++s) {
        const std::uint8_t code = m_board[static_cast<std::size_t>(s)];
        if (!offBoard(s) && code != 0 && kindOf(code) == PieceKind::King) {
            (sideOf(code) == Side::White ? white : black) += 1;
        }
    }
    return white == 1 && black == 1;
}

// Looks outward from the square: a piece of the attacker's found at the end of its own kind of
// step attacks it. The square's own content is not read, so empty squares can be asked about too,
// as castling does.
bool ChessPosition::isAttacked(int square, Side by) const {
    const int s = to88(square);
    const auto at = [this](int t) { return m_board[static_cast<std::size_t>(t)]; };
    // A white pawn takes up the board, so it attacks from one rank below; a black one from above.
    const int pawnFrom = by == Side::White ? -16 : 16;
    for (const int side : {-1, 1}) {
        const int t = s + pawnFrom + side;
        if (!offBoard(t) && isKind(at(t), by, PieceKind::Pawn)) {
            return true;
        }
    }
    for (const int step : KnightSteps) {
        const int t = s + step;
        if (!offBoard(t) && isKind(at(t), by, PieceKind::Knight)) {
            return true;
        }
    }
    for (const int step : KingSteps) {
        const int t = s + step;
        if (!offBoard(t) && isKind(at(t), by, PieceKind::King)) {
            return true;
        }
    }
    const auto slides = [&](const int(&steps)[4], PieceKind kind) {
        for (const int step : steps) {
            for (int t = s + step; !offBoard(t); t += step) {
                const std::uint8_t code = at(t);
                if (code == 0) {
                    continue;
                }
                // The first piece met ends the line whether it attacks or not, since it shields
                // the square from those behind it. Queens are found here, once along diagonals and
                // once along straight lines.
                if (isKind(code, by, kind) || isKind(code, by, PieceKind::Queen)) {
                    return true;
                }
                break;
            }
        }
        return false;
    };
    return slides(DiagonalSteps, PieceKind::Bishop) || slides(StraightSteps, PieceKind::Rook);
}

// A side without a king is never in check.
bool ChessPosition::inCheck() const {
    const int king = kingSquare88(m_side);
    return king >= 0 && isAttacked(to64(king), opposite(m_side));
}

// Only squares are tested here, not the safety of the king. A pawn already on its last rank gets
// no moves, because every square ahead is off the board.
template <typename List>
void ChessPosition::addPawnMoves(int from88, List& moves) const {
    const int forward = m_side == Side::White ? 16 : -16;
    const int startRank = m_side == Side::White ? 1 : 6;
    const int lastRank = m_side == Side::White ? 7 : 0;
    const auto add = [&](int to88Square) {
        const int to = to64(to88Square);
        const ChessMove plain{static_cast<std::uint8_t>(to64(from88)),
                              static_cast<std::uint8_t>(to), std::nullopt};
        // A pawn reaching the last rank gives four moves and no plain one, so a move there without
        // a promotion is not listed.
        if (chessRank(to) == lastRank) {
            for (const PieceKind kind : PromotionKinds) {
                ChessMove promoting = plain;
                promoting.promotion = kind;
                moves.push(promoting);
            }
        } else {
            moves.push(plain);
        }
    };
    const int one = from88 + forward;
    if (!offBoard(one) && m_board[static_cast<std::size_t>(one)] == 0) {
        add(one);
        const int two = one + forward;
        // Lies inside the test of the first square, so a pawn cannot jump over a piece. From the
        // start rank the second square is always on the board and needs no offBoard test.
        if ((from88 >> 4) == startRank && m_board[static_cast<std::size_t>(two)] == 0) {
            add(two);
        }
    }
    for (const int side : {-1, 1}) {
        const int t = one + side;
        if (offBoard(t)) {
            continue;
        }
        const std::uint8_t code = m_board[static_cast<std::size_t>(t)];
        // An empty diagonal square counts only if it is the en passant square. After a black pawn
        // goes from 51 to 35, m_enPassant is 43, and a white pawn on 36 or 34 may move there.
        if ((code != 0 && sideOf(code) != m_side) || (code == 0 && m_enPassant == to64(t))) {
            add(t);
        }
    }
}

// A template because the full move list and the shorter list of isListedCastling both get filled
// here.
template <typename List>
void ChessPosition::addCastlings(List& moves) const {
    const bool white = m_side == Side::White;
    const int king = white ? E1 : E8;
    const Side enemy = opposite(m_side);
    const auto at = [this](int square) { return m_board[static_cast<std::size_t>(to88(square))]; };
    // A king in check may not castle at all. The king is looked for on its square because setPiece
    // can remove it while the rights remain.
    if (!isKind(at(king), m_side, PieceKind::King) || isAttacked(king, enemy)) {
        return;
    }
    const auto castle = [&](std::uint8_t right, int rook, int step) {
        if ((m_castling & right) == 0 || !isKind(at(rook), m_side, PieceKind::Rook)) {
            return;
        }
        // Every square between king and rook is empty; the king crosses and lands on squares
        // that no enemy piece attacks.
        for (int s = king + step; s != rook; s += step) {
            if (at(s) != 0) {
                return;
            }
        }
        if (isAttacked(king + step, enemy) || isAttacked(king + 2 * step, enemy)) {
            return;
        }
        moves.push(ChessMove{static_cast<std::uint8_t>(king),
                             static_cast<std::uint8_t>(king + 2 * step), std::nullopt});
    };
    castle(white ? WhiteKingSide : BlackKingSide, white ? H1 : H8, 1);
    castle(white ? WhiteQueenSide : BlackQueenSide, white ? A1 : A8, -1);
}

void ChessPosition::addPseudoLegalMoves(ChessMoveList& moves) const {
    for (int s = 0; s < 128; ++s) {
        if (offBoard(s)) {
            // At 8 this gives 15, and the loop's own increment then reaches 16, the start of the
            // next rank.
            s += 7;  // past the eight cells off the board's right edge
            continue;
        }
        addPieceMoves(s, moves);
    }
    addCastlings(moves);
}

// Lists what the piece on s can do, and nothing if the square is empty or holds an enemy. Castling
// is left to addCastlings.
template <typename List>
void ChessPosition::addPieceMoves(int s, List& moves) const {
    {
        const std::uint8_t code = m_board[static_cast<std::size_t>(s)];
        if (code == 0 || sideOf(code) != m_side) {
            return;
        }
        const auto step = [&](int t) {
            const std::uint8_t target = m_board[static_cast<std::size_t>(t)];
            if (target == 0 || sideOf(target) != m_side) {
                moves.push(ChessMove{static_cast<std::uint8_t>(to64(s)),
                                     static_cast<std::uint8_t>(to64(t)), std::nullopt});
            }
            // Tells slide whether to go on: an enemy piece is listed as a capture but ends the
            // line, and an own piece ends it unlisted.
            return target == 0;
        };
        const auto slide = [&](const int(&steps)[4]) {
            for (const int d : steps) {
                for (int t = s + d; !offBoard(t) && step(t); t += d) {
                }
            }
        };
        switch (kindOf(code)) {
            case PieceKind::Pawn:
                addPawnMoves(s, moves);
                break;
            case PieceKind::Knight:
                for (const int d : KnightSteps) {
                    if (!offBoard(s + d)) {
                        step(s + d);
                    }
                }
                break;
            case PieceKind::King:
                for (const int d : KingSteps) {
                    if (!offBoard(s + d)) {
                        step(s + d);
                    }
                }
                break;
            case PieceKind::Bishop:
                slide(DiagonalSteps);
                break;
            case PieceKind::Rook:
                slide(StraightSteps);
                break;
            case PieceKind::Queen:
                slide(DiagonalSteps);
                slide(StraightSteps);
                break;
        }
    }
}

// Trusts the move entirely: the from square must hold a piece of the side to move. Both squares
// are read before anything is written, as the later steps depend on what stood there.
void ChessPosition::apply(const ChessMove& move) {
    const int from = to88(move.from);
    const int to = to88(move.to);
    const std::uint8_t moving = m_board[static_cast<std::size_t>(from)];
    const std::uint8_t taken = m_board[static_cast<std::size_t>(to)];
    const PieceKind kind = kindOf(moving);
    const bool pawn = kind == PieceKind::Pawn;

    if (pawn && taken == 0 && chessFile(move.from) != chessFile(move.to)) {
        // En passant: the pawn taken stands beside the mover, on the square the mover passed.
        const int behind = to + (m_side == Side::White ? -16 : 16);
        m_board[static_cast<std::size_t>(behind)] = 0;
    }
    if (kind == PieceKind::King && std::abs(chessFile(move.to) - chessFile(move.from)) == 2) {
        const bool kingSide = move.to > move.from;
        // The king's target fixes both rook squares: for a king landing on 6 the rook goes from 7
        // to 5, for one landing on 2 from 0 to 3.
        const int rookFrom = kingSide ? to + 1 : to - 2;
        const int rookTo = kingSide ? to - 1 : to + 1;
        m_board[static_cast<std::size_t>(rookTo)] = m_board[static_cast<std::size_t>(rookFrom)];
        m_board[static_cast<std::size_t>(rookFrom)] = 0;
    }
    m_board[static_cast<std::size_t>(from)] = 0;
    m_board[static_cast<std::size_t>(to)] =
        move.promotion ? pieceCode(m_side, *move.promotion) : moving;
    if (kind == PieceKind::King) {
        m_kings[static_cast<std::size_t>(sideIndex(m_side))] = static_cast<std::int16_t>(to);
    }

    // Both ends count: a rook going from H1 to take on H8 ends the king-side rights of both sides.
    m_castling &= static_cast<std::uint8_t>(~(rightsLostAt(move.from) | rightsLostAt(move.to)));
    m_enPassant = -1;
    // In 0 to 63 numbering two ranks are 16 apart, and the mean is the square passed over: 12 to
    // 28 gives 20. It is set even if no enemy pawn can take there, and it lasts for one move.
    if (pawn && std::abs(move.to - move.from) == 16) {
        m_enPassant = static_cast<std::int8_t>((move.from + move.to) / 2);
    }
    // An en passant capture finds taken at 0, but it resets the clock as a pawn move.
    m_halfmoveClock = pawn || taken != 0 ? 0 : m_halfmoveClock + 1;
    if (m_side == Side::Black) {
        ++m_fullmoveNumber;
    }
    // Comes last, since the steps above take m_side to be the side that moved.
    m_side = opposite(m_side);
}

// Playing the move on a copy covers pins, king moves and en passant alike, even where two pawns
// leave a line at once. m_side here is still the mover, while after already has the other side to
// move. Without a king every move passes.
bool ChessPosition::keepsKingSafe(const ChessMove& move) const {
    ChessPosition after = *this;
    after.apply(move);
    const int king = after.kingSquare88(m_side);
    return king < 0 || !after.isAttacked(to64(king), opposite(m_side));
}

ChessMoveList ChessPosition::pseudoLegalMoves() const {
    ChessMoveList moves;
    addPseudoLegalMoves(moves);
    return moves;
}

ChessMoveList ChessPosition::legalMoves() const {
    ChessMoveList pseudo;
    addPseudoLegalMoves(pseudo);
    ChessMoveList legal;
    for (const ChessMove& move : pseudo) {
        if (keepsKingSafe(move)) {
            legal.push(move);
        }
    }
    return legal;
}

// Judges the one move without listing the others. The order matters, because keepsKingSafe plays
// the move and needs it to be pseudo-legal.
bool ChessPosition::isLegal(const ChessMove& move) const {
    return isPseudoLegal(move) && keepsKingSafe(move);
}

bool ChessPosition::isPseudoLegal(const ChessMove& move) const {
    // Keeps both squares within the board before they are used as indices.
    if (move.from >= ChessSquareCount || move.to >= ChessSquareCount) {
        return false;
    }
    const int from = to88(move.from);
    const int to = to88(move.to);
    const std::uint8_t code = m_board[static_cast<std::size_t>(from)];
    if (code == 0 || sideOf(code) != m_side) {
        return false;
    }
    // The move is judged by its piece's way of moving alone, as the piece's own moves would
    // list it: one step, or a line of empty squares, to a square that holds no own piece.
    const PieceKind kind = kindOf(code);
    return kind == PieceKind::Pawn ? pawnMoveIsPseudoLegal(move, from, to)
                                   : pieceMoveIsPseudoLegal(move, kind, from, to);
}

bool ChessPosition::pawnMoveIsPseudoLegal(const ChessMove& move, int from, int to) const {
    const std::uint8_t target = m_board[static_cast<std::size_t>(to)];
    const bool enemyThere = target != 0 && sideOf(target) != m_side;
    const int difference = to - from;
    const int lastRank = m_side == Side::White ? 7 : 0;
    const bool promoting = chessRank(move.to) == lastRank;
    // A promotion must be named on the last rank and nowhere else, matching what addPawnMoves
    // lists.
    if (promoting != move.promotion.has_value()) {
        return false;
    }
    if (move.promotion) {
        const PieceKind p = *move.promotion;
        if (p != PieceKind::Queen && p != PieceKind::Rook && p != PieceKind::Bishop &&
            p != PieceKind::Knight) {
            return false;
        }
    }
    const int forward = m_side == Side::White ? 16 : -16;
    const int startRank = m_side == Side::White ? 1 : 6;
    if (difference == forward) {
        return target == 0;
    }
    if (difference == 2 * forward) {
        return (from >> 4) == startRank && m_board[static_cast<std::size_t>(from + forward)] == 0 &&
               target == 0;
    }
    if (difference == forward - 1 || difference == forward + 1) {
        return enemyThere || (target == 0 && m_enPassant == move.to);
    }
    return false;
}

bool ChessPosition::pieceMoveIsPseudoLegal(const ChessMove& move, PieceKind kind, int from,
                                           int to) const {
    const std::uint8_t target = m_board[static_cast<std::size_t>(to)];
    // Only pawns promote, so another piece's move that names a promotion is refused.
    if (move.promotion || (target != 0 && sideOf(target) == m_side)) {
        return false;
    }
    const int difference = to - from;
    // Comparing differences is enough because both squares are on the board and 0x88 differences
    // do not wrap. Squares 7 and 8 are neighbours in number but lie on different ranks; their
    // indices 7 and 16 differ by 9, which is no king step.
    const auto oneOf = [difference](const auto& steps) {
        for (const int d : steps) {
            if (d == difference) {
                return true;
            }
        }
        return false;
    };
    switch (kind) {
        case PieceKind::Knight:
            return oneOf(KnightSteps);
        case PieceKind::King:
            return oneOf(KingSteps) || isListedCastling(move);
        case PieceKind::Bishop:
            return lineIsOpen(from, to, DiagonalSteps);
        case PieceKind::Rook:
            return lineIsOpen(from, to, StraightSteps);
        case PieceKind::Queen:
            return lineIsOpen(from, to, DiagonalSteps) || lineIsOpen(from, to, StraightSteps);
        case PieceKind::Pawn:
            break;
    }
    return false;
}

// A castling is pseudo-legal as the castlings of the position list it.
bool ChessPosition::isListedCastling(const ChessMove& move) const {
    PieceMoveList castlings;
    addCastlings(castlings);
    for (const ChessMove& candidate : castlings) {
        if (candidate == move) {
            return true;
        }
    }
    return false;
}

// On the 0x88 board a difference of two squares names at most one line within seven steps.
bool ChessPosition::lineIsOpen(int from, int to, const int (&steps)[4]) const {
    const int difference = to - from;
    for (const int d : steps) {
        // Finds the direction whose one to seven steps make up the difference. For 48, step 1
        // would need 48 and is passed over, while 16 needs 3 and fits. A move to its own square
        // has difference 0 and matches none.
        if (difference % d != 0 || difference / d < 1 || difference / d > 7) {
            continue;
        }
        // Stops short of the target, whose content the caller has already judged.
        for (int t = from + d; t != to; t += d) {
            if (offBoard(t) || m_board[static_cast<std::size_t>(t)] != 0) {
                return false;
            }
        }
        return true;
    }
    return false;
}

// Gives the position after the move, or nothing if the move is illegal. It makes the same test as
// isLegal but hands back the copy it was tested on, which spares playing the move twice.
std::optional<ChessPosition> ChessPosition::afterLegal(const ChessMove& move) const {
    if (!isPseudoLegal(move)) {
        return std::nullopt;
    }
    std::optional<ChessPosition> after(*this);
    after->apply(move);
    const int king = after->kingSquare88(m_side);
    if (king >= 0 && after->isAttacked(to64(king), opposite(m_side))) {
        return std::nullopt;
    }
    return after;
}

// The assert is gone in builds with NDEBUG, so the caller must make sure the move is legal.
void ChessPosition::play(const ChessMove& move) {
    assert(isLegal(move));
    apply(move);
}

// One legal move is enough to go on, so the search stops at the first. With none left, check alone
// separates mate from stalemate; the halfmove clock plays no part.
ChessOutcome ChessPosition::outcome() const {
    ChessMoveList pseudo;
    addPseudoLegalMoves(pseudo);
    for (const ChessMove& move : pseudo) {
        if (keepsKingSafe(move)) {
            return ChessOutcome::Ongoing;
        }
    }
    return inCheck() ? ChessOutcome::Checkmate : ChessOutcome::Stalemate;
}

// Ask before the move is played, as it reads the board as it stands. A pawn changing file onto an
// empty square counts as a capture, which covers en passant.
bool ChessPosition::isCapture(const ChessMove& move) const {
    const std::uint8_t taken = m_board[static_cast<std::size_t>(to88(move.to))];
    if (taken != 0) {
        return true;
    }
    const std::uint8_t moving = m_board[static_cast<std::size_t>(to88(move.from))];
    return moving != 0 && kindOf(moving) == PieceKind::Pawn &&
           chessFile(move.from) != chessFile(move.to);
}

// No ordinary king step crosses two files, so the distance marks a castling, as it does in apply.
// Whether the castling is allowed is not tested.
bool ChessPosition::isCastling(const ChessMove& move) const {
    const std::uint8_t moving = m_board[static_cast<std::size_t>(to88(move.from))];
    return moving != 0 && kindOf(moving) == PieceKind::King &&
           std::abs(chessFile(move.to) - chessFile(move.from)) == 2;
}

}  // namespace varnel
