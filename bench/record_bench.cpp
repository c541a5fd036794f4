// How opening, replaying, saving and playing a game grow with its length.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "benchview.h"
#include "core/moveinput.h"
#include "core/newboard.h"
#include "record/chessreading.h"
#include "record/filesource.h"
#include "record/game.h"
#include "record/gamefile.h"
#include "record/gamefileformat.h"
#include "record/halfmove.h"
#include "record/play.h"
#include "record/replay.h"
#include "record/sanmovelist.h"

namespace varnel::bench {
namespace {

namespace fs = std::filesystem;

// Knights out and back, 1. g1-f3 g8-f6 2. f3-g1 f6-g8 and so on: every half-move is legal and
// every second record ends in the initial position, so a game can be as long as the file
// format allows.
struct Shuffle {
    std::int16_t from;
    std::int16_t to;
    const char* letter;
    const char* text;
};

constexpr Shuffle Shuffles[2][2] = {
    {{62, 45, "N", "g1-f3"}, {6, 21, "n", "g8-f6"}},
    {{45, 62, "N", "f3-g1"}, {21, 6, "n", "f6-g8"}},
};

HalfMove halfOf(const Shuffle& s) {
    return HalfMove{s.from, s.to, s.letter, "", "False", s.text};
}

// Record 0 and n records of the shuffle.
std::vector<MoveRecord> shuffleRecords(int n) {
    std::vector<MoveRecord> records(1);
    records.reserve(static_cast<std::size_t>(n) + 1);
    for (int k = 0; k < n; ++k) {
        const auto& pair = Shuffles[k % 2];
        records.push_back(MoveRecord{{halfOf(pair[0]), halfOf(pair[1])}});
    }
    return records;
}

// A folder of this run's own, removed at the end.
class BenchFolder {
  public:
    BenchFolder()
        : m_path(fs::temp_directory_path() / ("varnel-bench-" + std::to_string(getpid()))) {
        fs::create_directories(m_path);
    }
    ~BenchFolder() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    const fs::path& path() const { return m_path; }

  private:
    fs::path m_path;
};

const fs::path& benchFolder() {
    static const BenchFolder folder;
    return folder.path();
}

// A game of n records ready to save: the shuffle in its history, title "Knights".
void fillGame(Game& game, int n) {
    new_board(game.board);
    game.history.replace(shuffleRecords(n));
    game.title = "Knights";
}

// The game file of n shuffle records, written once per size.
std::string gameFileOfSize(int n) {
    const fs::path path = benchFolder() / ("knights-" + std::to_string(n) + ".vrn");
    if (!fs::exists(path)) {
        BenchView view;
        Game game(view);
        game.board.setView(&view);
        view.follow(game.history);
        fillGame(game, n);
        SaveGame(game, view, path.string());
    }
    return path.string();
}

void BM_OpenAndReplay(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string path = gameFileOfSize(n);
    BenchView view;
    Game game(view);
    game.board.setView(&view);
    view.follow(game.history);
    for (auto _ : state) {
        benchmark::DoNotOptimize(LoadGame(game, view, path));
    }
    if (view.failures != 0 || game.history.lastIndex() != n ||
        game.board.position().sideToMove != Side::White ||
        view.lineCount() != static_cast<std::size_t>(n)) {
        state.SkipWithError(("the replay went wrong: " + view.lastFailure).c_str());
    }
    state.SetComplexityN(n);
    state.counters["half-moves"] = 2.0 * n;
}
BENCHMARK(BM_OpenAndReplay)
    ->RangeMultiplier(2)
    ->Range(1024, 32767)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The parts of an open, each alone: the file's fields read into records, and the records read
// as chess for the status line (which the window does once a game is open).
void BM_ReadGameFile(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string path = gameFileOfSize(n);
    std::size_t records = 0;
    for (auto _ : state) {
        FileByteSource source(path);
        const GameFileReading reading = readGameFile(source, MailOptions{});
        records = reading.records.size();
        benchmark::DoNotOptimize(records);
    }
    if (records != static_cast<std::size_t>(n) + 1) {
        state.SkipWithError("the file was not read whole");
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_ReadGameFile)
    ->RangeMultiplier(2)
    ->Range(1024, 32767)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_ReadAsChess(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<MoveRecord> records = shuffleRecords(n);
    std::size_t moves = 0;
    for (auto _ : state) {
        const ChessReading reading = readAsChess(records, Orientation::normal());
        moves = reading.moves.size();
        benchmark::DoNotOptimize(moves);
    }
    if (moves != 2 * static_cast<std::size_t>(n)) {
        state.SkipWithError("the game left chess");
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_ReadAsChess)
    ->RangeMultiplier(2)
    ->Range(1024, 32767)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The save, through its temporary file and the rename over the target.
void BM_SaveGame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string path = (benchFolder() / ("saved-" + std::to_string(n) + ".vrn")).string();
    BenchView view;
    Game game(view);
    game.board.setView(&view);
    view.follow(game.history);
    fillGame(game, n);
    for (auto _ : state) {
        benchmark::DoNotOptimize(SaveGame(game, view, path));
    }
    if (view.failures != 0 || fs::file_size(path) != gameFileText(gameFileContent(game)).size()) {
        state.SkipWithError(("the save went wrong: " + view.lastFailure).c_str());
    }
    state.SetComplexityN(n);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
}
BENCHMARK(BM_SaveGame)
    ->RangeMultiplier(2)
    ->Range(1024, 32767)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The bytes of the file alone, without the disk.
void BM_GameFileText(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    BenchView view;
    Game game(view);
    game.board.setView(&view);
    view.follow(game.history);
    fillGame(game, n);
    for (auto _ : state) {
        benchmark::DoNotOptimize(gameFileText(gameFileContent(game)));
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_GameFileText)
    ->RangeMultiplier(2)
    ->Range(1024, 32767)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// A game of n move numbers played from New, one drag at a time; every accepted move redraws
// the whole move list, so the work grows with the square of the length.
void BM_PlayMoveByMove(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    BenchView view;
    Game game(view);
    game.board.setView(&view);
    view.follow(game.history);
    for (auto _ : state) {
        new_board(game.board);
        game.history.reset();
        for (int k = 0; k < n; ++k) {
            for (const Shuffle& s : Shuffles[k % 2]) {
                glbMouseDown(game.board, s.from);
                glbDragDrop(game.board, s.to);
            }
        }
    }
    if (view.failures != 0 || game.history.lastIndex() != n ||
        view.lineCount() != static_cast<std::size_t>(n)) {
        state.SkipWithError(("the game went wrong: " + view.lastFailure).c_str());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_PlayMoveByMove)
    ->Arg(125)
    ->Arg(250)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNSquared);

// The move list in SAN after a move in a game of n move numbers: the last half-move taken back
// and played again, then the last line read as the list reads it, the chess reading and the SAN
// texts kept from one look to the next. Held to chess as a live move is, so the move is judged
// by chess first. The work stays the same whatever the length.
void BM_SanLineAfterAMove(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    BenchView view;
    Game game(view);
    game.board.setView(&view);
    view.follow(game.history);
    fillGame(game, n);
    ReplayGame(game);
    ChessReader chess;
    SanMoveList san;
    const Orientation orientation = game.board.position().orientation;
    std::string line = san.line(game.history, orientation, chess, n, MoveNotation::San);
    const HalfMove last = game.history.records().back().Half[1];
    for (auto _ : state) {
        TakeBack(game);
        const MoveOutcome played = play(game, *Cell::fromIndex(last.FromSquare),
                                        *Cell::fromIndex(last.ToSquare), std::nullopt, &chess);
        line = san.line(game.history, orientation, chess, n, MoveNotation::San);
        if (!played.accepted()) {
            state.SkipWithError("the move was refused");
            break;
        }
        benchmark::DoNotOptimize(line);
    }
    if (chess.read(game.history, orientation).departure || line.find('N') == std::string::npos) {
        state.SkipWithError(("the game left chess: " + line).c_str());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_SanLineAfterAMove)
    ->RangeMultiplier(4)
    ->Range(1024, 16384)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::o1);

}  // namespace
}  // namespace varnel::bench
