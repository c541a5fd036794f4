#include "app/typedmove.h"

#include <cctype>

#include "core/chessnotation.h"
#include "core/moveinput.h"
#include "core/moverules.h"
#include "record/chessreading.h"

namespace varnel {

namespace {

constexpr const char* Examples = "type it as e2e4, e2-e4 or e7e8q, or in SAN such as Nf3 or O-O";

// The result is a view into the caller's characters, not a copy. The cast matters because
// isspace() is undefined for negative values, which bytes above 0x7F can have as plain char.
std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// The piece a promotion letter names, either case.
std::optional<PieceKind> promotionKindOf(char letter) {
    switch (lower(letter)) {
        case 'q':
            return PieceKind::Queen;
        case 'r':
            return PieceKind::Rook;
        case 'b':
            return PieceKind::Bishop;
        case 'n':
            return PieceKind::Knight;
        default:
            return std::nullopt;
    }
}

// The two squares of "e2e4", "e2-e4", "e2xd3", "e2 e4", with an optional promotion letter
// ("e7e8q", "e7e8=Q") and the signs a player may add ("+", "#", "!", "?").
struct Coordinates {
    std::string from;
    std::string to;
    std::optional<char> promotion;
};

std::optional<Coordinates> readCoordinates(std::string_view text) {
    while (!text.empty() &&
           (text.back() == '+' || text.back() == '#' || text.back() == '!' || text.back() == '?')) {
        text.remove_suffix(1);
    }
    const auto isSquare = [](std::string_view s) {
        return s.size() >= 2 && lower(s[0]) >= 'a' && lower(s[0]) <= 'h' && s[1] >= '1' &&
               s[1] <= '8';
    };
    if (!isSquare(text)) {
        return std::nullopt;
    }
    Coordinates c;
    c.from = {lower(text[0]), text[1]};
    text.remove_prefix(2);
    if (!text.empty() && (text[0] == '-' || text[0] == 'x' || text[0] == 'X' || text[0] == ' ')) {
        text.remove_prefix(1);
    }
    if (!isSquare(text)) {
        return std::nullopt;
    }
    c.to = {lower(text[0]), text[1]};
    text.remove_prefix(2);
    if (!text.empty() && text[0] == '=') {
        text.remove_prefix(1);
        if (text.empty()) {
            return std::nullopt;
        }
    }
    if (text.size() == 1 && promotionKindOf(text[0])) {
        c.promotion = text[0];
        text.remove_prefix(1);
    }
    if (!text.empty()) {
        return std::nullopt;
    }
    return c;
}

std::string refusalText(const std::string& move) {
    return "The move rules do not allow " + move + ".";
}

std::string sideName(Side side) {
    return side == Side::White ? "White" : "Black";
}

// Judges the press on from and the drop on to as the board will: what the press picks up and
// what the move rules say of the drop.
void judge(const Game& game, TypedMove& move) {
    const Position& position = game.board.position();
    const Orientation orientation = position.orientation;
    const Cell from = *Cell::fromIndex(move.from);
    const Cell to = *Cell::fromIndex(move.to);
    const std::string fromName = squareName(move.from, orientation);
    const std::string text = fromName + "-" + squareName(move.to, orientation);
    const Piece& piece = position[from];
    if (piece.isEmpty()) {
        move.problem = "There is no piece on " + fromName + ".";
        return;
    }
    if (!canPickUp(position, from)) {
        move.problem = "The piece on " + fromName + " is " +
                       sideName(opposite(position.sideToMove)) + "'s, and it is " +
                       sideName(position.sideToMove) + "'s move.";
        return;
    }
    const bool promotes = piece.is(PieceKind::Pawn) && to.onEdgeRow();
    if (move.promotion && !promotes) {
        move.problem = text + " is no promotion: type it without a piece letter.";
        return;
    }
    move.play = true;
    if (move.from == move.to) {
        move.problem = text + " moves nothing.";
        return;
    }
    // The tests take the position as it is while the piece is in the hand.
    Position held = position;
    held[from] = Piece();
    const Judgement judgement = judgeDrop(held, Hold{from, piece, game.board.picture(from)}, to);
    if (!judgement.accepted) {
        move.problem = refusalText(text);
    }
}

}  // namespace

std::string refusedDropText(const GameBoard& board, int to) {
    const std::optional<Hold>& hold = board.hold();
    const std::optional<Cell> target = Cell::fromIndex(to);
    // A piece from the spare square is set down, not moved: no move rule is asked.
    if (!hold || !target || *target == hold->from || hold->from.index() == SpareIndex) {
        return {};
    }
    // The position as it stands while the piece is in the hand: its cell already empty.
    if (judgeDrop(board.position(), *hold, *target).accepted) {
        return {};
    }
    const Orientation orientation = board.position().orientation;
    const std::string from = squareName(hold->from.index(), orientation);
    return refusalText(to == SpareIndex ? from + " to the spare square"
                                        : from + "-" + squareName(to, orientation));
}

TypedMove readTypedMove(const Game& game, std::string_view text) {
    TypedMove move;
    text = trimmed(text);
    if (text.empty()) {
        move.problem = "Type a move first: " + std::string(Examples) + ".";
        return move;
    }
    const Position& position = game.board.position();
    const Orientation orientation = position.orientation;

    if (const std::optional<Coordinates> c = readCoordinates(text)) {
        move.from = cellOfSquareName(c->from, orientation)->index();
        move.to = cellOfSquareName(c->to, orientation)->index();
        if (c->promotion) {
            move.promotion = promotionKindOf(*c->promotion);
        }
        judge(game, move);
        return move;
    }

    // SAN needs chess: the position the moves lead to, and a board that still shows it.
    const ChessReading reading = readAsChess(game.history.records(), orientation);
    if (reading.departure || !boardShowsChess(position, reading.position, orientation)) {
        move.problem = "\"" + std::string(text) +
                       "\" cannot be read here: the game has left chess, so type the squares, "
                       "as e2e4.";
        return move;
    }
    const MoveReading read = readMove(reading.position, text);
    if (!read.move) {
        const bool looksLikeAMove = read.problem != "is not a move";
        move.problem = "\"" + std::string(text) + "\" " + read.problem +
                       (looksLikeAMove ? "." : ": " + std::string(Examples) + ".");
        return move;
    }
    move.from = cellOfChessSquare(read.move->from, orientation).index();
    move.to = cellOfChessSquare(read.move->to, orientation).index();
    move.promotion = read.move->promotion;
    judge(game, move);
    return move;
}

}  // namespace varnel
