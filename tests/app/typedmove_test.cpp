/*
 * Checks how text typed as squares or SAN becomes a press and a drop on the board. One table of
 * rows serves two tests: the first compares what readTypedMove returns, the second plays each
 * playable row and checks that the board records it exactly when no problem was told. Reading
 * itself must change nothing; the change comes from glbMouseDown followed by glbDragDrop. The last
 * test leaves the rules of chess, where SAN is turned down but squares still work.
 */
#include "app/typedmove.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/moveinput.h"
#include "recordfixture.h"
#include "sangame.h"

namespace varnel::testing {
namespace {

// What a typed move reads as: the squares of its press and drop (in the game's orientation),
// the chooser's answer, whether it is played and why it will not be recorded.
struct ReadRow {
    const char* name;
    bool flipped;
    std::vector<std::string> before;  // SAN played first
    const char* text;
    const char* from;  // nullptr: no cells
    const char* to;
    std::optional<PieceKind> promotion;
    // Not the opposite of having a problem. The move e2e5 is handed to the board although the
    // rules will refuse it, so play is true beside a problem; e4e5 from an empty square is stopped
    // before any press, so play is false.
    bool play;
    const char* problem;
};

// White's pawn on b7, which promotes as it takes the rook on a8.
const std::vector<std::string> WhitePawnOnB7 = {"a4", "h6", "a5", "h5", "a6", "h4", "axb7", "h3"};

// Stays below WhitePawnOnB7, because several rows copy that vector while the table is built and
// objects of one source file are initialised from top to bottom. Its eight half moves leave White
// to move with the pawn ready to take on a8.
const ReadRow ReadRows[] = {
    {"squares", false, {}, "e2e4", "e2", "e4", std::nullopt, true, ""},
    {"squares with a dash", false, {}, "e2-e4", "e2", "e4", std::nullopt, true, ""},
    {"squares with a blank", false, {}, " e2 e4 ", "e2", "e4", std::nullopt, true, ""},
    {"capital letters", false, {}, "G1F3", "g1", "f3", std::nullopt, true, ""},
    {"a capture with x", false, {"e4", "d5"}, "e4xd5", "e4", "d5", std::nullopt, true, ""},
    {"squares on a flipped board", true, {}, "e2e4", "e2", "e4", std::nullopt, true, ""},
    {"SAN", false, {}, "Nf3", "g1", "f3", std::nullopt, true, ""},
    {"SAN on a flipped board", true, {"e4"}, "Nc6", "b8", "c6", std::nullopt, true, ""},
    {"SAN castling",
     false,
     {"e4", "e5", "Nf3", "Nc6", "Bc4", "Nf6"},
     "O-O",
     "e1",
     "g1",
     std::nullopt,
     true,
     ""},
    {"SAN castling with zeros",
     false,
     {"e4", "e5", "Nf3", "Nc6", "Bc4", "Nf6"},
     "0-0",
     "e1",
     "g1",
     std::nullopt,
     true,
     ""},
    {"SAN with a check sign", false, {"e4", "f6"}, "Qh5+", "d1", "h5", std::nullopt, true, ""},
    {"a promotion by squares", false, WhitePawnOnB7, "b7a8q", "b7", "a8", PieceKind::Queen, true,
     ""},
    {"a promotion to a knight", false, WhitePawnOnB7, "b7-a8=N", "b7", "a8", PieceKind::Knight,
     true, ""},
    {"a promotion in SAN", false, WhitePawnOnB7, "bxa8=R", "b7", "a8", PieceKind::Rook, true, ""},
    {"a promotion without a piece leaves the chooser to ask", false, WhitePawnOnB7, "b7a8", "b7",
     "a8", std::nullopt, true, ""},
    {"a move the rules refuse is played and goes back",
     false,
     {},
     "e2e5",
     "e2",
     "e5",
     std::nullopt,
     true,
     "The move rules do not allow e2-e5."},
    {"a move onto its own square",
     false,
     {},
     "e2e2",
     "e2",
     "e2",
     std::nullopt,
     true,
     "e2-e2 moves nothing."},
    {"an empty square",
     false,
     {},
     "e4e5",
     "e4",
     "e5",
     std::nullopt,
     false,
     "There is no piece on e4."},
    {"the other side's piece",
     false,
     {},
     "e7e5",
     "e7",
     "e5",
     std::nullopt,
     false,
     "The piece on e7 is Black's, and it is White's move."},
    {"a piece letter on a move that is no promotion",
     false,
     {},
     "e2e4q",
     "e2",
     "e4",
     PieceKind::Queen,
     false,
     "e2-e4 is no promotion: type it without a piece letter."},
    {"nothing typed",
     false,
     {},
     "  ",
     nullptr,
     nullptr,
     std::nullopt,
     false,
     "Type a move first: type it as e2e4, e2-e4 or e7e8q, or in SAN such as Nf3 or O-O."},
    {"no move at all",
     false,
     {},
     "hello",
     nullptr,
     nullptr,
     std::nullopt,
     false,
     "\"hello\" is not a move: type it as e2e4, e2-e4 or e7e8q, or in SAN such as Nf3 or O-O."},
    {"a square off the board",
     false,
     {},
     "e2e9",
     nullptr,
     nullptr,
     std::nullopt,
     false,
     "\"e2e9\" is not a move: type it as e2e4, e2-e4 or e7e8q, or in SAN such as Nf3 or O-O."},
    {"SAN that is not legal here",
     false,
     {},
     "Nf4",
     nullptr,
     nullptr,
     std::nullopt,
     false,
     "\"Nf4\" is not a legal move here."},
    {"SAN that names two moves",
     false,
     {"e4", "e5", "Nf3", "Nc6", "d3", "Nf6"},
     "Nd2",
     nullptr,
     nullptr,
     std::nullopt,
     false,
     "\"Nd2\" could be more than one move."},
    {"SAN promotion without its piece", false, WhitePawnOnB7, "bxa8", nullptr, nullptr,
     std::nullopt, false, "\"bxa8\" names no piece for the promotion."},
};

TEST(TypedMove, ReadsSquaresAndSan) {
    for (const ReadRow& row : ReadRows) {
        SCOPED_TRACE(row.name);
        TestGame t;
        if (row.flipped) {
            // Turned before the moves are played, so that the whole game and the reading share one
            // orientation.
            t.turn();
        }
        playSan(t, row.before);
        // Kept to show that reading leaves the pieces where they are.
        const std::string before = t.letters();

        const TypedMove move = readTypedMove(t.game, row.text);

        const Orientation o = t.position().orientation;
        // A row without squares expects -1, the index for text that names no cells. Squares that
        // could be read are returned even when the move is not to be played, as with e7e5 on
        // White's turn.
        EXPECT_EQ(move.from, row.from != nullptr ? cellNamed(row.from, o).index() : -1);
        EXPECT_EQ(move.to, row.to != nullptr ? cellNamed(row.to, o).index() : -1);
        EXPECT_EQ(move.promotion, row.promotion);
        EXPECT_EQ(move.play, row.play);
        EXPECT_EQ(move.problem, row.problem);
        // Reading judges; it never moves anything.
        EXPECT_EQ(t.letters(), before);
        // Equal letters alone would not show a piece that was picked up and is still held.
        EXPECT_FALSE(t.game.board.hold());
    }
}

TEST(TypedMove, AMoveWithoutProblemIsOneTheBoardRecords) {
    // Every row read as playable and without a problem, played as the press and the drop, is
    // recorded; every row with a problem is not.
    for (const ReadRow& row : ReadRows) {
        SCOPED_TRACE(row.name);
        TestGame t;
        if (row.flipped) {
            t.turn();
        }
        playSan(t, row.before);
        const TypedMove move = readTypedMove(t.game, row.text);
        // Without play there may be no cells to press, as both indexes are -1 for text such as
        // "hello".
        if (!move.play) {
            continue;
        }
        // A number that tells whether the turn has passed: it is even with White to move and odd
        // with Black to move, so a recorded half move changes it. It is compared for being
        // different and does not count the moves.
        const int before =
            t.game.history.lastIndex() * 2 + (t.position().sideToMove == Side::Black ? 1 : 0);
        glbMouseDown(t.game.board, move.from);
        // The row b7a8 passes no promotion piece here and is still expected to be recorded, since
        // its problem is empty.
        glbDragDrop(t.game.board, move.to, move.promotion);
        const int after =
            t.game.history.lastIndex() * 2 + (t.position().sideToMove == Side::Black ? 1 : 0);
        // Checks both directions: a move without a problem must be recorded, and one with a
        // problem, such as e2e5 or e2e2, must leave the turn as it was.
        EXPECT_EQ(after != before, move.problem.empty());
    }
}

TEST(TypedMove, SanIsReadOnlyWhileTheGameIsChess) {
    TestGame t;
    // The king walks into check: the move rules take it, chess does not.
    t.playAll({{"f2", "f3"}, {"e7", "e5"}, {"e1", "f2"}, {"d8", "h4"}, {"f2", "g3"}});
    // Black's queen on h4 stands next to the white king on g3, so this would take the king, a move
    // that chess and its notation do not have.
    const TypedMove san = readTypedMove(t.game, "Qxg3");
    EXPECT_FALSE(san.play);
    EXPECT_EQ(san.problem,
              "\"Qxg3\" cannot be read here: the game has left chess, so type the squares, as "
              "e2e4.");
    // The same capture typed as squares is judged by the move rules alone, which allow it, so
    // there is no problem to tell.
    const TypedMove squares = readTypedMove(t.game, "h4g3");
    EXPECT_TRUE(squares.play);
    EXPECT_EQ(squares.problem, "");
}

}  // namespace
}  // namespace varnel::testing
