/*
 * Checks the writing and reading of single chess moves as text. One table pairs a position and a
 * move with its SAN, and two tests use it in opposite directions: the first writes the SAN of a
 * legal move, the second reads that SAN back. A further table holds looser spellings a reader
 * accepts and texts it refuses, with the exact reason. Square names and their numbers are checked
 * last.
 */
#include "core/chessnotation.h"

#include <gtest/gtest.h>

#include <string>

#include "core/fen.h"

namespace varnel {
namespace {

ChessPosition fromFen(const char* fen) {
    // A bad FEN is reported as a failure, yet the initial position is returned so that the caller
    // still has a position to work with.
    const std::optional<ChessPosition> p = positionOfFen(fen);
    EXPECT_TRUE(p.has_value()) << "not a position: " << fen;
    return p.value_or(ChessPosition::initial());
}

constexpr const char* Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* Castlings = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";

// A move given by its squares and the SAN every chess program writes for it.
struct SanRow {
    const char* name;
    const char* fen;
    const char* move;  // long algebraic
    const char* san;
};

// A piece is told apart by file first, then by rank, and by both only when neither is enough. With
// queens on a1, a3 and c1 all reaching b2, the file a fits two of them and the rank 1 fits two,
// hence Qa1b2. Only a rival that may legally go there counts: the knight on c3 is pinned by the
// bishop on a5, so plain Ne2 will do.
const SanRow SanRows[] = {
    {"a pawn's advance", Start, "e2e4", "e4"},
    {"a knight", Start, "g1f3", "Nf3"},
    {"a pawn's capture names its file", "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", "exd5"},
    {"a piece's capture", "4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", "Qxd5"},
    {"told apart by the file", "4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "b1d2", "Nbd2"},
    {"the other knight, by its file", "4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "f1d2", "Nfd2"},
    {"told apart by the rank", "4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1a3", "R1a3"},
    {"the upper rook, by its rank", "4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a5a3", "R5a3"},
    {"told apart by file and rank", "4k3/8/8/8/8/Q7/8/Q1Q1K3 w - - 0 1", "a1b2", "Qa1b2"},
    {"a pinned rival needs no telling apart", "4k3/8/8/b7/8/2N5/8/4K1N1 w - - 0 1", "g1e2", "Ne2"},
    {"en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "exd6"},
    {"Black's en passant", "4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", "e4d3", "exd3"},
    {"a promotion", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", "a8=Q+"},
    {"a promotion to a knight", "8/P7/8/8/8/8/8/k3K3 w - - 0 1", "a7a8n", "a8=N"},
    {"a promotion with a capture and check", "3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8q",
     "exd8=Q+"},
    {"a promotion with a capture to a rook", "3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8r",
     "exd8=R+"},
    {"Black promotes", "4k3/8/8/8/8/8/6p1/4K2R b - - 0 1", "g2h1q", "gxh1=Q+"},
    {"castling short", Castlings, "e1g1", "O-O"},
    {"castling long", Castlings, "e1c1", "O-O-O"},
    {"Black castles short", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", "O-O"},
    {"Black castles long", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "O-O-O"},
    {"castling with check", "5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", "O-O+"},
    {"a check", "4k3/8/8/8/8/8/8/4KB2 w - - 0 1", "f1b5", "Bb5+"},
    {"mate", "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "h5f7",
     "Qxf7#"},
    {"mate on the back rank", "6k1/5ppp/8/8/8/8/8/4R1K1 w - - 0 1", "e1e8", "Re8#"},
    {"a king's capture", "4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", "e1d2", "Kxd2"},
};

TEST(San, ofMoves) {
    for (const SanRow& row : SanRows) {
        SCOPED_TRACE(row.name);
        const ChessPosition p = fromFen(row.fen);
        bool found = false;
        // The move is looked up among the legal moves and not through readMove, so a fault in the
        // reader cannot hide one in the writer.
        for (const ChessMove& move : p.legalMoves()) {
            if (longAlgebraicOf(move) == row.move) {
                found = true;
                EXPECT_EQ(sanOf(p, move), row.san);
            }
        }
        // Without this check a row whose move is not legal would compare nothing and pass.
        EXPECT_TRUE(found) << row.move << " is not legal";
    }
}

TEST(San, readBackIntoTheSameMove) {
    for (const SanRow& row : SanRows) {
        SCOPED_TRACE(row.name);
        const ChessPosition p = fromFen(row.fen);
        const MoveReading bySan = readMove(p, row.san);
        // ASSERT leaves the test at the first row that cannot be read, which keeps the dereference
        // below from touching an empty optional.
        ASSERT_TRUE(bySan.move.has_value()) << bySan.problem;
        EXPECT_EQ(longAlgebraicOf(*bySan.move), row.move);
        const MoveReading byLong = readMove(p, row.move);
        ASSERT_TRUE(byLong.move.has_value()) << byLong.problem;
        // The short and the long form must lead to the very same move, whichever way it was
        // spelled.
        EXPECT_EQ(*byLong.move, *bySan.move);
    }
}

// What other programs write, and what a reader must forgive or refuse.
struct ReadRow {
    const char* name;
    const char* fen;
    const char* text;
    const char* move;     // long algebraic, or "" when refused
    const char* problem;  // when refused
};

TEST(San, readsTheFormsProgramsWrite) {
    // The refusals give four reasons. "is not a move" is for text that has no meaning as a move,
    // "is not a legal move here" for a well-formed move the position does not allow, and the other
    // two for text that leaves the choice open: Nd2 fits the knights on b1 and f1 alike, and a8
    // does not say what the pawn becomes.
    const ReadRow rows[] = {
        {"long algebraic with a hyphen", Start, "e2-e4", "e2e4", ""},
        {"long algebraic with the piece", Start, "Ng1f3", "g1f3", ""},
        {"long algebraic with piece and hyphen", Start, "Ng1-f3", "g1f3", ""},
        {"castling with zeros", Castlings, "0-0", "e1g1", ""},
        {"long castling with zeros", Castlings, "0-0-0", "e1c1", ""},
        {"castling as the king's move", Castlings, "e1g1", "e1g1", ""},
        {"a promotion without its equals sign", "3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "exd8Q",
         "e7d8q", ""},
        {"a promotion in lower case", "3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8n", "e7d8n", ""},
        {"judgement marks and a mate sign",
         "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "Qxf7#!!", "h5f7",
         ""},
        {"the en-passant mark", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "exd6e.p.", "e5d6", ""},
        {"a capture sign where nothing is taken", Start, "Nxf3", "g1f3", ""},
        {"a needless file", Start, "Ngf3", "g1f3", ""},
        {"two knights could go", "4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "Nd2", "",
         "could be more than one move"},
        {"a promotion that names no piece", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a8", "",
         "names no piece for the promotion"},
        {"an illegal move", Start, "Ke2", "", "is not a legal move here"},
        {"castling that is not allowed", Start, "O-O", "", "is not a legal move here"},
        {"a pawn of the wrong colour's way", Start, "e5", "", "is not a legal move here"},
        {"not a move at all", Start, "Zz9", "", "is not a move"},
        {"a null move", Start, "--", "", "is not a move"},
        {"a piece letter in lower case is a pawn's file", Start, "nf3", "", "is not a move"},
        {"empty", Start, "", "", "is not a move"},
    };
    for (const ReadRow& row : rows) {
        SCOPED_TRACE(row.name);
        const MoveReading reading = readMove(fromFen(row.fen), row.text);
        // An empty move marks a row that must be refused; an accepted row must also leave the
        // problem text empty.
        if (*row.move != '\0') {
            ASSERT_TRUE(reading.move.has_value()) << reading.problem;
            EXPECT_EQ(longAlgebraicOf(*reading.move), row.move);
            EXPECT_EQ(reading.problem, "");
        } else {
            EXPECT_FALSE(reading.move.has_value());
            EXPECT_EQ(reading.problem, row.problem);
        }
    }
}

TEST(San, squareNames) {
    // Squares count from a1 along the ranks, so the number is rank * 8 + file with both from 0: e4
    // is 3 * 8 + 4 = 28, and h8 is 7 * 8 + 7 = 63.
    EXPECT_EQ(chessSquareName(0), "a1");
    EXPECT_EQ(chessSquareName(28), "e4");
    EXPECT_EQ(chessSquareName(63), "h8");
    EXPECT_EQ(chessSquareOfName("e4"), 28);
    // The reader of names takes exactly a letter a to h and a digit 1 to 8: i1 and a9 lie off the
    // board, E4 is in upper case and e44 is too long.
    EXPECT_EQ(chessSquareOfName("i1"), std::nullopt);
    EXPECT_EQ(chessSquareOfName("a9"), std::nullopt);
    EXPECT_EQ(chessSquareOfName("E4"), std::nullopt);
    EXPECT_EQ(chessSquareOfName("e44"), std::nullopt);
}

}  // namespace
}  // namespace varnel
