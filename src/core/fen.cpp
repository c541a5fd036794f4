/*
 * Turns chess positions into FEN text and back. Reading splits the text into fields, fills a fresh
 * position from the pieces onward and gives nothing at the first field that is malformed. The
 * order matters: castling rights are checked against the pieces already placed, and the en-passant
 * square against both the pieces and the side to move. Rights or an en-passant square that are
 * well formed but do not fit the pieces are dropped, not refused, so writing a position that was
 * read can give a different text.
 */
#include "core/fen.h"

#include <charconv>
#include <vector>

#include "core/chessnotation.h"

namespace varnel {

namespace {

// Splits at runs of spaces and tabs, so no field is ever empty. The fields are views into text and
// hold only as long as its characters do.
std::vector<std::string_view> fieldsOf(std::string_view text) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
            ++i;
        }
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') {
            ++i;
        }
        // Blanks at the end of the text leave i equal to start, and no field is added for them.
        if (i > start) {
            fields.push_back(text.substr(start, i - start));
        }
    }
    return fields;
}

// The whole text must be a number: "12x" stops before its end and is refused, as is a value too
// large for int. A minus sign is parsed, so least is what turns "-1" away.
std::optional<int> numberOf(std::string_view text, int least) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < least) {
        return std::nullopt;
    }
    return value;
}

// Reads from the eighth rank (7) down to the first (0). Only pieces are set, so position must come
// in empty; on false it may be left half filled.
bool readPlacement(std::string_view placement, ChessPosition& position) {
    int rank = 7;
    int file = 0;
    for (const char c : placement) {
        if (c == '/') {
            // A rank must be full before the next begins, and no slash may follow the last one.
            if (file != 8 || rank == 0) {
                return false;
            }
            --rank;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            // A count may not run past the h-file: "p8" would reach 9 and is refused.
            file += c - '0';
            if (file > 8) {
                return false;
            }
        } else {
            const Piece piece = Piece::fromText(std::string_view(&c, 1));
            if (!piece.isStandard() || file >= 8) {
                return false;
            }
            if (piece.is(PieceKind::Pawn) && (rank == 0 || rank == 7)) {
                return false;
            }
            position.setPiece(chessSquare(file, rank), piece);
            ++file;
        }
    }
    return rank == 0 && file == 8;
}

// The letters may come in any order, but a repeated one is refused: "qK" gives 8 + 1 = 9, "KK"
// gives nothing.
std::optional<std::uint8_t> readCastling(std::string_view text) {
    if (text == "-") {
        return std::uint8_t{0};
    }
    std::uint8_t rights = 0;
    for (const char c : text) {
        std::uint8_t right = 0;
        switch (c) {
            case 'K':
                right = WhiteKingSide;
                break;
            case 'Q':
                right = WhiteQueenSide;
                break;
            case 'k':
                right = BlackKingSide;
                break;
            case 'q':
                right = BlackQueenSide;
                break;
            default:
                return std::nullopt;
        }
        if ((rights & right) != 0) {
            return std::nullopt;
        }
        rights |= right;
    }
    return rights;
}

// The rights whose king and rook still stand on their first squares.
std::uint8_t possibleRights(const ChessPosition& p, std::uint8_t rights) {
    const auto has = [&p](int square, Side side, PieceKind kind) {
        return p.pieceAt(square).is(side, kind);
    };
    struct Need {
        std::uint8_t right;
        int king;
        int rook;
        Side side;
    };
    // Squares by file + 8 x rank: kings on e1 (4) and e8 (60), rooks on h1 (7), a1 (0), h8 (63)
    // and a8 (56).
    constexpr Need Needs[] = {{WhiteKingSide, 4, 7, Side::White},
                              {WhiteQueenSide, 4, 0, Side::White},
                              {BlackKingSide, 60, 63, Side::Black},
                              {BlackQueenSide, 60, 56, Side::Black}};
    std::uint8_t kept = 0;
    for (const Need& n : Needs) {
        if ((rights & n.right) != 0 && has(n.king, n.side, PieceKind::King) &&
            has(n.rook, n.side, PieceKind::Rook)) {
            kept |= n.right;
        }
    }
    return kept;
}

// An en-passant square behind a pawn of the side that just moved, with both squares the pawn
// passed empty.
bool possibleEnPassant(const ChessPosition& p, int square) {
    const Side mover = opposite(p.sideToMove());
    const int rank = chessRank(square);
    // This test also keeps the squares one rank either way on the board for the lookups below.
    if (rank != (mover == Side::White ? 2 : 5)) {
        return false;
    }
    // After e2-e4 Black is to move and the square is e3 (20): the pawn must stand on 28, with 20
    // and 12 empty.
    const int forward = mover == Side::White ? 8 : -8;
    return p.pieceAt(square + forward).is(mover, PieceKind::Pawn) && p.pieceAt(square).isEmpty() &&
           p.pieceAt(square - forward).isEmpty();
}

}  // namespace

// Writes all six fields, ranks from the eighth down. The en-passant square is written whenever the
// position holds one, without asking whether a pawn can take there.
std::string fenOf(const ChessPosition& position) {
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const Piece piece = position.pieceAt(chessSquare(file, rank));
            if (piece.isEmpty()) {
                ++empty;
                continue;
            }
            if (empty > 0) {
                // A rank has at most eight empty squares, so the count is always one digit.
                fen += static_cast<char>('0' + empty);
                empty = 0;
            }
            fen += piece.text();
        }
        if (empty > 0) {
            fen += static_cast<char>('0' + empty);
        }
        if (rank > 0) {
            fen += '/';
        }
    }
    fen += position.sideToMove() == Side::White ? " w " : " b ";
    const std::uint8_t rights = position.castlingRights();
    if (rights == 0) {
        fen += '-';
    }
    if ((rights & WhiteKingSide) != 0) {
        fen += 'K';
    }
    if ((rights & WhiteQueenSide) != 0) {
        fen += 'Q';
    }
    if ((rights & BlackKingSide) != 0) {
        fen += 'k';
    }
    if ((rights & BlackQueenSide) != 0) {
        fen += 'q';
    }
    fen += ' ';
    const std::optional<int> ep = position.enPassantSquare();
    fen += ep ? chessSquareName(*ep) : std::string("-");
    fen += ' ' + std::to_string(position.halfmoveClock()) + ' ' +
           std::to_string(position.fullmoveNumber());
    return fen;
}

// Takes four fields or all six; with four, the clock stays at 0 and the move number at 1, as a new
// position has them.
std::optional<ChessPosition> positionOfFen(std::string_view text) {
    const std::vector<std::string_view> fields = fieldsOf(text);
    if (fields.size() != 4 && fields.size() != 6) {
        return std::nullopt;
    }
    ChessPosition position;
    if (!readPlacement(fields[0], position) || !position.hasOneKingEach()) {
        return std::nullopt;
    }
    if (fields[1] == "w" || fields[1] == "b") {
        position.setSideToMove(fields[1] == "w" ? Side::White : Side::Black);
    } else {
        return std::nullopt;
    }
    const std::optional<std::uint8_t> rights = readCastling(fields[2]);
    if (!rights) {
        return std::nullopt;
    }
    position.setCastlingRights(possibleRights(position, *rights));
    if (fields[3] != "-") {
        const std::optional<int> ep = chessSquareOfName(fields[3]);
        if (!ep) {
            return std::nullopt;
        }
        // Needs the side to move set above, since that tells which side's pawn has just advanced.
        if (possibleEnPassant(position, *ep)) {
            position.setEnPassantSquare(*ep);
        }
    }
    if (fields.size() == 6) {
        const std::optional<int> clock = numberOf(fields[4], 0);
        const std::optional<int> number = numberOf(fields[5], 1);
        if (!clock || !number) {
            return std::nullopt;
        }
        position.setHalfmoveClock(*clock);
        position.setFullmoveNumber(*number);
    }
    // The side that has just moved cannot have left its king attacked.
    ChessPosition other = position;
    // inCheck looks at the king of the side to move, so the turn is handed over on a copy and
    // position keeps its own.
    other.setSideToMove(opposite(position.sideToMove()));
    if (other.inCheck()) {
        return std::nullopt;
    }
    return position;
}

}  // namespace varnel
