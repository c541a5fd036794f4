// The UCI client against Debian's stockfish, and against small scripts that act as engines
// gone wrong: each is told as a sentence, and its process is ended and reaped.
#include "app/uciengine.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "core/chessnotation.h"
#include "core/fen.h"
#include "needs.h"

namespace varnel::testing {
namespace {

// Checks a UCI client in three ways: info lines are read without a process, a real stockfish is
// made to search, and scripts that misbehave stand in for an engine. A search test starts a
// UciEngine, whose start returns an empty text on success, then calls analyse with a start
// position, the moves played from it and a limit. The answer holds a problem text and ranked
// lines, so the problem is checked before a line is indexed. Lines are then replayed on a
// ChessPosition to show that they are chess. Tests share no client: each one that needs a
// UciEngine makes its own.
constexpr const char* Stockfish = "/usr/games/stockfish";

std::string engineScript(const char* name) {
    return std::string(VARNEL_TEST_DATA_DIR) + "/engines/" + name;
}

// The process is gone: not running, and not a zombie either (kill finds no such process).
bool processIsGone(int pid) {
    // Signal 0 sends nothing and only asks whether the process exists. The test for pid > 0 comes
    // first because kill takes 0 and negative numbers as process groups. A zombie still has its
    // number, so kill succeeds on it, and ESRCH appears only once the process has been reaped.
    return pid > 0 && ::kill(pid, 0) == -1 && errno == ESRCH;
}

// A FEN that cannot be read fails the test with its text but does not end it: the initial position
// is returned, so no empty optional is ever dereferenced.
ChessPosition positionOf(const char* fen) {
    const std::optional<ChessPosition> position = positionOfFen(fen);
    EXPECT_TRUE(position.has_value()) << fen;
    return position.value_or(ChessPosition::initial());
}

// Each text is read in the position left by the moves before it, so "Nf3" after "e4" and "e5" is
// looked up with White to move. The first text that cannot be read fails the test, and the moves
// before it are returned.
std::vector<ChessMove> movesOf(const std::vector<std::string>& texts) {
    std::vector<ChessMove> moves;
    ChessPosition now = ChessPosition::initial();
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

// Feeds single lines to readUciInfo, which needs a position because the moves of a pv are checked
// for legality. A Line carries moves, a Passed line carries none and is no error, and Nonsense
// carries a problem text.
TEST(UciEngine, anInfoLineIsALineOfPlayPassedOverOrNonsense) {
    using Kind = UciInfo::Kind;
    struct Row {
        const char* name;
        const char* text;
        Kind kind;
        std::size_t moves;
        // Compared as a whole, not searched for, so it must be empty for Line and Passed rows.
        const char* problem;
    };
    // The words "score cp banana" appear twice on purpose: after "info string" the rest is free
    // text and is passed over, while after a depth the same words are nonsense. The depth of
    // twenty nines is about 10^20, beyond even an unsigned 64-bit number at about 1.8 x 10^19.
    const Row rows[] = {
        {"stockfish's line",
         "info depth 12 seldepth 18 multipv 2 score cp -31 nodes 95544 nps 1137428 hashfull 38 "
         "tbhits 0 time 84 pv d2d4 d7d5 c2c4",
         Kind::Line, 3, ""},
        {"a castling as the king's two squares", "info depth 3 score mate 3 pv e1g1", Kind::Line, 1,
         ""},
        {"the current move alone", "info depth 1 currmove e2e4 currmovenumber 1", Kind::Passed, 0,
         ""},
        {"a string that looks like a score", "info string score cp banana pv e2e4", Kind::Passed, 0,
         ""},
        {"not an info line", "bestmove e2e4", Kind::Passed, 0, ""},
        {"a score that is no number", "info depth 1 score cp banana pv e2e4", Kind::Nonsense, 0,
         "which UCI does not say"},
        {"a rank of 0", "info depth 1 multipv 0 score cp 1 pv e2e4", Kind::Nonsense, 0,
         "which UCI does not say"},
        {"a depth too large for a number", "info depth 99999999999999999999 score cp 1 pv e2e4",
         Kind::Nonsense, 0, "which UCI does not say"},
        {"an illegal move after legal ones", "info depth 2 score cp 1 pv e2e4 e7e5 e4e5",
         Kind::Nonsense, 0, "in which e4e5 is not a legal move"},
    };
    // White may castle short at once: the king and rook stand alone on the first rank.
    const ChessPosition castling = positionOf("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A row that castles needs the position with an empty f1 and g1; from the initial position
        // e1g1 would be illegal. The text of the row itself picks the position.
        const bool castles = std::string(row.text).find("e1g1") != std::string::npos;
        const UciInfo info = readUciInfo(row.text, castles ? castling : ChessPosition::initial());
        EXPECT_EQ(info.kind, row.kind);
        // Nothing of a bad line is kept: in the last row e2e4 and e7e5 are legal, yet the count is
        // 0 because e4e5 runs into the pawn on e5.
        EXPECT_EQ(info.line.moves.size(), row.moves);
        EXPECT_EQ(info.problem, row.problem);
    }
    // A bound is still a readable line: the flag is set beside the rank, depth and score rather
    // than in place of them.
    const UciInfo bounded = readUciInfo("info depth 7 multipv 3 score cp 12 upperbound pv g1f3",
                                        ChessPosition::initial());
    EXPECT_TRUE(bounded.bound);
    EXPECT_EQ(bounded.line.rank, 3);
    EXPECT_EQ(bounded.line.depth, 7);
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(bounded.line.score, (EngineScore{EngineScore::Kind::Centipawns, 12}));
}

// Mates have one right score whatever the engine's version, so these searches can be checked
// exactly. One engine serves all the rows, which also shows that a search leaves it ready for the
// next.
TEST(UciEngine, stockfishFindsMatesInOneAndTwoForEitherSide) {
    VARNEL_REQUIRE_NEEDS(Stockfish);
    struct Row {
        const char* name;
        const char* fen;
        // Counted in moves of the side to move and positive for either side: a mate by Black in
        // two is 2, not -2.
        int mate;
        std::vector<std::string> firstMoves;  // the SAN the first move may have
    };
    const Row rows[] = {
        {"White mates with the rook", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1, {"Ra8#"}},
        {"Black mates with the rook", "r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", 1, {"Ra1#"}},
        {"White mates by promotion", "k7/7P/1K6/8/8/8/8/8 w - - 0 1", 1, {"h8=Q#", "h8=R#"}},
        {"Black mates by promotion", "8/8/8/8/8/1k6/7p/K7 b - - 0 1", 1, {"h1=Q#", "h1=R#"}},
        {"White mates in two", "k7/8/2K5/8/8/8/8/7R w - - 0 1", 2, {"Kb6"}},
        {"Black mates in two", "7r/8/8/8/8/2k5/8/K7 b - - 0 1", 2, {"Kb3"}},
    };
    UciEngine engine;
    // The third number sets how many lines come back: 1 here, 3 and 2 in the tests below.
    ASSERT_EQ(engine.start(Stockfish, {1, 16, 1}), "");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ChessPosition position = positionOf(row.fen);
        const EngineAnalysis analysis =
            engine.analyse(position, {}, {SearchLimit::Kind::Depth, 10});
        ASSERT_EQ(analysis.problem, "");
        ASSERT_EQ(analysis.lines.size(), 1u);
        const EngineLine& line = analysis.lines[0];
        EXPECT_EQ(line.score, (EngineScore{EngineScore::Kind::Mate, row.mate}));
        // The score itself names no side, so the side to move is given with it: a score of mate 2
        // with Black to move reads "Black mates in 2".
        EXPECT_EQ(evaluationText(line.score, position.sideToMove()),
                  std::string(position.sideToMove() == Side::White ? "White" : "Black") +
                      " mates in " + std::to_string(row.mate));
        const std::vector<std::string> san = sanMoves(position, line.moves);
        ASSERT_FALSE(san.empty());
        EXPECT_NE(std::find(row.firstMoves.begin(), row.firstMoves.end(), san[0]),
                  row.firstMoves.end())
            << san[0];
        // The line is the mate: played out, it ends in checkmate after 2 x mate - 1 half-moves.
        ASSERT_EQ(line.moves.size(), static_cast<std::size_t>(2 * row.mate - 1));
        // A copy is played on, since position is still the start of the line. For mate 2 the line
        // has 2 x 2 - 1 = 3 half-moves: the mover, the reply, and the mate.
        ChessPosition end = position;
        for (const ChessMove& move : line.moves) {
            end.play(move);
        }
        EXPECT_EQ(end.outcome(), ChessOutcome::Checkmate);
        EXPECT_EQ(san.back().back(), '#');
    }
}

// Lines are checked from two sides to move because both the SAN and the move numbers depend on it.
TEST(UciEngine, linesAreLegalChessInSanForEitherSideToMove) {
    VARNEL_REQUIRE_NEEDS(Stockfish);
    struct Row {
        const char* name;
        std::vector<std::string> played;
        // After e4 e5 White is at move 2, which is written "2."; after Nf3 Black still answers
        // within move 2, which is written "2...".
        const char* numberStart;
    };
    const Row rows[] = {
        {"White to move", {"e4", "e5"}, "2."},
        {"Black to move", {"e4", "e5", "Nf3"}, "2..."},
    };
    UciEngine engine;
    ASSERT_EQ(engine.start(Stockfish, {1, 16, 3}), "");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<ChessMove> played = movesOf(row.played);
        // The engine is given the initial position and the moves played, but its lines begin after
        // those moves. This copy is brought to that point so that the lines can be read from it.
        ChessPosition position = ChessPosition::initial();
        for (const ChessMove& move : played) {
            position.play(move);
        }
        const EngineAnalysis analysis =
            engine.analyse(ChessPosition::initial(), played, {SearchLimit::Kind::Depth, 8});
        ASSERT_EQ(analysis.problem, "");
        ASSERT_EQ(analysis.lines.size(), 3u);
        for (std::size_t i = 0; i < analysis.lines.size(); ++i) {
            const EngineLine& line = analysis.lines[i];
            // Lines arrive in order of rank, so index 0 holds rank 1.
            EXPECT_EQ(line.rank, static_cast<int>(i) + 1);
            EXPECT_EQ(line.depth, 8);
            // Each SAN reads back as the engine's move, one after the other.
            const std::vector<std::string> san = sanMoves(position, line.moves);
            ASSERT_EQ(san.size(), line.moves.size());
            ChessPosition now = position;
            for (std::size_t k = 0; k < san.size(); ++k) {
                const MoveReading read = readMove(now, san[k]);
                ASSERT_TRUE(read.move.has_value()) << san[k];
                EXPECT_EQ(*read.move, line.moves[k]) << san[k];
                now.play(*read.move);
            }
            // rfind with position 0 finds the text only at the very beginning, so this tests a
            // prefix such as "2.Nc3", with no blank after the number.
            EXPECT_EQ(numberedLine(position, line.moves).rfind(row.numberStart + san[0], 0), 0u)
                << numberedLine(position, line.moves);
        }
        // Ranked lines must be different choices, so the best two may not open with the same move.
        EXPECT_NE(analysis.lines[0].moves[0], analysis.lines[1].moves[0]);
    }
}

// The limit is in milliseconds. How deep the engine gets in that time depends on the machine, so
// no depth is checked, only that both lines came and that the engine outlives the search.
TEST(UciEngine, aSearchForATimeEndsWithItsLines) {
    VARNEL_REQUIRE_NEEDS(Stockfish);
    UciEngine engine;
    ASSERT_EQ(engine.start(Stockfish, {1, 16, 2}), "");
    const EngineAnalysis analysis =
        engine.analyse(ChessPosition::initial(), {}, {SearchLimit::Kind::MoveTime, 100});
    ASSERT_EQ(analysis.problem, "");
    EXPECT_EQ(analysis.lines.size(), 2u);
    EXPECT_TRUE(engine.running());
}

// Depth 200 stands for a search without a near end. The callback runs while analyse is still at
// work, and stop is called from inside it.
TEST(UciEngine, stopEndsASearchThatWouldGoOnForLong) {
    VARNEL_REQUIRE_NEEDS(Stockfish);
    UciEngine engine;
    ASSERT_EQ(engine.start(Stockfish, {1, 16, 1}), "");
    bool stopped = false;
    const EngineAnalysis analysis =
        engine.analyse(ChessPosition::initial(), {}, {SearchLimit::Kind::Depth, 200},
                       [&](const std::vector<EngineLine>& lines) {
                           // Waits for a line of depth 2, so that there is something to return
                           // when the search ends. The flag makes stop be called once, although
                           // the callback may still see further lines.
                           if (!stopped && !lines.empty() && lines[0].depth >= 2) {
                               stopped = true;
                               engine.stop();
                           }
                       });
    ASSERT_EQ(analysis.problem, "");
    EXPECT_TRUE(stopped);
    ASSERT_FALSE(analysis.lines.empty());
    // A depth below the limit shows that the stop, and not the limit, ended the search.
    EXPECT_LT(analysis.lines[0].depth, 200);
    // The engine answers the next search as before.
    const EngineAnalysis next =
        engine.analyse(ChessPosition::initial(), movesOf({"e4"}), {SearchLimit::Kind::Depth, 4});
    EXPECT_EQ(next.problem, "");
    EXPECT_FALSE(next.lines.empty());
}

TEST(UciEngine, theEngineIsEndedAndReapedWhenTheClientGoes) {
    VARNEL_REQUIRE_NEEDS(Stockfish);
    // Kept outside the block, since the client is destroyed at its end and the number is needed
    // afterwards.
    int pid = 0;
    {
        UciEngine engine;
        ASSERT_EQ(engine.start(Stockfish), "");
        EXPECT_NE(engine.name().find("Stockfish"), std::string::npos) << engine.name();
        pid = engine.pid();
        // processIsGone answers false for 0, so without this check the next one would pass with no
        // process at all.
        ASSERT_GT(pid, 0);
        EXPECT_FALSE(processIsGone(pid));
    }
    // There is no waiting here: the process must already be ended and reaped when the destructor
    // returns.
    EXPECT_TRUE(processIsGone(pid));
}

// Each row has its own client, which first meets a script that misbehaves and is then started
// again with stockfish.
TEST(UciEngine, anEngineGoneWrongIsToldAndEndedAndCanBeReplaced) {
    VARNEL_REQUIRE_NEEDS("/usr/bin/python3", Stockfish);
    struct Row {
        const char* name;
        const char* script;
        bool inSearch;  // the fault shows in the search, not in the handshake
        // A part of the problem text; the path of the engine is looked for separately.
        const char* told;
    };
    const Row rows[] = {
        {"exits at once", "exits-at-once.sh", false, "ended before it sent uciok"},
        {"never answers uci, deaf to SIGTERM", "never-uciok.py", false,
         "did not answer within 3 s (it sent no uciok)"},
        {"floods lines", "floods-lines.sh", false, "floods its output: more than 5000 lines"},
        {"floods one endless line", "floods-one-line.py", false,
         "sent a line longer than 65536 bytes"},
        {"greets in prose", "greets-in-prose.sh", false, "which is not UCI: it is no UCI engine"},
        {"a score that is no number", "scores-nonsense.sh", true,
         "said \"info depth 1 multipv 1 score cp banana pv e2e4\", which UCI does not say"},
        {"an illegal move in its line", "plays-illegal.sh", true,
         "in which e2e5 is not a legal move"},
        {"crashes in the search", "dies-in-search.sh", true, "ended in the middle of its search"},
    };
    EngineLimits limits;
    // Long enough to tell a hang from an answer; the scripts that answer answer at once.
    limits.handshake = std::chrono::seconds(3);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UciEngine engine(limits);
        const std::string path = engineScript(row.script);
        std::string problem = engine.start(path);
        // A fault in the search needs a handshake that succeeded, so start must report nothing
        // first. In the other rows the text from start is itself the problem.
        if (row.inSearch) {
            ASSERT_EQ(problem, "");
            problem =
                engine.analyse(ChessPosition::initial(), {}, {SearchLimit::Kind::Depth, 5}).problem;
        }
        EXPECT_NE(problem.find(row.told), std::string::npos) << problem;
        EXPECT_NE(problem.find(path), std::string::npos) << problem;
        EXPECT_FALSE(engine.running());
        // The process has ended by now, so its number is asked for as lastPid.
        EXPECT_TRUE(processIsGone(engine.lastPid())) << engine.lastPid();
        // Started again, on request, with a sound engine, the client works.
        ASSERT_EQ(engine.start(Stockfish, {1, 16, 1}), "");
        EXPECT_EQ(
            engine.analyse(ChessPosition::initial(), {}, {SearchLimit::Kind::Depth, 2}).problem,
            "");
    }
}

// The system's own words for a missing file are part of the text. No process runs afterwards, so
// analyse answers with a problem instead of waiting for one.
TEST(UciEngine, aProgramThatCannotBeStartedIsTold) {
    UciEngine engine;
    const std::string problem = engine.start("/nonexistent/engine");
    EXPECT_EQ(problem, "cannot start /nonexistent/engine: No such file or directory");
    EXPECT_FALSE(engine.running());
    EXPECT_EQ(engine.analyse(ChessPosition::initial(), {}, {}).problem,
              "the engine is not running");
}

}  // namespace
}  // namespace varnel::testing
