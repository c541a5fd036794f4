/*
 * Checks how an engine's scores and move lists are turned into text for the reader. Two tests run
 * tables of rows, each traced by its name so that a failure tells which row broke. The move tests
 * build their input with movesOf, which reads coordinate moves such as g1f3 against a running
 * position.
 */
#include "app/engineline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/chessnotation.h"
#include "core/fen.h"

namespace varnel::testing {
namespace {

using Kind = EngineScore::Kind;

TEST(EngineLine, evaluationIsToldFromWhitesSideWithTheWordsOfItsNumber) {
    struct Row {
        const char* name;
        // Counted from the side to move, while the text is told from White's side: -80 with Black
        // to move reads +0.8.
        EngineScore score;
        Side toMove;
        const char* text;
    };
    // The words follow the rounded number, not the raw score: 24 gives +0.2 and is still equal, 25
    // gives +0.3 and is not. A mate score carries its sign the same way; 0 means the side to move
    // is mated.
    const Row rows[] = {
        {"level", {Kind::Centipawns, 0}, Side::White, "0.0 about equal"},
        {"a little for White", {Kind::Centipawns, 24}, Side::White, "+0.2 about equal"},
        {"rounded up into the next words",
         {Kind::Centipawns, 25},
         Side::White,
         "+0.3 White is slightly better"},
        {"White better, White to move",
         {Kind::Centipawns, 80},
         Side::White,
         "+0.8 White is better"},
        {"White better, Black to move",
         {Kind::Centipawns, -80},
         Side::Black,
         "+0.8 White is better"},
        {"Black better, Black to move",
         {Kind::Centipawns, 83},
         Side::Black,
         "-0.8 Black is better"},
        {"Black winning", {Kind::Centipawns, -240}, Side::White, "-2.4 Black is winning"},
        {"White mates, White to move", {Kind::Mate, 2}, Side::White, "White mates in 2"},
        {"White mates, Black to move", {Kind::Mate, -3}, Side::Black, "White mates in 3"},
        {"Black mates, Black to move", {Kind::Mate, 1}, Side::Black, "Black mates in 1"},
        {"Black mates, White to move", {Kind::Mate, -2}, Side::White, "Black mates in 2"},
        {"mated already", {Kind::Mate, 0}, Side::Black, "Black is mated"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(evaluationText(row.score, row.toMove), row.text);
    }
}

// Plays each move on a copy of the start, since the next text is only readable in the position
// that results. A text that cannot be read fails the test and ends the list with the moves before
// it.
std::vector<ChessMove> movesOf(const ChessPosition& start, const std::vector<std::string>& texts) {
    std::vector<ChessMove> moves;
    ChessPosition now = start;
    for (const std::string& text : texts) {
        const MoveReading read = readMove(now, text);
        EXPECT_TRUE(read.move.has_value()) << text;
        if (!read.move) {
            break;
        }
        moves.push_back(*read.move);
        now.play(*read.move);
    }
    return moves;
}

TEST(EngineLine, aLineIsWrittenWithItsMoveNumbersForEitherSide) {
    struct Row {
        const char* name;
        const char* fen;
        std::vector<std::string> moves;
        const char* text;
    };
    // The first number is the last field of the FEN, and it goes up after Black's move: a line
    // Black begins at move 2 opens with "2..." and continues with "3.".
    const Row rows[] = {
        {"White to move",
         "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2",
         {"g1f3", "b8c6", "f1b5"},
         "2.Nf3 Nc6 3.Bb5"},
        {"Black to move",
         "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2",
         {"b8c6", "f1b5", "g8f6", "e1g1"},
         "2...Nc6 3.Bb5 Nf6 4.O-O"},
        {"Black promotes with mate", "8/8/8/8/8/1k6/7p/K7 b - - 0 60", {"h2h1q"}, "60...h1=Q#"},
        {"no moves", "8/8/8/8/8/1k6/7p/K7 b - - 0 60", {}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<ChessPosition> position = positionOfFen(row.fen);
        // Asserted, not expected: the position is dereferenced next.
        ASSERT_TRUE(position.has_value());
        EXPECT_EQ(numberedLine(*position, movesOf(*position, row.moves)), row.text);
    }
}

TEST(EngineLine, sanStopsAtAMoveThatIsNotLegalThere) {
    const ChessPosition start = ChessPosition::initial();
    std::vector<ChessMove> moves = movesOf(start, {"e2e4", "e7e5"});
    moves.push_back(moves[0]);  // e2e4 again: no pawn stands on e2
    // It is White's turn again, so only the missing pawn makes the third move illegal; the legal
    // moves before it are kept.
    EXPECT_EQ(sanMoves(start, moves), (std::vector<std::string>{"e4", "e5"}));
}

}  // namespace
}  // namespace varnel::testing
