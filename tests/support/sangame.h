// Games given as the SAN a chess player writes, played on a test game with the drags a mouse
// makes: each move is read against the chess position and dragged between its squares in the
// game's orientation, a promotion answered with the piece it names.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/chessnotation.h"
#include "core/chessposition.h"
#include "recordfixture.h"

namespace varnel::testing {

// Some games every chess program knows, in SAN.
inline const std::vector<std::string> ScholarsMate{"e4", "e5", "Bc4", "Nc6", "Qh5", "Nf6", "Qxf7#"};
// The shortest known stalemate.
inline const std::vector<std::string> QuickStalemate{
    "e3",    "a5",  "Qh5",  "Ra6", "Qxa5", "h5",  "h4",   "Rah6", "Qxc7", "f6",
    "Qxd7+", "Kf7", "Qxb7", "Qd3", "Qxb8", "Qh7", "Qxc8", "Kg6",  "Qe6"};
// Both castlings, en passant, a promotion to a knight with a capture, checks and a move told
// apart from another by its file.
inline const std::vector<std::string> EverySpecialMove{
    "e4",     "d5",   "exd5", "Qxd5",  "Nc3",  "Qa5",  "d4",   "c6",   "Nf3",   "Bg4",
    "Be2",    "Nd7",  "O-O",  "O-O-O", "d5",   "e5",   "dxe6", "Bxf3", "exf7",  "Bxe2",
    "fxg8=N", "Bxd1", "Rxd1", "Rxg8",  "Bf4",  "Nf6",  "Rab1", "Bb4",  "Rxd8+", "Kxd8",
    "Rd1+",   "Ke7",  "Bd6+", "Kf7",   "Bxb4", "Qxb4", "Rd7+", "Nxd7", "a3",    "Qxb2",
    "Nd1",    "Qxc2", "h3",   "Qxd1+", "Kh2",  "Qd6+", "g3",   "Qxa3"};
// Black castles short, takes en passant and promotes to a rook with a capture.
inline const std::vector<std::string> BlackSpecialMoves{
    "Nf3", "Nf6", "g3",  "g6",   "Bg2", "Bg7",  "O-O",  "O-O",    "a3",   "e5",
    "a4",  "e4",  "d4",  "exd3", "Nc3", "dxc2", "Nb1",  "cxb1=R", "Rxb1", "Nc6",
    "Nd2", "Nd4", "Nb3", "Nxb3", "Qd3", "Nd5",  "Qxb3", "Nb6"};

// Plays every move; each must be legal chess and accepted by the board.
inline void playSan(TestGame& game, const std::vector<std::string>& moves) {
    ChessPosition chess = ChessPosition::initial();
    for (const std::string& san : moves) {
        const MoveReading reading = readMove(chess, san);
        ASSERT_TRUE(reading.move.has_value()) << san << ": " << reading.problem;
        if (reading.move->promotion) {
            game.board.promotionAnswers.push_back(reading.move->promotion);
        }
        ASSERT_TRUE(
            game.play(Drag{chessSquareName(reading.move->from), chessSquareName(reading.move->to)}))
            << san << " was refused";
        chess.play(*reading.move);
    }
}

}  // namespace varnel::testing
