/*
 * Checks the rules of chess as the position class plays them, from several independent sides. Node
 * counts compare the whole move generator with known totals, and an exhaustive test compares the
 * judgement of single moves with the generated lists. Tables of FEN texts then cover what a move
 * does to a position, which texts are refused, when a game has ended and which moves are
 * forbidden. Most tables are built on positions read from FEN, so a fault in the FEN reader can
 * show up in tests of other things. The last test ties the board's cells to chess squares.
 */
#include "core/chessposition.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/chessnotation.h"
#include "core/fen.h"
#include "core/perft.h"

namespace varnel {
namespace {

ChessPosition fromFen(const std::string& fen) {
    const std::optional<ChessPosition> p = positionOfFen(fen);
    EXPECT_TRUE(p.has_value()) << "not a position: " << fen;
    // Falling back to the initial position keeps the test running after the failure is recorded,
    // so later mismatches in the same row may only follow from the unreadable FEN.
    return p.value_or(ChessPosition::initial());
}

// The position after moves in long algebraic notation, each of which must be legal.
ChessPosition after(const std::vector<std::string>& moves,
                    ChessPosition p = ChessPosition::initial()) {
    for (const std::string& text : moves) {
        // readMove takes short forms as well as long ones, and the FEN table below relies on that
        // with moves such as "Nf3" and "O-O". Each text is read in the position reached so far, so
        // the order of the moves matters.
        const MoveReading reading = readMove(p, text);
        EXPECT_TRUE(reading.move.has_value()) << text << ": " << reading.problem;
        // EXPECT does not stop the function, so the loop must end here before the empty optional
        // is dereferenced. The caller then gets the position before the unreadable move.
        if (!reading.move) {
            break;
        }
        p.play(*reading.move);
    }
    return p;
}

// The published node counts of the standard test positions.
struct PerftRow {
    const char* name;
    const char* fen;
    int depth;
    std::uint64_t nodes;
};

// Each row becomes a test of its own, so one wrong count does not keep the other positions from
// being counted.
class PerftTable : public ::testing::TestWithParam<PerftRow> {};

TEST_P(PerftTable, countsThePublishedNodes) {
    const PerftRow& row = GetParam();
    SCOPED_TRACE(row.name);
    // perft counts the sequences of legal moves of the given length. From the start, depth 1 gives
    // 16 pawn moves and 4 knight moves, 20 in all. A wrong total shows that some rule is broken
    // but not which; the row's name hints at the rules its position exercises.
    EXPECT_EQ(perft(fromFen(row.fen), row.depth), row.nodes);
}

constexpr const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* Kiwipete =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
constexpr const char* EndgameRooks = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1";
constexpr const char* Promotions =
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1";
// The position above with the ranks in reverse order and the colours swapped, Black to move. Both
// must give the same count, 422333 at depth 4, so a rule that works for one colour only shows up
// as a difference.
constexpr const char* PromotionsMirrored =
    "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1";
constexpr const char* Talkchess = "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8";
constexpr const char* Middlegame =
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";

INSTANTIATE_TEST_SUITE_P(
    StandardPositions, PerftTable,
    ::testing::Values(PerftRow{"start, depth 1", StartFen, 1, 20},
                      PerftRow{"start, depth 3", StartFen, 3, 8902},
                      PerftRow{"start, depth 4", StartFen, 4, 197281},
                      PerftRow{"start, depth 5", StartFen, 5, 4865609},
                      PerftRow{"kiwipete: castlings, en passant, pins", Kiwipete, 3, 97862},
                      PerftRow{"kiwipete, depth 4", Kiwipete, 4, 4085603},
                      PerftRow{"rook endgame with en passant checks", EndgameRooks, 5, 674624},
                      PerftRow{"promotions and checks", Promotions, 4, 422333},
                      PerftRow{"promotions and checks, mirrored", PromotionsMirrored, 4, 422333},
                      PerftRow{"discovered checks after promotion", Talkchess, 4, 2103487},
                      PerftRow{"a quiet middle game", Middlegame, 4, 3894594}),
    [](const ::testing::TestParamInfo<PerftRow>& row) {
        // GoogleTest accepts only letters, digits and underscores here and needs each name to be
        // unique. "start, depth 1" becomes "start__depth_1", so two rows must differ in more than
        // punctuation.
        std::string name;
        for (const char* c = row.param.name; *c != '\0'; ++c) {
            const bool plain =
                (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
            name += plain ? *c : '_';
        }
        return name;
    });

// The direct judgement of one move against the list of the pieces' moves it stands for, and
// the legal move played in one step against isLegal and play: every move of every square to
// every square with every promotion, in the standard positions, the positions one move after
// them, and positions no game reaches (pawns on the first and last ranks, no kings).
TEST(ChessPosition, judgesAMoveAsTheListsOfMovesDo) {
    std::vector<std::pair<std::string, ChessPosition>> positions;
    for (const char* fen :
         {StartFen, Kiwipete, EndgameRooks, Promotions, PromotionsMirrored, Talkchess, Middlegame,
          "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "8/8/8/KPp4r/8/8/8/7k w - c6 0 1",
          "4k3/4r3/8/8/8/8/8/4K2R w K - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1"}) {
        const ChessPosition p = fromFen(fen);
        positions.emplace_back(fen, p);
        for (const ChessMove& m : p.legalMoves()) {
            ChessPosition next = p;
            // The move is played on a copy, since p is still being used to list its moves.
            next.play(m);
            positions.emplace_back(std::string(fen) + " after " + longAlgebraicOf(m), next);
        }
    }
    for (const Side side : {Side::White, Side::Black}) {
        // This board has no kings, so the judgement must also hold where there is no king to keep
        // safe. It is built piece by piece because the FEN reader refuses such a position.
        ChessPosition odd;
        for (int file = 0; file < 8; ++file) {
            // Pawns stand on the first rank on files a, c, e, g and on the last rank on b, d, f,
            // h; those on files a to d are White's, the rest Black's. Each colour so has pawns on
            // both edge ranks, where a step forward may lead off the board.
            odd.setPiece(chessSquare(file, file % 2 == 0 ? 0 : 7),
                         Piece(file < 4 ? Side::White : Side::Black, PieceKind::Pawn));
        }
        odd.setPiece(chessSquare(3, 3), Piece(Side::White, PieceKind::Queen));
        odd.setPiece(chessSquare(4, 4), Piece(Side::Black, PieceKind::Queen));
        // These two pawns are one step from their last rank, each right behind a pawn of its own
        // colour, on b8 and g1.
        odd.setPiece(chessSquare(1, 6), Piece(Side::White, PieceKind::Pawn));
        odd.setPiece(chessSquare(6, 1), Piece(Side::Black, PieceKind::Pawn));
        odd.setSideToMove(side);
        positions.emplace_back(side == Side::White ? "pawns on the edge ranks, White"
                                                   : "pawns on the edge ranks, Black",
                               odd);
    }
    // King and Pawn are in the list although no pawn may become one, and each kind is also tried
    // on moves that are no promotion. With 7 entries a position is asked about 64 * 64 * 7 = 28672
    // moves.
    const std::optional<PieceKind> promotions[] = {
        std::nullopt,      PieceKind::King,   PieceKind::Queen, PieceKind::Rook,
        PieceKind::Bishop, PieceKind::Knight, PieceKind::Pawn};
    for (const auto& [name, p] : positions) {
        SCOPED_TRACE(name);
        // The list is what isPseudoLegal is measured against. It is made once for each position,
        // outside the loops over the squares.
        const ChessMoveList listed = p.pseudoLegalMoves();
        int mismatches = 0;
        for (int from = 0; from < ChessSquareCount; ++from) {
            for (int to = 0; to < ChessSquareCount; ++to) {
                for (const std::optional<PieceKind>& promotion : promotions) {
                    const ChessMove m{static_cast<std::uint8_t>(from),
                                      static_cast<std::uint8_t>(to), promotion};
                    bool inList = false;
                    for (const ChessMove& l : listed) {
                        inList = inList || l == m;
                    }
                    // The counter grows only when the two disagree, and only the first 5
                    // disagreements of a position are printed, so that a broken rule does not
                    // flood the log. The check after the loops still reports the full number.
                    if (p.isPseudoLegal(m) != inList && ++mismatches <= 5) {
                        ADD_FAILURE() << "judged otherwise than listed: " << longAlgebraicOf(m)
                                      << (inList ? " is listed" : " is not listed");
                    }
                    const std::optional<ChessPosition> played = p.afterLegal(m);
                    // The king's safety is asked only about moves on the list. afterLegal must
                    // give a position exactly when both conditions hold, so it has to refuse
                    // unlisted moves by itself.
                    const bool legal = inList && p.keepsKingSafe(m);
                    EXPECT_EQ(played.has_value(), legal) << longAlgebraicOf(m);
                    // EXPECT_EQ goes on after a failure, so both conditions are tested again
                    // before the result is dereferenced and compared with the move played by
                    // play().
                    if (played && legal) {
                        ChessPosition expected = p;
                        expected.play(m);
                        EXPECT_EQ(*played, expected) << longAlgebraicOf(m);
                    }
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
    // The 11 FEN positions and the 2 odd boards make only 13, so this fails if the legal moves
    // that should supply the rest are largely absent.
    EXPECT_GT(positions.size(), 200u);
}

struct FenRow {
    const char* name;
    std::vector<std::string> moves;
    const char* fen;
};

TEST(Fen, ofPositionsAfterKnownMoves) {
    // The en-passant square is written after each two-square advance, even when no enemy pawn
    // could use it: e4 gives e3. The move number grows only after Black's move, so Nf3 on move 2
    // leaves "1 2", the clock at 1 and the number still 2. After Ra3 and Rh6 the rights left are
    // "Kq", one lost on each side.
    const FenRow rows[] = {
        {"the start", {}, StartFen},
        {"a two-square advance gives the square passed",
         {"e4"},
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
        {"Black's advance, and the move number grows",
         {"e4", "c5"},
         "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6 0 2"},
        {"a knight's move starts the clock",
         {"e4", "c5", "Nf3"},
         "rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"},
        {"kings that moved lose both rights",
         {"e4", "e5", "Ke2", "Ke7"},
         "rnbq1bnr/ppppkppp/8/4p3/4P3/8/PPPPKPPP/RNBQ1BNR w - - 2 3"},
        {"a rook that moved loses its side",
         {"a4", "h5", "Ra3", "Rh6"},
         "rnbqkbn1/ppppppp1/7r/7p/P7/R7/1PPPPPPP/1NBQKBNR w Kq - 2 3"},
        {"a rook taken at home loses its side's right",
         {"b3", "g6", "Bb2", "Bh6", "Bxh8"},
         "rnbqk1nB/pppppp1p/6pb/8/8/1P6/P1PPPPPP/RN1QKBNR b KQq - 0 3"},
        {"castling moves both pieces and loses both rights",
         {"e4", "e5", "Nf3", "Nc6", "Bc4", "Bc5", "O-O"},
         "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 5 4"},
        {"en passant takes the pawn beside",
         {"e4", "a6", "e5", "d5", "exd6"},
         "rnbqkbnr/1pp1pppp/p2P4/8/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3"},
    };
    for (const FenRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(fenOf(after(row.moves)), row.fen);
        // And read back, the same position.
        const std::optional<ChessPosition> read = positionOfFen(row.fen);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(fenOf(*read), row.fen);
        // Comparing the positions themselves also covers the case where the text agrees but what
        // was read differs from what was played.
        EXPECT_TRUE(*read == after(row.moves));
    }
}

TEST(Fen, refusesTextThatIsNoPosition) {
    // The rows cover each field of a FEN and also rules no single field shows, such as one king
    // for each side. In the row with the rook on e7, White is to move while Black's king on e8 is
    // attacked, which no legal last move could have left.
    const struct {
        const char* name;
        const char* fen;
    } rows[] = {
        {"empty", ""},
        {"seven ranks", "rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
        {"a rank of nine", "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
        {"no black king", "rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1"},
        {"two white kings", "4k3/8/8/8/8/8/8/K3K3 w - - 0 1"},
        {"a pawn on the last rank", "4k2P/8/8/8/8/8/8/4K3 w - - 0 1"},
        {"a stranger letter", "4k3/8/8/8/8/8/8/4K2X w - - 0 1"},
        {"no side to move", "4k3/8/8/8/8/8/8/4K3 x - - 0 1"},
        {"a castling letter twice", "4k3/8/8/8/8/8/8/4K3 w KK - 0 1"},
        {"an en-passant square off the board", "4k3/8/8/8/8/8/8/4K3 w - e9 0 1"},
        {"a negative clock", "4k3/8/8/8/8/8/8/4K3 w - - -1 1"},
        {"move number 0", "4k3/8/8/8/8/8/8/4K3 w - - 0 0"},
        {"the side not to move in check", "4k3/4R3/8/8/8/8/8/4K3 w - - 0 1"},
        {"five fields", "4k3/8/8/8/8/8/8/4K3 w - - 0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(positionOfFen(row.fen).has_value());
    }
}

TEST(Fen, dropsRightsAndSquaresThatCannotBe) {
    // The rook of the king's side is gone, and no pawn stands before e3.
    const std::optional<ChessPosition> p = positionOfFen("4k3/8/8/8/8/8/8/R3K3 b KQkq e3 0 1");
    ASSERT_TRUE(p.has_value());
    // Only White's long castling survives, with its king on e1 and rook on a1. Black has no rooks
    // at all, so k and q go as well.
    EXPECT_EQ(fenOf(*p), "4k3/8/8/8/8/8/8/R3K3 b Q - 0 1");
    // Four fields are enough: the clock and move number start afresh.
    EXPECT_EQ(fenOf(fromFen("4k3/8/8/8/8/8/8/4K3 w - -")), "4k3/8/8/8/8/8/8/4K3 w - - 0 1");
}

struct OutcomeRow {
    const char* name;
    const char* fen;
    bool check;
    ChessOutcome outcome;
};

TEST(ChessPosition, knowsCheckMateAndStalemate) {
    // Check and outcome are separate columns because neither follows from the other. In
    // "7k/5Q2/6K1/8/8/8/8/8" the queen on f7 covers g8, g7 and h7 but not h8, so Black has no move
    // and is not in check: stalemate. In the smothered mate the knight on f7 gives check while
    // Black's own pieces fill every square around the king.
    const OutcomeRow rows[] = {
        {"the start", StartFen, false, ChessOutcome::Ongoing},
        {"check by a bishop", "4k3/8/8/1B6/8/8/8/4K3 b - - 0 1", true, ChessOutcome::Ongoing},
        {"check by a knight, a block impossible", "4k3/8/3N4/8/8/8/8/4K3 b - - 0 1", true,
         ChessOutcome::Ongoing},
        {"fool's mate", "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", true,
         ChessOutcome::Checkmate},
        {"back-rank mate", "4R1k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", true, ChessOutcome::Checkmate},
        {"smothered mate", "6rk/5Npp/8/8/8/8/8/6K1 b - - 0 1", true, ChessOutcome::Checkmate},
        {"stalemate, king in the corner", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", false,
         ChessOutcome::Stalemate},
        {"stalemate, the king boxed in by queen and pawn", "7k/8/8/8/8/1q6/p7/K7 w - - 0 1", false,
         ChessOutcome::Stalemate},
        {"a king in check that can step away", "4k3/8/8/8/8/8/8/r3K3 w - - 0 1", true,
         ChessOutcome::Ongoing},
    };
    for (const OutcomeRow& row : rows) {
        SCOPED_TRACE(row.name);
        const ChessPosition p = fromFen(row.fen);
        EXPECT_EQ(p.inCheck(), row.check);
        EXPECT_EQ(p.outcome(), row.outcome);
        // An ended game must have no legal move and an ongoing one at least one, which ties
        // outcome() to the move generator.
        EXPECT_EQ(p.legalMoves().empty(), row.outcome != ChessOutcome::Ongoing);
    }
}

TEST(ChessPosition, refusesWhatChessForbids) {
    // Each move looks plausible by the way the piece moves and fails for one further reason. In
    // the en-passant row, b5c6 takes both the b5 and the c5 pawn off the fifth rank, which opens
    // the line from the rook on h5 to the king on a5. In the b1 row the king's own path over d1 to
    // c1 is free; the knight stands only in the rook's way.
    const struct {
        const char* name;
        const char* fen;
        const char* move;  // long algebraic
    } rows[] = {
        {"a king into check", "4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", "e1e2"},
        {"a pinned piece leaving the line", "4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", "e2d3"},
        {"castling out of check", "4k3/4r3/8/8/8/8/8/4K2R w K - 0 1", "e1g1"},
        {"castling through check", "4k3/5r2/8/8/8/8/8/4K2R w K - 0 1", "e1g1"},
        {"castling into check", "4k3/6r1/8/8/8/8/8/4K2R w K - 0 1", "e1g1"},
        {"castling without the right", "4k3/8/8/8/8/8/8/4K2R w - - 0 1", "e1g1"},
        {"castling long past a piece on b1", "4k3/8/8/8/8/8/8/RN2K3 w Q - 0 1", "e1c1"},
        {"en passant a move too late", "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", "e5d6"},
        {"en passant that uncovers the king", "8/8/8/KPp4r/8/8/8/7k w - c6 0 1", "b5c6"},
        {"a pawn advance through a piece", "4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", "e2e4"},
        {"a pawn backwards", "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", "e4e3"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ChessPosition p = fromFen(row.fen);
        bool found = false;
        for (const ChessMove& m : p.legalMoves()) {
            found = found || longAlgebraicOf(m) == row.move;
        }
        EXPECT_FALSE(found);
        // The reader must refuse the move too, so that it cannot let in by text what the generator
        // leaves out.
        EXPECT_FALSE(readMove(p, row.move).move.has_value());
    }
}

TEST(ChessPosition, cellsAndSquaresInBothOrientations) {
    // e2 is cell 52 in the normal orientation and 11 on the turned board; a1 is 56 and 7.
    EXPECT_EQ(chessSquareOfCell(Cell::square(52), Orientation::normal()), chessSquare(4, 1));
    EXPECT_EQ(chessSquareOfCell(Cell::square(11), Orientation::flipped()), chessSquare(4, 1));
    EXPECT_EQ(cellOfChessSquare(0, Orientation::normal()).index(), 56);
    EXPECT_EQ(cellOfChessSquare(0, Orientation::flipped()).index(), 7);
    for (int square = 0; square < ChessSquareCount; ++square) {
        // Going to a cell and back must return the same square in either orientation, and the
        // board's name for the cell must match the chess name of the square.
        for (const Orientation o : {Orientation::normal(), Orientation::flipped()}) {
            const Cell cell = cellOfChessSquare(square, o);
            EXPECT_EQ(chessSquareOfCell(cell, o), square);
            EXPECT_EQ(squareName(cell.index(), o), chessSquareName(square));
        }
    }
}

}  // namespace
}  // namespace varnel
