// Writes one long legal game twice: as a Varnel game file and as PGN, so that Varnel and a chess
// program can be timed on the same game.
//   long_game RECORDS OUT.vrn OUT.pgn
// The moves are drawn by a fixed sequence of pseudo-random numbers from the legal moves, mostly
// quiet ones (captures only early on), never one that ends the game, and never a castling or an
// en-passant capture (the move rules have quirks of their own there, which this game is not about).
// Each is played through the move rules as a drag would play it, and the board must show what chess
// shows.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/chessposition.h"
#include "core/moveinput.h"
#include "core/newboard.h"
#include "core/orientation.h"
#include "record/chessreading.h"
#include "record/game.h"
#include "record/gamefile.h"
#include "record/pgnwriter.h"
#include "record/play.h"

namespace {

using namespace varnel;

class Views : public BoardView, public GameFileView, public ErrorSink {
  public:
    void boardChanged(const BoardChange&) override {}
    void ReportError(const std::string& description, const std::string& procedure) override {
        std::fprintf(stderr, "long_game: %s: %s\n", procedure.c_str(), description.c_str());
        std::exit(1);
    }
    void setCaption(const std::string&) override {}
    void setSaveEnabled(bool) override {}
    void setBusy(bool) override {}
    void setTitleText(const std::string&) override {}
    void showWarning(const std::string& text) override { ReportError(text, "warning"); }
};

// A small generator of its own, so that every machine makes the same game.
class Numbers {
  public:
    std::uint32_t next() {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(m_state >> 33);
    }

  private:
    std::uint64_t m_state = 20240317;
};

bool endsTheGame(const ChessPosition& p, const ChessMove& move) {
    ChessPosition after = p;
    after.play(move);
    return after.outcome() != ChessOutcome::Ongoing;
}

bool isEnPassant(const ChessPosition& p, const ChessMove& move) {
    return p.pieceAt(move.from).is(PieceKind::Pawn) && chessFile(move.from) != chessFile(move.to) &&
           p.pieceAt(move.to).isEmpty();
}

// The move to play: in the opening a capture one time in sixteen when there is one, later only
// when nothing else is left, so that the board stays full for the whole length; else a quiet
// move.
ChessMove chooseMove(const ChessPosition& p, int half, Numbers& numbers) {
    std::vector<ChessMove> quiet;
    std::vector<ChessMove> captures;
    for (const ChessMove& move : p.legalMoves()) {
        if (p.isCastling(move) || isEnPassant(p, move) || endsTheGame(p, move)) {
            continue;
        }
        (p.isCapture(move) ? captures : quiet).push_back(move);
    }
    const bool take =
        !captures.empty() && (quiet.empty() || (half < 400 && numbers.next() % 16 == 0));
    const std::vector<ChessMove>& from = take ? captures : quiet;
    if (from.empty()) {
        std::fprintf(stderr, "long_game: no move that keeps the game going\n");
        std::exit(1);
    }
    return from[numbers.next() % from.size()];
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: long_game RECORDS OUT.vrn OUT.pgn\n");
        return 2;
    }
    const int records = std::atoi(argv[1]);
    if (records < 1 || records > MaxRecordNumber) {
        std::fprintf(stderr, "long_game: RECORDS is 1 to %d\n", MaxRecordNumber);
        return 2;
    }
    Views views;
    Game game(views);
    game.board.setView(&views);
    game.board.forgetEnPassant();
    new_board(game.board);
    game.history.reset();
    game.title = "Long game";

    const Orientation orientation = game.board.position().orientation;
    ChessPosition chess = ChessPosition::initial();
    Numbers numbers;
    for (int half = 0; half < 2 * records; ++half) {
        const ChessMove move = chooseMove(chess, half, numbers);
        play(game, cellOfChessSquare(move.from, orientation),
             cellOfChessSquare(move.to, orientation), move.promotion);
        chess.play(move);
        if (!boardShowsChess(game.board.position(), chess, orientation)) {
            std::fprintf(stderr, "long_game: the move rules played half-move %d otherwise\n",
                         half + 1);
            return 1;
        }
    }
    if (!SaveGame(game, views, argv[2])) {
        return 1;
    }
    PgnTags tags;
    tags.event = "Long game";
    std::ofstream(argv[3], std::ios::binary)
        << pgnText(tags, readAsChess(game.history.records(), orientation));
    return 0;
}
