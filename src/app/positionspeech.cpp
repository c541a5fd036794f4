/*
 * Puts the board, single squares and the last move into English sentences. The public functions
 * read a GameBoard or MoveHistory without changing it and build their text from shared helpers for
 * piece, side and square names. Square names follow the position's orientation, so the same cell
 * index can be told by another name when the board is turned.
 */
#include "app/positionspeech.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "record/replaycopy.h"

namespace varnel {

namespace {

// The order in which sidePieces names the kinds; a kind missing here would go unsaid.
constexpr std::array<PieceKind, 6> SpokenOrder = {PieceKind::King,   PieceKind::Queen,
                                                  PieceKind::Rook,   PieceKind::Bishop,
                                                  PieceKind::Knight, PieceKind::Pawn};

const char* kindName(PieceKind kind, bool plural) {
    switch (kind) {
        case PieceKind::King:
            return plural ? "Kings" : "King";
        case PieceKind::Queen:
            return plural ? "Queens" : "Queen";
        case PieceKind::Rook:
            return plural ? "Rooks" : "Rook";
        case PieceKind::Bishop:
            return plural ? "Bishops" : "Bishop";
        case PieceKind::Knight:
            return plural ? "Knights" : "Knight";
        case PieceKind::Pawn:
            return plural ? "Pawns" : "Pawn";
    }
    return "";
}

// Changes the letters A to Z alone, whatever the locale, and leaves other bytes as they are.
std::string lowered(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

std::string sideName(Side side) {
    return side == Side::White ? "White" : "Black";
}

// A piece with its article: "a white pawn", "an unknown piece".
std::string withArticle(const std::string& name) {
    // Goes by the first letter and knows only lower-case vowels, so names are passed in lowered.
    // An empty name would give a lone "a ", which is why callers test for an empty spare cell or
    // captured piece first.
    const bool vowel =
        !name.empty() && std::string_view("aeiou").find(name[0]) != std::string::npos;
    return (vowel ? "an " : "a ") + name;
}

// The spare cell is sorted out first, as it has no square name to look up.
std::string cellName(Cell cell, Orientation orientation) {
    return cell.isSpare() ? std::string("spare cell") : squareName(cell.index(), orientation);
}

// The squares of one side's pieces of one kind, from the a-file to the h-file and up each file.
std::vector<std::string> squaresOf(const Position& position, Side side, PieceKind kind) {
    std::vector<std::pair<std::string, int>> found;
    for (int i = 0; i < SquareCount; ++i) {
        if (position.squares[static_cast<std::size_t>(i)].is(side, kind)) {
            found.emplace_back(squareName(i, position.orientation), i);
        }
    }
    // The pairs sort by name first, and a name starts with its file letter, so a2 comes before b1
    // and b1 before b2. Sorting the names rather than the indexes keeps this order on a turned
    // board too.
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    names.reserve(found.size());
    for (auto& [name, index] : found) {
        names.push_back(std::move(name));
    }
    return names;
}

// With a king on e1 and rooks on h1 and a1 the text is "White: King e1, Rooks a1 h1."; a side
// without pieces gives "White: no pieces." The flag any chooses between the space after the colon
// and the comma between kinds.
std::string sidePieces(const Position& position, Side side) {
    std::string text = sideName(side) + ":";
    bool any = false;
    for (const PieceKind kind : SpokenOrder) {
        const std::vector<std::string> squares = squaresOf(position, side, kind);
        if (squares.empty()) {
            continue;
        }
        text += any ? ", " : " ";
        text += kindName(kind, squares.size() > 1);
        for (const std::string& square : squares) {
            text += " " + square;
        }
        any = true;
    }
    return text + (any ? "." : " no pieces.");
}

}  // namespace

std::string pieceSpeech(const Piece& piece) {
    if (piece.isEmpty()) {
        return {};
    }
    // Tested before side() and kind() are asked: an unknown piece is told by its own text instead.
    if (piece.isStranger()) {
        return "unknown piece \"" + piece.text() + "\"";
    }
    return lowered(sideName(piece.side())) + " " + lowered(kindName(piece.kind(), false));
}

// The parts follow in a fixed order: square, content, hand, last move, target. A white pawn lifted
// from e2 is told as "e2, white pawn, in the hand", and an empty square it may go to as "e4,
// empty, the piece in the hand can go here".
std::string squareSpeech(const GameBoard& board, Cell cell, SquareMarks marks) {
    const Position& position = board.position();
    const std::optional<Hold>& hold = board.hold();
    const bool inHand = hold && hold->from == cell;
    // The origin of a held piece stands empty until the drop; it is told as the piece's square.
    const Piece& piece = inHand ? hold->piece : position[cell];
    std::string text = cellName(cell, position.orientation) + ", ";
    text += piece.isEmpty() ? std::string("empty") : pieceSpeech(piece);
    if (inHand) {
        text += ", in the hand";
    }
    if (marks.lastMove) {
        text += ", last move";
    }
    if (marks.target) {
        text += ", the piece in the hand can go here";
    }
    return text;
}

std::string piecesSpeech(const GameBoard& board) {
    const Position& position = board.position();
    std::string text = sidePieces(position, Side::White) + " " + sidePieces(position, Side::Black);
    if (!position.spare.isEmpty()) {
        text += " On the spare cell: " + withArticle(pieceSpeech(position.spare)) + ".";
    }
    // The held piece is missing from the side lists above, since its origin stands empty, so
    // without this sentence it would not be told at all.
    if (const std::optional<Hold>& hold = board.hold()) {
        text += " In the hand: " + withArticle(pieceSpeech(hold->piece)) + " from " +
                cellName(hold->from, position.orientation) + ".";
    }
    return text;
}

std::string lastMoveSpeech(const MoveHistory& history) {
    const std::optional<HalfMoveIndex> last = lastHalfMove(history);
    if (!last) {
        return "No move has been played yet.";
    }
    const HalfMove& h = history.records()[static_cast<std::size_t>(last->number)]
                            .Half[static_cast<std::size_t>(last->half)];
    // Half 0 of a record is White's move and the other half is Black's; the side comes from this
    // index, not from the moved piece.
    std::string text =
        sideName(last->half == 0 ? Side::White : Side::Black) + " played " + h.MoveText.str();
    const Piece taken = Piece::fromText(h.TakenPiece.view());
    if (!taken.isEmpty()) {
        text += ", taking " + withArticle(pieceSpeech(taken));
    }
    // A take back may leave a letter in the field of a half that promotes nothing: only a pawn
    // that reached the top or bottom row was promoted.
    const Piece moved = Piece::fromText(h.MovedPiece.view());
    // Holds no value when the index names no cell; the condition below tests it before using it,
    // and no promotion is told then.
    const std::optional<Cell> to = Cell::fromIndex(h.ToSquare);
    const Piece promoted = Piece::fromText(h.Promotion.view());
    if (moved.is(PieceKind::Pawn) && to && to->onEdgeRow() && promoted.isStandard()) {
        // Only the kind is named, as the sentence already starts with the side: "promoting to a
        // queen".
        text += ", promoting to " + withArticle(lowered(kindName(promoted.kind(), false)));
    }
    return text + ".";
}

// An empty history still gives a full sentence, "No move has been played yet.", so the status can
// follow after a space in either case.
std::string moveAnnouncement(const MoveHistory& history, const std::string& status) {
    return lastMoveSpeech(history) + " " + status;
}

std::string turnAndClocksSpeech(const std::string& status) {
    return status +
           " The game keeps no clock yet: a later version will tell the time each side "
           "has used.";
}

}  // namespace varnel
