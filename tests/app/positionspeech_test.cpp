/*
 * Checks the sentences that tell the board in words: a single square, all the pieces, the last
 * move, and the announcement made of the move and the status line. Positions are reached by
 * playing SAN moves, by presses and drops on the board, or by setting a position directly. Squares
 * are given by name and turned into cells through the game's orientation, and several tests repeat
 * on a flipped board, where the words must stay the same.
 */
#include "app/positionspeech.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/gamestatus.h"
#include "core/moveinput.h"
#include "core/orientation.h"
#include "record/replay.h"
#include "recordfixture.h"
#include "sangame.h"

namespace varnel::testing {
namespace {

// The cell of a square depends on how the board lies, so this must be called after the board is
// turned. The result is dereferenced unchecked: the name has to be a real square.
Cell at(const TestGame& game, const char* square) {
    return *cellOfSquareName(square, game.position().orientation);
}

struct SquareRow {
    const char* name;
    std::vector<std::string> moves;
    const char* square;
    // The first mark stands for the last move, the second for a square the held piece may reach.
    // The speech takes them as given: the f3 row gets its ending with no piece held at all.
    SquareMarks marks;
    const char* speech;
};

TEST(PositionSpeech, aSquareSaysItsNameAndWhatStandsOnIt) {
    const SquareRow rows[] = {
        {"a piece at the start", {}, "g1", {}, "g1, white knight"},
        {"an empty square", {}, "d5", {}, "d5, empty"},
        {"a black piece", {}, "d8", {}, "d8, black queen"},
        {"the last move's target", {"e4"}, "e4", {true, false}, "e4, white pawn, last move"},
        {"the last move's origin", {"e4"}, "e2", {true, false}, "e2, empty, last move"},
        {"a square the held piece may reach",
         {},
         "f3",
         {false, true},
         "f3, empty, the piece in the hand can go here"},
    };
    for (const SquareRow& row : rows) {
        for (const bool flipped : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (flipped ? ", flipped" : ""));
            TestGame game;
            if (flipped) {
                game.turn();
            }
            playSan(game, row.moves);
            EXPECT_EQ(squareSpeech(game.game.board, at(game, row.square), row.marks), row.speech);
        }
    }
}

TEST(PositionSpeech, theSquareOfAHeldPieceNamesThePieceInTheHand) {
    TestGame game;
    glbMouseDown(game.game.board, at(game, "g1").index());
    // The remaining checks mean nothing unless the press has lifted the knight, so the test stops
    // here if it has not.
    ASSERT_TRUE(game.game.board.hold());
    EXPECT_EQ(squareSpeech(game.game.board, at(game, "g1"), {}), "g1, white knight, in the hand");
    EXPECT_EQ(squareSpeech(game.game.board, Cell::spare(), {}), "spare cell, empty");
    // The timeout ends the hold, and the knight is told on g1 again as if it had never been
    // touched.
    DragTimeout(game.game.board);
    EXPECT_EQ(squareSpeech(game.game.board, at(game, "g1"), {}), "g1, white knight");
}

TEST(PositionSpeech, thePiecesAreListedBySideKindAndFile) {
    TestGame game;
    // White comes first, each side runs from king to pawns, and within a kind the squares go by
    // file from a to h.
    EXPECT_EQ(piecesSpeech(game.game.board),
              "White: King e1, Queen d1, Rooks a1 h1, Bishops c1 f1, Knights b1 g1, Pawns a2 b2 "
              "c2 d2 e2 f2 g2 h2. Black: King e8, Queen d8, Rooks a8 h8, Bishops c8 f8, Knights "
              "b8 g8, Pawns a7 b7 c7 d7 e7 f7 g7 h7.");

    // After a scholar's mate: one piece of a kind is said in the singular, in the board's
    // orientation whichever way it lies.
    for (const bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "flipped" : "normal");
        TestGame mated;
        if (flipped) {
            mated.turn();
        }
        playSan(mated, {"e4", "e5", "Bc4", "Nc6", "Qh5", "Nf6", "Qxf7#"});
        // White's bishops share the c file and are told by rank, c1 before c4. The pawn on e4
        // keeps its place between d2 and f2, and Black's f7 is gone because the queen took that
        // pawn.
        EXPECT_EQ(piecesSpeech(mated.game.board),
                  "White: King e1, Queen f7, Rooks a1 h1, Bishops c1 c4, Knights b1 g1, Pawns a2 "
                  "b2 c2 d2 e4 f2 g2 h2. Black: King e8, Queen d8, Rooks a8 h8, Bishops c8 f8, "
                  "Knights c6 f6, Pawns a7 b7 c7 d7 e5 g7 h7.");
    }
}

TEST(PositionSpeech, theSpareCellAndTheHandAreToldAfterThePieces) {
    TestGame game;
    // Black's b8 knight goes to the spare cell, which leaves one knight on the board and so the
    // singular "Knight g8".
    game.playAll({{"e2", "e4"}, {"b8", "spare"}});
    glbMouseDown(game.game.board, at(game, "d2").index());
    const std::string text = piecesSpeech(game.game.board);
    // The held pawn's square stands empty until the drop.
    EXPECT_NE(text.find("Pawns a2 b2 c2 e4 f2 g2 h2. Black:"), std::string::npos) << text;
    EXPECT_NE(text.find("Knight g8, Pawns"), std::string::npos) << text;
    // The hand tells the square the pawn came from, since d2 is missing from the list of pawns.
    EXPECT_NE(text.find(" On the spare cell: a black knight. In the hand: a white pawn from d2."),
              std::string::npos)
        << text;
}

TEST(PositionSpeech, aSideWithoutPiecesSaysSo) {
    TestGame game;
    Position empty = game.position();
    // Clears the squares but keeps the rest of the position, orientation included. On a board
    // lying the normal way index 0 is a8, where the king is then told.
    empty.squares = {};
    empty.squares[0] = Piece(Side::Black, PieceKind::King);
    game.game.board.setPosition(empty);
    EXPECT_EQ(piecesSpeech(game.game.board), "White: no pieces. Black: King a8.");
}

struct MoveRow {
    const char* name;
    std::vector<std::string> moves;
    const char* speech;
};

TEST(PositionSpeech, theLastMoveIsToldWithWhatItTookAndPromoted) {
    // Moves are told by their squares, not in SAN, and castling by the king's squares alone. In
    // the promotion row the pawn takes on d5, c6, b7 and a8 in turn, yet just the last capture,
    // the rook, is told.
    const MoveRow rows[] = {
        {"no move", {}, "No move has been played yet."},
        {"White's first", {"e4"}, "White played e2-e4."},
        {"Black's reply", {"e4", "e5"}, "Black played e7-e5."},
        {"a capture", {"e4", "d5", "exd5"}, "White played e4-d5, taking a black pawn."},
        {"a promotion with a capture",
         {"e4", "d5", "exd5", "c6", "dxc6", "Nf6", "cxb7", "Nc6", "bxa8=N"},
         "White played b7-a8, taking a black rook, promoting to a knight."},
        {"castling", {"e4", "e5", "Nf3", "Nc6", "Bc4", "Nf6", "O-O"}, "White played e1-g1."},
    };
    for (const MoveRow& row : rows) {
        SCOPED_TRACE(row.name);
        TestGame game;
        playSan(game, row.moves);
        EXPECT_EQ(lastMoveSpeech(game.game.history), row.speech);
    }
}

TEST(PositionSpeech, aTakeBackLeavesTheMoveBeforeAsTheLast) {
    TestGame game;
    playSan(game, {"e4", "e5", "Nf3"});
    // Each call takes back one half move: first Nf3, which leaves e7-e5 as the last, then e5,
    // which leaves e2-e4.
    TakeBack(game.game);
    EXPECT_EQ(lastMoveSpeech(game.game.history), "Black played e7-e5.");
    TakeBack(game.game);
    EXPECT_EQ(lastMoveSpeech(game.game.history), "White played e2-e4.");
}

TEST(PositionSpeech, theAnnouncementJoinsTheMoveAndTheStatusLine) {
    TestGame game;
    playSan(game, {"e4", "e5"});
    // The announcement is the sentence of the last move, a blank and the status line it is given.
    EXPECT_EQ(moveAnnouncement(game.game.history, gameStatusText(game.game)),
              "Black played e7-e5. White to move.");
    TestGame mated;
    playSan(mated, ScholarsMate);
    EXPECT_EQ(moveAnnouncement(mated.game.history, gameStatusText(mated.game)),
              "White played h5-f7, taking a black pawn. Checkmate: White wins.");
    const std::string turn = turnAndClocksSpeech("White to move.");
    // rfind with position 0 finds the text only at the very start. The wording about the clocks is
    // left open except for the word "clock".
    EXPECT_EQ(turn.rfind("White to move. ", 0), 0U) << turn;
    EXPECT_NE(turn.find("clock"), std::string::npos) << turn;
}

}  // namespace
}  // namespace varnel::testing
