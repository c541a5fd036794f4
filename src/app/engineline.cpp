/*
 * Puts an engine's score and its line of moves into words for the reader. Scores come in from the
 * side to move and are turned to White's view; moves are replayed on a copy of the position, which
 * gives each its notation and number.
 */
#include "app/engineline.h"

#include <cstdlib>

#include "core/chessnotation.h"
#include "record/chessreading.h"

namespace varnel {

namespace {

// One decimal of a pawn, rounded half away from zero, with its sign: "+0.8", "-2.4", "0.0".
std::string pawnsText(int centipawns) {
    // 84 gives (84 + 5) / 10 = 8, shown as 0.8; 4 and -4 both give 0, shown without a sign.
    const int tenths = (std::abs(centipawns) + 5) / 10;
    std::string text = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
    if (tenths == 0) {
        return text;
    }
    return (centipawns > 0 ? "+" : "-") + text;
}

}  // namespace

std::string evaluationText(const EngineScore& score, Side sideToMove) {
    const bool whiteToMove = sideToMove == Side::White;
    // With Black to move, -80 becomes 80 for White: "+0.8 White is better".
    const int forWhite = whiteToMove ? score.value : -score.value;
    if (score.kind == EngineScore::Kind::Mate) {
        if (score.value == 0) {
            // The side to move is mated already.
            return whiteToMove ? "White is mated" : "Black is mated";
        }
        const std::string side = forWhite > 0 ? "White" : "Black";
        return side + " mates in " + std::to_string(std::abs(score.value));
    }
    // Judged by the tenths shown, so that the words never disagree with the number.
    const int tenths = (std::abs(forWhite) + 5) / 10;
    const std::string side = forWhite > 0 ? "White" : "Black";
    std::string words;
    // 24 centipawns round to 2 tenths and are about equal, 25 round to 3 and are slightly better;
    // 65 is the first "better", 195 the first "winning".
    if (tenths < 3) {
        words = "about equal";
    } else if (tenths < 7) {
        words = side + " is slightly better";
    } else if (tenths < 20) {
        words = side + " is better";
    } else {
        words = side + " is winning";
    }
    return pawnsText(forWhite) + " " + words;
}

// Stops at the first illegal move and keeps the moves before it.
std::vector<std::string> sanMoves(const ChessPosition& position,
                                  const std::vector<ChessMove>& moves) {
    std::vector<std::string> san;
    san.reserve(moves.size());
    ChessPosition now = position;
    for (const ChessMove& move : moves) {
        if (!now.isLegal(move)) {
            break;
        }
        // The notation is taken before the move is played, as it depends on the position the move
        // starts from.
        san.push_back(sanOf(now, move));
        now.play(move);
    }
    return san;
}

std::string numberedLine(const ChessPosition& position, const std::vector<ChessMove>& moves) {
    const std::vector<std::string> san = sanMoves(position, moves);
    std::string text;
    int number = position.fullmoveNumber();
    Side side = position.sideToMove();
    for (std::size_t i = 0; i < san.size(); ++i) {
        if (i > 0) {
            text += ' ';
        }
        // A line that starts with Black at move 12 gets number 12 first, then 13 before White's
        // move, and none before Black's next.
        if (side == Side::White || i == 0) {
            text += moveNumberText(number, side);
        }
        text += san[i];
        if (side == Side::Black) {
            ++number;
            side = Side::White;
        } else {
            side = Side::Black;
        }
    }
    return text;
}

}  // namespace varnel
