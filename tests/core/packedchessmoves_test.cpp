/*
 * Packs a long list of moves one by one and checks that iteration and indexing both give them back
 * unchanged and in order, then shortens a copy down to nothing.
 */
#include "core/packedchessmoves.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/fen.h"

namespace varnel {
namespace {

// Every move of positions with promotions to each piece, castlings both ways and the corner
// squares, and every square to every square with each promotion: each reads back as kept.
TEST(PackedChessMoves, KeepsEveryMoveAsItWasGiven) {
    std::vector<ChessMove> moves;
    for (const char* fen :
         {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
          "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "4k3/1P6/8/8/8/8/6p1/4K3 w - - 0 1"}) {
        const std::optional<ChessPosition> p = positionOfFen(fen);
        ASSERT_TRUE(p.has_value()) << fen;
        for (const ChessMove& m : p->legalMoves()) {
            moves.push_back(m);
        }
    }
    // Adds moves no game could contain, such as a square to itself or promotion to a king or pawn:
    // packing must keep the fields without judging them.
    for (std::uint8_t from = 0; from < ChessSquareCount; ++from) {
        for (std::uint8_t to = 0; to < ChessSquareCount; ++to) {
            moves.push_back({from, to, std::nullopt});
        }
        for (const PieceKind kind : {PieceKind::Queen, PieceKind::Rook, PieceKind::Bishop,
                                     PieceKind::Knight, PieceKind::King, PieceKind::Pawn}) {
            // Each promotion kind gets one target per starting square, the opposite one, so 0 goes
            // to 63 and 12 to 51. The cast is needed because the subtraction yields an int, which
            // braces refuse to narrow.
            moves.push_back({from, static_cast<std::uint8_t>(63 - from), kind});
        }
    }
    PackedChessMoves packed;
    for (const ChessMove& m : moves) {
        packed.push_back(m);
    }
    ASSERT_EQ(packed.size(), moves.size());
    std::size_t k = 0;
    for (const ChessMove m : packed) {
        EXPECT_EQ(m, moves[k]) << "move " << k;
        EXPECT_EQ(packed[k], moves[k]) << "move " << k;
        ++k;
    }
    // Catches an iteration that ends early, which the checks inside the loop cannot notice.
    EXPECT_EQ(k, moves.size());

    PackedChessMoves shorter = packed;
    shorter.resize(3);
    EXPECT_EQ(shorter.size(), 3u);
    EXPECT_EQ(shorter[2], moves[2]);
    EXPECT_FALSE(shorter == packed);
    shorter.resize(0);
    EXPECT_TRUE(shorter.empty());
    EXPECT_EQ(shorter.begin(), shorter.end());
}

}  // namespace
}  // namespace varnel
