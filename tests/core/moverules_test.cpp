/*
 * Table-driven tests of the rules that judge whether a piece lifted from its cell may be dropped
 * on another, and what follows from the drop. Small helpers build positions from words such as
 * "Ke4", and judged() lifts the piece, runs a rule test and checks that it altered nothing. The
 * rows give the verdict and the side effects as effectsText() writes them, and some also the fault
 * text. Chess situations are written in square names and run on the normal and the turned board;
 * castlings, drops on the spare cell, index faults and pawn quirks are given by cell index.
 */
#include "core/moverules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "boardfixture.h"
#include "boardscript.h"
#include "core/position.h"
#include "core/types.h"

namespace varnel {
namespace {

using testing::CoreBoard;

using MoveTest = Judgement (*)(const Position&, const Hold&, Cell);

// A cell by index ("36"), by chess square in the orientation ("e4") or "spare".
Cell cellOf(std::string_view word, Orientation orientation) {
    // The word must name a cell, since the optional is dereferenced as it stands.
    return *Cell::fromIndex(testing::indexOf(word, orientation));
}

// "Ke4 rh3" or "P31 p32": a letter and a cell per word.
void place(Position& position, std::string_view words) {
    for (const std::string& word : testing::wordsOf(words)) {
        // The first character is the piece and the rest the cell, so "Rspare" splits into "R" and
        // "spare". Square names are read in the position's own orientation, which must therefore
        // be set before the call. A later word for the same cell overwrites the earlier piece.
        position[cellOf(word.substr(1), position.orientation)] = Piece::fromText(word.substr(0, 1));
    }
}

// Nothing but these pieces, the squares laid out as the orientation says.
Position openBoard(std::string_view pieces, Side side,
                   Orientation orientation = Orientation::normal()) {
    Position p;
    p.orientation = orientation;
    // Two fields describe the turn; deriving one from the other keeps them in agreement.
    p.turned = orientation.isFlipped();
    p.sideToMove = side;
    place(p, pieces);
    return p;
}

// The drop of the piece on `from` on `to`, judged in the position as it is while that piece is
// in the hand: its origin empty. The test may change neither the position nor the hand.
Judgement judged(const Position& position, Cell from, Cell to, MoveTest test = judgeDrop) {
    // Works on a copy, so a caller can judge several drops from one position.
    Position inHand = position;
    // Read before the origin is cleared; afterwards the hold would carry an empty piece.
    const Hold hold{from, inHand[from], inHand[from]};
    inHand[from] = Piece();
    // Taken after the origin is emptied, so the comparison below shows only what the test changed,
    // not the lifting of the piece.
    const Position before = inHand;
    const Hold holdBefore = hold;
    const Judgement judgement = test(inHand, hold, to);
    EXPECT_TRUE(inHand == before) << "the test changed the position";
    EXPECT_EQ(hold, holdBefore) << "the test changed the hand";
    return judgement;
}

Judgement judged(const Position& position, std::string_view move) {
    const std::size_t dash = move.find('-');
    // Both halves are read in the position's orientation, so one text serves both boards: "e2-e4"
    // is 52 to 36 on the normal board and 11 to 27 on the turned one.
    return judged(position, cellOf(move.substr(0, dash), position.orientation),
                  cellOf(move.substr(dash + 1), position.orientation));
}

// "advance e4", "takes d5", "rook h3-f3", joined by ", "; cells by name in the orientation, or
// by index without one.
std::string effectsText(const DropEffects& effects, std::optional<Orientation> orientation) {
    const auto name = [&](Cell cell) {
        // The spare cell is no chess square, so it is caught before squareName() is asked.
        if (cell.isSpare()) {
            return std::string("spare");
        }
        return orientation ? squareName(cell.index(), *orientation) : std::to_string(cell.index());
    };
    std::vector<std::string> parts;
    if (effects.advance) {
        // The advance is a bare index, not a Cell, so it could lie off the board. It is then
        // printed as "index N", and the row fails with a readable text instead of an empty
        // optional being dereferenced.
        const auto cell = Cell::fromIndex(*effects.advance);
        parts.push_back("advance " +
                        (cell ? name(*cell) : "index " + std::to_string(*effects.advance)));
    }
    if (effects.takenEnPassant) {
        parts.push_back("takes " + name(*effects.takenEnPassant));
    }
    // Either end is enough to print this part. A castling that names only one of them gives a text
    // like "rook h3-?", which matches no row.
    if (effects.rookFrom || effects.rookTo) {
        parts.push_back("rook " + (effects.rookFrom ? name(*effects.rookFrom) : "?") + "-" +
                        (effects.rookTo ? name(*effects.rookTo) : "?"));
    }
    // No effects leave this empty, which is what rows with "" expect. The order advance, takes,
    // rook is fixed, and the rows are compared with it literally.
    std::string out;
    for (const std::string& part : parts) {
        out += (out.empty() ? "" : ", ") + part;
    }
    return out;
}

// A chess situation, given in chess squares, so the same row is judged on the normal and on the
// turned board. The position is the starting one after the moves `before` (played on a board),
// or, when there are `pieces`, a board with only those pieces and `side` to move.
struct MoveCase {
    const char* name;
    const char* before;
    const char* pieces;
    // With `pieces` this is set on the position. Without them it states whose turn the moves in
    // `before` must have led to, and the test stops if that differs.
    Side side;
    const char* move;
    bool accepted;
    const char* effects;
};

constexpr Side W = Side::White;
constexpr Side B = Side::Black;

// On the normal board, the king going from e4 (36) to g3 (46) finds its rook one beyond the
// target, on h3 (47), and the rook lands on f3 (45). From d4 (35) to f4 (37) the rook is two
// beyond, on h4 (39), and lands on e4 (36), again just short of the target. The en-passant rows
// show that the target's column is not compared: with d5 recorded, the pawn on e5 may go to d6 or
// f6.
const MoveCase MoveCases[] = {
    // The worked moves from the starting position.
    {"e2-e4 advances two and is recorded", "", "", W, "e2-e4", true, "advance e4"},
    {"e2-e5 is three squares", "", "", W, "e2-e5", false, ""},
    {"e2-d3 onto an empty square is no capture", "", "", W, "e2-d3", false, ""},
    {"g1-f3 is a knight's jump", "", "", W, "g1-f3", true, ""},
    {"f1-c4 is blocked by the pawn on e2", "", "", W, "f1-c4", false, ""},
    {"a1-a3 is blocked by the pawn on a2", "", "", W, "a1-a3", false, ""},
    {"e1-g1 castling is blocked by bishop and knight", "", "", W, "e1-g1", false, ""},
    {"e2-e3 one square", "", "", W, "e2-e3", true, ""},
    {"e7-e5 black advances two", "e2-e3", "", B, "e7-e5", true, "advance e5"},

    // Pawns.
    {"e4-e5 does not capture straight ahead", "e2-e4 e7-e5", "", W, "e4-e5", false, ""},
    {"e4-e3 goes the wrong way", "e2-e4 e7-e5", "", W, "e4-e3", false, ""},
    {"e4xd5 captures diagonally", "e2-e4 d7-d5", "", W, "e4-d5", true, ""},
    {"e3-e5 is two squares off the start row", "e2-e3 a7-a6", "", W, "e3-e5", false, ""},
    {"e7-e6 black one square", "e2-e4", "", B, "e7-e6", true, ""},
    {"d5-d6 black backwards", "e2-e4 d7-d5 a2-a3", "", B, "d5-d6", false, ""},
    {"f2-f4 jumps the knight on f3", "g1-f3 a7-a6", "", W, "f2-f4", true, "advance f4"},

    // En passant and its window.
    {"e5xd6 en passant takes the pawn on d5", "e2-e4 a7-a6 e4-e5 d7-d5", "", W, "e5-d6", true,
     "takes d5"},
    {"e5-f6 onto an empty square also takes the pawn on d5", "e2-e4 a7-a6 e4-e5 d7-d5", "", W,
     "e5-f6", true, "takes d5"},
    {"e5xd6 is refused after an advance that answered an advance",
     "e2-e4 a7-a6 e4-e5 h7-h6 a2-a4 d7-d5", "", W, "e5-d6", false, ""},
    {"e5xd6 is refused one move too late", "e2-e4 a7-a6 e4-e5 d7-d5 a2-a3 a6-a5", "", W, "e5-d6",
     false, ""},
    {"black takes en passant on the next move", "b2-b3 d7-d5 a2-a3 d5-d4 e2-e4", "", B, "d4-e3",
     true, "takes e4"},

    // Officers on an open board.
    {"rook along a file", "", "Rd4 kh8", W, "d4-d8", true, ""},
    {"rook along a rank", "", "Rd4", W, "d4-a4", true, ""},
    {"rook captures the first piece in its way", "", "Rd4 nd7", W, "d4-d7", true, ""},
    {"rook cannot pass a piece", "", "Rd4 nd7", W, "d4-d8", false, ""},
    {"rook does not capture its own side", "", "Rd4 Nd7", W, "d4-d7", false, ""},
    {"rook does not go diagonally", "", "Rd4", W, "d4-e5", false, ""},
    {"bishop along a diagonal", "", "Bc1", W, "c1-h6", true, ""},
    {"bishop backwards along a diagonal", "", "bh6", B, "h6-c1", true, ""},
    {"bishop cannot pass a piece", "", "Bc1 pe3", W, "c1-g5", false, ""},
    {"bishop does not go straight", "", "Bc1", W, "c1-c4", false, ""},
    {"queen diagonally", "", "Qd1", W, "d1-h5", true, ""},
    {"queen straight", "", "Qd1", W, "d1-d8", true, ""},
    {"queen not like a knight", "", "Qd1", W, "d1-e3", false, ""},
    {"knight jumps over pieces", "", "Nb1 Pc2 Pb2 Pa2", W, "b1-a3", true, ""},
    {"knight two across one up", "", "nd4", B, "d4-f5", true, ""},
    {"knight not two straight", "", "Nd4", W, "d4-d6", false, ""},
    {"king one square diagonally", "", "Ke4", W, "e4-f5", true, ""},
    {"king not three squares", "", "Ke4", W, "e4-e7", false, ""},
    {"king captures the enemy king beside it", "", "Ke4 ke5", W, "e4-e5", true, ""},
    {"king does not capture its own side", "", "Ke4 Pe5", W, "e4-e5", false, ""},
    {"king two columns to another row is a castling with the rook on h3", "", "Ke4 Rh3", W, "e4-g3",
     true, "rook h3-f3"},
    {"that castling takes an enemy rook too", "", "Ke4 rh3", W, "e4-g3", true, "rook h3-f3"},
    {"king two columns without a rook there", "", "Ke4", W, "e4-g3", false, ""},
    {"king d4-f4 castles with a rook two beyond the target", "", "Kd4 Rh4", W, "d4-f4", true,
     "rook h4-e4"},
};

// The parameter is true for the turned board.
class MoveTable : public ::testing::TestWithParam<bool> {};

TEST_P(MoveTable, JudgesEveryCaseInThisOrientation) {
    const bool flipped = GetParam();
    for (const auto& row : MoveCases) {
        SCOPED_TRACE(std::string(row.name) + (flipped ? " (turned board)" : ""));
        CoreBoard b(flipped);
        // An ASSERT leaves the test body, so a refused move here ends the run for this orientation
        // and later rows are not judged. The EXPECTs below let the loop go on, with the trace
        // naming the row.
        ASSERT_TRUE(testing::playMoves(b, row.before)) << "a move before was refused";
        Position p = b.position();
        if (*row.pieces != '\0') {
            // Only the squares and the side are replaced; the orientation still comes from the
            // board. Without the fill the starting pieces would stay and block the way.
            p.squares.fill(Piece());
            place(p, row.pieces);
            p.sideToMove = row.side;
        }
        ASSERT_EQ(p.sideToMove, row.side);

        const Judgement j = judged(p, row.move);
        EXPECT_EQ(j.accepted, row.accepted);
        EXPECT_EQ(effectsText(j.effects, p.orientation), row.effects);
        // Refused moves leave the fault empty too: it reports a cell index out of range, not a
        // move against the rules.
        EXPECT_EQ(j.fault, "");
    }
}

INSTANTIATE_TEST_SUITE_P(BothOrientations, MoveTable, ::testing::Values(false, true),
                         [](const auto& param) { return param.param ? "flipped" : "normal"; });

TEST(MoveRules, AStrangerIsAcceptedAnywhereWithoutATest) {
    // A damaged promotion record left it there; it moves as it always has, even onto a piece
    // of either side.
    Position p = openBoard("Ke1 qh8 pa7", Side::White);
    p[Cell::square(35)] = Piece::fromText("False");
    // From cell 35 (d4) these hold the white king, a black queen, a black pawn and nothing. e1
    // lies three rows and one column away, a step no chess piece makes, so acceptance there cannot
    // come from a chess rule.
    for (const char* target : {"e1", "h8", "a7", "b1", "spare"}) {
        SCOPED_TRACE(target);
        const Judgement j = judged(p, Cell::square(35), cellOf(target, p.orientation));
        EXPECT_TRUE(j.accepted);
        EXPECT_EQ(effectsText(j.effects, p.orientation), "");
    }
}

TEST(MoveRules, TheTurnedBoardAdvancesE2E4FromCell11To27) {
    Position p;
    p.squares = turnedSquares(startingSquares());
    p.orientation = Orientation::flipped();
    p.turned = true;
    // Turning maps a cell to 63 minus its index, so e2 goes from 52 to 11 and e4 from 36 to 27.
    // White thus moves towards higher indices here.
    ASSERT_EQ(p.squares[11], Piece::fromText("P"));
    const Judgement j = judged(p, Cell::square(11), Cell::square(27));
    EXPECT_TRUE(j.accepted);
    EXPECT_EQ(effectsText(j.effects, std::nullopt), "advance 27");
}

// The castlings of both colours to both sides in both orientations, by cell.
struct CastlingCase {
    const char* name;
    bool flipped;
    const char* king;
    int kingFrom;
    int kingTo;
    int rookFrom;
    int rookTo;
    // The cells between king and rook, in order from the king outwards. On the queen side this
    // includes one the king does not cross: 57, when it goes from 60 to 58 with the rook on 56.
    std::vector<int> mustBeEmpty;
};

// The flipped rows are the normal ones with each index taken from 63: the white king's 60 to 62
// becomes 3 to 1, and its rook's 63 to 61 becomes 0 to 2. The rook starts one cell beyond the
// king's target on the king side and two beyond it on the queen side.
const CastlingCase CastlingCases[] = {
    {"normal, White, king side", false, "K", 60, 62, 63, 61, {61, 62}},
    {"normal, White, queen side", false, "K", 60, 58, 56, 59, {59, 58, 57}},
    {"normal, Black, king side", false, "k", 4, 6, 7, 5, {5, 6}},
    {"normal, Black, queen side", false, "k", 4, 2, 0, 3, {3, 2, 1}},
    {"flipped, White, king side", true, "K", 3, 1, 0, 2, {2, 1}},
    {"flipped, White, queen side", true, "K", 3, 5, 7, 4, {4, 5, 6}},
    {"flipped, Black, king side", true, "k", 59, 57, 56, 58, {58, 57}},
    {"flipped, Black, queen side", true, "k", 59, 61, 63, 60, {60, 61, 62}},
};

// King and rook alone on the board, the king's side to move.
Position castlingBoard(const CastlingCase& row, const char* rook) {
    const Piece king = Piece::fromText(row.king);
    Position p =
        openBoard("", king.side(), row.flipped ? Orientation::flipped() : Orientation::normal());
    p.squares[static_cast<std::size_t>(row.kingFrom)] = king;
    // `rook` may be another piece's letter: NoRookNoCastling passes "B" to put a bishop on the
    // rook's cell.
    p.squares[static_cast<std::size_t>(row.rookFrom)] = Piece::fromText(rook);
    return p;
}

TEST(Castling, AllEightRegularCastlingsWithARookOfEitherColour) {
    for (const auto& row : CastlingCases) {
        for (const char* rook : {"R", "r"}) {
            SCOPED_TRACE(std::string(row.name) + " with the rook " + rook);
            const Judgement j = judged(castlingBoard(row, rook), Cell::square(row.kingFrom),
                                       Cell::square(row.kingTo));
            EXPECT_TRUE(j.accepted);
            EXPECT_EQ(effectsText(j.effects, std::nullopt),
                      "rook " + std::to_string(row.rookFrom) + "-" + std::to_string(row.rookTo));
        }
    }
}

TEST(Castling, EveryCellOnTheWayMustBeEmpty) {
    for (const auto& row : CastlingCases) {
        // One cell is blocked at a time on a board that the test above accepts without the
        // blocker, so the refusal is due to that cell.
        for (int blocked : row.mustBeEmpty) {
            SCOPED_TRACE(std::string(row.name) + ", cell " + std::to_string(blocked) + " occupied");
            Position p = castlingBoard(row, "R");
            // An enemy piece, so that the target is not refused as the mover's own square.
            p.squares[static_cast<std::size_t>(blocked)] =
                Piece(opposite(p.sideToMove), PieceKind::Knight);
            const Judgement j = judged(p, Cell::square(row.kingFrom), Cell::square(row.kingTo));
            EXPECT_FALSE(j.accepted);
            EXPECT_EQ(effectsText(j.effects, std::nullopt), "");
        }
    }
}

TEST(Castling, NoRookNoCastling) {
    for (const auto& row : CastlingCases) {
        SCOPED_TRACE(row.name);
        // The rook's cell is occupied, so the refusal depends on the kind of piece found there,
        // not on an empty cell.
        const Judgement j =
            judged(castlingBoard(row, "B"), Cell::square(row.kingFrom), Cell::square(row.kingTo));
        EXPECT_FALSE(j.accepted);
        EXPECT_EQ(effectsText(j.effects, std::nullopt), "");
    }
}

TEST(Castling, TheWalkTowardsARookOnTheSpareCellMeetsTheKingInTheHand) {
    // From f1 to h1 the rook stands two beyond the target: on the SpareCell. The walk up to it
    // passes index 64, the hand, which holds the king, so the way is not clear.
    const Position p = openBoard("Kf1 Rspare", Side::White);
    // f1 is 61 and h1 is 63, so two beyond the target is 65. Cells 62 and 63 are free and 64 is
    // not. Neither 64 nor 65 counts as out of range, so this is a plain refusal without a fault
    // text.
    const Judgement j = judged(p, cellOf("f1", p.orientation), cellOf("h1", p.orientation));
    EXPECT_FALSE(j.accepted);
    EXPECT_EQ(j.fault, "");
    EXPECT_EQ(effectsText(j.effects, std::nullopt), "");
}

// Drops on the SpareCell (code 0) from an otherwise empty board, by cell.
struct SpareCase {
    std::string name;
    const char* piece;
    int from;
    bool accepted;
    // Empty for accepted drops and for plain refusals alike; a text means that an index left the
    // range.
    std::string fault;
};

std::vector<SpareCase> spareCases() {
    std::vector<SpareCase> cases;
    // The verdicts fit a cell code of ten times the row plus the column, both counted from 1: cell
    // 0 is 11, cell 63 is 88. The spare cell's 0 then acts as row 0, column 0, one diagonal step
    // from cell 0.
    for (int from : {0, 9, 18, 27, 36, 45, 54, 63}) {
        cases.push_back(
            {"bishop on the a8-h1 diagonal, cell " + std::to_string(from), "B", from, true, ""});
    }
    // These cells have the codes 18, 27 and so on up to 81, multiples of 9 as those above are
    // multiples of 11. Row 0, column 0 does not lie on this diagonal, so acceptance fits the codes
    // rather than the geometry.
    for (int from : {7, 14, 21, 28, 35, 42, 49, 56}) {
        cases.push_back(
            {"bishop on the h8-a1 diagonal, cell " + std::to_string(from), "b", from, true, ""});
    }
    for (int from : {0, 56}) {
        cases.push_back({"queen in a corner, cell " + std::to_string(from), "Q", from, true, ""});
    }
    // Column 2 to column 0 is two columns, which for a king means castling, whatever the row. The
    // target has index 65, and the look for a rook two beyond it reaches 65 + 2 = 67.
    for (int from : {1, 9, 17, 25, 33, 41, 49, 57}) {
        cases.push_back({"king on the second column, cell " + std::to_string(from), "K", from,
                         false, "Cell index out of range: 67"});
    }
    // The single rows follow the same codes. Cell 1 is row 1, column 2, a knight's step from row
    // 0, column 0. Cell 8 is row 2, column 1, also a knight's step but too far for a king.
    cases.push_back({"bishop off both long diagonals", "B", 1, false, ""});
    cases.push_back({"knight on cell 1", "N", 1, true, ""});
    cases.push_back({"knight on cell 8", "n", 8, true, ""});
    cases.push_back({"knight on cell 2", "N", 2, false, ""});
    cases.push_back({"king on cell 0", "k", 0, true, ""});
    cases.push_back({"king on cell 8", "K", 8, false, ""});
    cases.push_back({"rook on cell 0", "R", 0, false, ""});
    cases.push_back({"rook on cell 7", "r", 7, false, ""});
    cases.push_back({"pawn on cell 8", "p", 8, false, ""});
    cases.push_back({"pawn on cell 49", "P", 49, false, ""});
    return cases;
}

TEST(SpareCellDrops, JudgedWithCodeZero) {
    for (const auto& row : spareCases()) {
        SCOPED_TRACE(row.name);
        const Piece piece = Piece::fromText(row.piece);
        Position p = openBoard("", piece.side());
        p.squares[static_cast<std::size_t>(row.from)] = piece;
        const Judgement j = judged(p, Cell::square(row.from), Cell::spare());
        EXPECT_EQ(j.accepted, row.accepted);
        EXPECT_EQ(j.fault, row.fault);
        EXPECT_EQ(effectsText(j.effects, std::nullopt), "");
    }
}

TEST(SpareCellDrops, ABishopWithAPieceOnItsDiagonalIsRefused) {
    // Both cells lie on the a8-h1 diagonal, 63 - 4 * 9 = 27, so the walk meets the pawn. The same
    // drop from a bare board is accepted in the rows above.
    const Position p = openBoard("B63 p27", Side::White);
    const Judgement j = judged(p, Cell::square(63), Cell::spare());
    EXPECT_FALSE(j.accepted);
    EXPECT_EQ(j.fault, "");
}

// Cell indices outside the board met inside a test, by cell. A live en-passant record is set in
// every row, so that a test that faults is seen to leave it as it was.
struct FaultCase {
    const char* name;
    const char* pieces;
    std::int16_t enPassant;
    const char* move;
    // Called directly for the row; the loop then repeats the drop with judgeDrop.
    MoveTest test;
    const char* fault;
};

// Cells 0 and 58 have the codes 11 and 83, which differ by 72, a multiple of 9. That fits a
// diagonal walked in index steps of 7: 0 - 7 = -7, and from the other corner 63 + 7 = 70. The king
// going from 2 to 0 looks two beyond its target, at -2. For the pawn on cell 0 the record -1
// counts as the cell beside it, and using that index faults.
const FaultCase FaultCases[] = {
    {"bishop two columns and seven rows, walking below the board", "B0", 33, "0-58",
     ValidBishopMove, "Cell index out of range: -7"},
    {"bishop the same way from the other corner, walking beyond the board", "B63", 33, "63-5",
     ValidBishopMove, "Cell index out of range: 70"},
    {"queen with a faulting diagonal walk", "Q0", 33, "0-58", ValidQueenMove,
     "Cell index out of range: -7"},
    {"king castling to the left past the first cell", "K2", 33, "2-0", ValidKingMove,
     "Cell index out of range: -2"},
    {"king castling onto the SpareCell", "K57 R63", 33, "57-spare", ValidKingMove,
     "Cell index out of range: 67"},
    {"en passant by a damaged record that names no cell", "p0", -1, "0-9", ValidPawnMove,
     "Cell index out of range: -1"},
};

TEST(IndexFaults, TheTestRefusesWithTheTextOfTheIndex) {
    for (const auto& row : FaultCases) {
        SCOPED_TRACE(row.name);
        Position p = openBoard(row.pieces, Side::White);
        p.enPassant = {row.enPassant, true};
        const std::string_view move = row.move;
        const std::size_t dash = move.find('-');
        const Cell from = cellOf(move.substr(0, dash), p.orientation);
        const Cell to = cellOf(move.substr(dash + 1), p.orientation);
        // The moving piece decides the side: openBoard() was given White, but the en-passant row
        // moves a black pawn.
        p.sideToMove = p[from].side();
        const Judgement j = judged(p, from, to, row.test);
        EXPECT_FALSE(j.accepted);
        EXPECT_EQ(j.fault, row.fault);
        EXPECT_EQ(effectsText(j.effects, std::nullopt), "");
        // The test the board picks for the piece meets the same fault.
        EXPECT_EQ(judged(p, from, to).fault, row.fault);
    }
}

TEST(IndexFaults, TheText) {
    // The formatter by itself, with one index above the range and one below it.
    EXPECT_EQ(cellIndexFaultText(67), "Cell index out of range: 67");
    EXPECT_EQ(cellIndexFaultText(-7), "Cell index out of range: -7");
}

// Quirks of the pawn test that stored games rely on, by cell; the pawn's side is to move.
struct PawnQuirk {
    const char* name;
    const char* pieces;
    std::int16_t enPassant;  // the recorded cell index, 0 for none
    // False does not rule out a capture: the row with 29 recorded and not live is still accepted.
    bool live;
    // The raw file value, so that a row can also give 2 or -1.
    std::int16_t orientation;
    const char* move;
    bool accepted;
    const char* effects;
};

// En passant asks whether the recorded index is one away from the pawn's own. 31 and 32 are,
// though they lie at opposite ends of neighbouring rows. 0 is not beside 28, so there it acts as
// no record, but it is beside 1. Two-square advances need the second or seventh screen row: 8 to
// 24 and 48 to 32 pass, 40 to 24 does not. Under orientation 2 a white pawn steps down from 28 to
// 36, yet captures upwards on 19.
const PawnQuirk PawnQuirks[] = {
    {"en passant joins the last cell of a row with the first of the next", "P31 p32", 32, true, 0,
     "31-22", true, "takes 32"},
    {"en passant takes whatever stands on the recorded cell", "P28 n27", 27, true, 0, "28-21", true,
     "takes 27"},
    {"en passant does not compare the target's column", "P28 p29", 29, true, 0, "28-19", true,
     "takes 29"},
    {"en passant by a record not yet armed", "P28 p29", 29, false, 0, "28-21", true, "takes 29"},
    {"no record, no en passant", "P28 p29", 0, false, 0, "28-21", false, ""},
    {"a record of 0 still joins cell 1", "p1 r0", 0, false, 0, "1-10", true, "takes 0"},
    {"orientation 2 lets a white pawn go down", "P28", 0, false, 2, "28-36", true, ""},
    {"orientation 2 lets a black pawn go up", "p28", 0, false, 2, "28-20", true, ""},
    {"orientation 2 keeps the capture rule", "P28 p19", 0, false, 2, "28-19", true, ""},
    {"orientation -1 lets a white pawn go down too", "P28", 0, false, -1, "28-36", true, ""},
    {"a two-square advance from the second screen row downwards", "P8", 0, false, 1, "8-24", true,
     "advance 24"},
    {"a two-square advance from the seventh screen row upwards", "P48", 0, false, 0, "48-32", true,
     "advance 32"},
    {"a two-square advance off those rows is refused", "P40", 0, false, 0, "40-24", false, ""},
    {"a two-square advance onto a piece is refused", "P52 n36", 0, false, 0, "52-36", false, ""},
    {"a two-square advance jumps a piece", "P52 n44", 0, false, 0, "52-36", true, "advance 36"},
};

TEST(PawnQuirks, BuiltAsStoredGamesExpect) {
    for (const auto& row : PawnQuirks) {
        SCOPED_TRACE(row.name);
        Position p =
            openBoard(row.pieces, Side::White, Orientation::fromFileValue(row.orientation));
        p.enPassant = {row.enPassant, row.live};
        const std::string_view move = row.move;
        // Taken from the pawn itself, since the rows hold pawns of both colours and openBoard()
        // was given White.
        p.sideToMove = p[cellOf(move.substr(0, move.find('-')), p.orientation)].side();
        const Judgement j = judged(p, move);
        EXPECT_EQ(j.accepted, row.accepted);
        // Printed by index, so no square name has to be found for orientations 2 and -1.
        EXPECT_EQ(effectsText(j.effects, std::nullopt), row.effects);
        EXPECT_EQ(j.fault, "");
    }
}

}  // namespace
}  // namespace varnel
