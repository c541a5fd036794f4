/*
 * Writes chess moves as text and finds the move that a text names. Writing builds the short
 * algebraic form from the position before the move, and plays the move on a copy to learn whether
 * it gives check or mate. Reading peels a text from its end inwards (signs, promotion, target
 * square, hints about the origin) and then sifts the position's own moves by what it found, so it
 * returns a move only when exactly one legal move fits. Nothing is kept between calls, and the
 * position passed in is not changed.
 */
#include "core/chessnotation.h"

#include <vector>

namespace varnel {

namespace {

// Indexed by the number of the PieceKind, so the letters must stand in the order of that enum.
constexpr std::string_view PieceLetters = "KQRBNP";

char letterOf(PieceKind kind) {
    return PieceLetters[static_cast<std::size_t>(kind)];
}

// The kind an upper-case piece letter names (pawns have none in SAN).
std::optional<PieceKind> officerOf(char c) {
    switch (c) {
        case 'K':
            return PieceKind::King;
        case 'Q':
            return PieceKind::Queen;
        case 'R':
            return PieceKind::Rook;
        case 'B':
            return PieceKind::Bishop;
        case 'N':
            return PieceKind::Knight;
        default:
            return std::nullopt;
    }
}

// Both cases count, because SAN writes "e8=Q" and long algebraic "e7e8q". A king or pawn letter
// gives nothing.
std::optional<PieceKind> promotionOf(char c) {
    switch (c) {
        case 'Q':
        case 'q':
            return PieceKind::Queen;
        case 'R':
        case 'r':
            return PieceKind::Rook;
        case 'B':
        case 'b':
            return PieceKind::Bishop;
        case 'N':
        case 'n':
            return PieceKind::Knight;
        default:
            return std::nullopt;
    }
}

bool isFile(char c) {
    return c >= 'a' && c <= 'h';
}
bool isRank(char c) {
    return c >= '1' && c <= '8';
}

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The move without the signs that may follow it: check, mate, the judgement marks and the
// en-passant mark.
std::string_view withoutSigns(std::string_view text) {
    // Signs can be stacked, so passes go on until one cuts nothing: "exd6e.p.+" loses the '+' in
    // the first pass and "e.p." in the second.
    for (bool cut = true; cut && !text.empty();) {
        cut = false;
        for (const std::string_view sign : {"e.p.", "ep"}) {
            // At least three characters must stay, so this cut cannot empty the text before back()
            // is called below.
            if (endsWith(text, sign) && text.size() > sign.size() + 2) {
                text.remove_suffix(sign.size());
                cut = true;
            }
        }
        const char last = text.back();
        if (last == '+' || last == '#' || last == '!' || last == '?') {
            text.remove_suffix(1);
            cut = true;
        }
    }
    return text;
}

MoveReading found(const ChessMove& move) {
    return MoveReading{move, {}};
}
MoveReading problem(std::string text) {
    return MoveReading{std::nullopt, std::move(text)};
}

// Searching the legal moves covers rights, empty squares and attacked squares at once. Squares of
// a rank rise with the file, so a king going from e1 (4) to g1 (6) castles king side.
MoveReading readCastling(const ChessPosition& position, bool kingSide) {
    for (const ChessMove& move : position.legalMoves()) {
        if (position.isCastling(move) && (move.to > move.from) == kingSide) {
            return found(move);
        }
    }
    return problem("is not a legal move here");
}

}  // namespace

// The square must be within 0 to 63; 28 has file 4 and rank 3 and gives "e4".
std::string chessSquareName(int square) {
    return {static_cast<char>('a' + chessFile(square)), static_cast<char>('1' + chessRank(square))};
}

std::optional<int> chessSquareOfName(std::string_view name) {
    if (name.size() != 2 || !isFile(name[0]) || !isRank(name[1])) {
        return std::nullopt;
    }
    return chessSquare(name[0] - 'a', name[1] - '1');
}

// The move must be legal in the position before it, since play() asserts that further down.
std::string sanOf(const ChessPosition& before, const ChessMove& move) {
    std::string san;
    const Piece piece = before.pieceAt(move.from);
    if (before.isCastling(move)) {
        san = move.to > move.from ? "O-O" : "O-O-O";
    } else {
        const PieceKind kind = piece.kind();
        const bool capture = before.isCapture(move);
        if (kind == PieceKind::Pawn) {
            // A capturing pawn names its file even without a rival, as in "exd5".
            if (capture) {
                san += static_cast<char>('a' + chessFile(move.from));
            }
        } else {
            san += letterOf(kind);
            if (kind != PieceKind::King) {
                // Other pieces of the kind that could go to the same square.
                bool rival = false;
                bool rivalOnFile = false;
                bool rivalOnRank = false;
                // A pinned piece is no rival: one that would expose its own king by going there
                // needs no telling apart. The test that plays the move on a copy comes last, after
                // the cheap ones.
                for (const ChessMove& other : before.pseudoLegalMoves()) {
                    if (other.to != move.to || other.from == move.from ||
                        !before.pieceAt(other.from).is(kind) || !before.keepsKingSafe(other)) {
                        continue;
                    }
                    rival = true;
                    rivalOnFile = rivalOnFile || chessFile(other.from) == chessFile(move.from);
                    rivalOnRank = rivalOnRank || chessRank(other.from) == chessRank(move.from);
                }
                // The file is preferred, then the rank, then both. With knights on b1 and f3, b1
                // to d2 is "Nbd2"; with rooks on a1 and a5, a1 to a3 is "R1a3", as the file would
                // not tell them apart.
                if (rival && !rivalOnFile) {
                    san += static_cast<char>('a' + chessFile(move.from));
                } else if (rival && !rivalOnRank) {
                    san += static_cast<char>('1' + chessRank(move.from));
                } else if (rival) {
                    san += chessSquareName(move.from);
                }
            }
        }
        if (capture) {
            san += 'x';
        }
        san += chessSquareName(move.to);
        if (move.promotion) {
            san += '=';
            san += letterOf(*move.promotion);
        }
    }
    // Once the move is played the opponent is to move, so inCheck() asks about the opponent's
    // king. Moves are searched for mate only when there is a check; a stalemate gets no sign.
    ChessPosition after = before;
    after.play(move);
    if (after.inCheck()) {
        san += after.outcome() == ChessOutcome::Checkmate ? '#' : '+';
    }
    return san;
}

// A castling comes out as the king's two squares, such as "e1g1", and a promotion ends in a small
// letter, such as "e7e8q".
std::string longAlgebraicOf(const ChessMove& move) {
    std::string text = chessSquareName(move.from) + chessSquareName(move.to);
    if (move.promotion) {
        text += static_cast<char>(letterOf(*move.promotion) - 'A' + 'a');
    }
    return text;
}

MoveReading readMove(const ChessPosition& position, std::string_view text) {
    std::string_view s = withoutSigns(text);
    if (s == "O-O" || s == "0-0" || s == "o-o") {
        return readCastling(position, true);
    }
    if (s == "O-O-O" || s == "0-0-0" || s == "o-o-o") {
        return readCastling(position, false);
    }

    // The promotion letter goes first, so that the target square is then the last two characters:
    // "e8=Q" and "e8Q" both leave "e8".
    std::optional<PieceKind> promotion;
    if (s.size() >= 3 && isRank(s[s.size() - 2]) && promotionOf(s.back())) {
        promotion = promotionOf(s.back());
        s.remove_suffix(1);
    } else if (s.size() >= 4 && s[s.size() - 2] == '=' && promotionOf(s.back())) {
        promotion = promotionOf(s.back());
        s.remove_suffix(2);
    }

    std::optional<PieceKind> kind;
    // Only a capital names a piece, which keeps "Bc3", a bishop's move, apart from "bc3", a
    // capture by the b-pawn.
    if (!s.empty() && officerOf(s.front())) {
        kind = officerOf(s.front());
        s.remove_prefix(1);
    }
    // Without two characters left, the subtraction in the next substr would wrap around.
    if (s.size() < 2) {
        return problem("is not a move");
    }
    const std::optional<int> to = chessSquareOfName(s.substr(s.size() - 2));
    if (!to) {
        return problem("is not a move");
    }
    // What stands before the target can only be hints about the origin and one separator. An 'x'
    // is dropped without asking whether the move takes anything.
    std::string_view middle = s.substr(0, s.size() - 2);
    if (!middle.empty() && (middle.back() == 'x' || middle.back() == '-' || middle.back() == ':')) {
        middle.remove_suffix(1);
    }
    std::optional<int> fromFile;
    std::optional<int> fromRank;
    // A file may come once and only before the rank: "Ng1f3" gives file 6 and rank 0, while
    // "N1gf3" is refused.
    for (const char c : middle) {
        if (isFile(c) && !fromFile && !fromRank) {
            fromFile = c - 'a';
        } else if (isRank(c) && !fromRank) {
            fromRank = c - '1';
        } else {
            return problem("is not a move");
        }
    }
    // Long algebraic names the square the piece leaves and no piece: any piece may stand there.
    // Otherwise a move without a letter is a pawn's.
    const bool longForm = !kind && fromFile && fromRank;
    if (!kind && !longForm) {
        kind = PieceKind::Pawn;
    }

    std::vector<ChessMove> matches;
    bool lacksPromotion = false;
    for (const ChessMove& move : position.pseudoLegalMoves()) {
        // Each hint that was given must fit; one that is absent lets every move through. King
        // safety is asked last because it copies the position.
        if (move.to != *to || (kind && !position.pieceAt(move.from).is(*kind)) ||
            (fromFile && chessFile(move.from) != *fromFile) ||
            (fromRank && chessRank(move.from) != *fromRank) || !position.keepsKingSafe(move)) {
            continue;
        }
        // Two absent promotions are equal, so plain moves pass. For "e7e8" all four promotions of
        // the pawn are skipped here, and the flag lets the message below say what is missing
        // instead of calling the move illegal.
        if (move.promotion != promotion) {
            lacksPromotion = lacksPromotion || (move.promotion && !promotion);
            continue;
        }
        matches.push_back(move);
    }
    if (matches.size() == 1) {
        return found(matches.front());
    }
    if (matches.size() > 1) {
        return problem("could be more than one move");
    }
    if (lacksPromotion) {
        return problem("names no piece for the promotion");
    }
    return problem("is not a legal move here");
}

}  // namespace varnel
