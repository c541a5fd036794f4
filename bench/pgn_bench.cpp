// How PGN export and import grow with the moves, beside Debian's pgn-extract on the same files,
// and perft 5 from the start.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "core/chessnotation.h"
#include "core/perft.h"
#include "record/chessreading.h"
#include "record/filesource.h"
#include "record/pgnimport.h"
#include "record/pgnreader.h"
#include "record/pgnwriter.h"

extern char** environ;

namespace varnel::bench {
namespace {

namespace fs = std::filesystem;

class PgnBenchFolder {
  public:
    PgnBenchFolder()
        : m_path(fs::temp_directory_path() / ("varnel-pgn-bench-" + std::to_string(getpid()))) {
        fs::create_directories(m_path);
    }
    ~PgnBenchFolder() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    PgnBenchFolder(const PgnBenchFolder&) = delete;
    PgnBenchFolder& operator=(const PgnBenchFolder&) = delete;
    const fs::path& path() const { return m_path; }

  private:
    fs::path m_path;
};

const fs::path& folder() {
    static const PgnBenchFolder f;
    return f.path();
}

// Knights out and back, as in the game file benchmarks: n records, every move legal chess.
std::vector<MoveRecord> knightRecords(int n) {
    const HalfMove halves[2][2] = {
        {{62, 45, "N", "", "False", "g1-f3"}, {6, 21, "n", "", "False", "g8-f6"}},
        {{45, 62, "N", "", "False", "f3-g1"}, {21, 6, "n", "", "False", "f6-g8"}},
    };
    std::vector<MoveRecord> records(1);
    for (int k = 0; k < n; ++k) {
        records.push_back(MoveRecord{{halves[k % 2][0], halves[k % 2][1]}});
    }
    return records;
}

// A file of games as a club's database might hold them: each a game of up to 80 half-moves of
// legal chess, chosen by a fixed sequence of numbers so that every run has the same file. They
// take nothing en passant: the move rules refuse some captures chess allows (one right after
// two advances in a row), and every game here is one Varnel takes.
std::string generatedGames(int count) {
    std::string text;
    std::uint64_t seed = 0x9E3779B97F4A7C15ull;
    const auto next = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::size_t>(seed >> 33);
    };
    for (int g = 1; g <= count; ++g) {
        text += "[Event \"Generated " + std::to_string(g) +
                "\"]\n[Site \"?\"]\n[Date \"2024.01.01\"]\n[Round \"" + std::to_string(g) +
                "\"]\n[White \"White " + std::to_string(g % 97) + "\"]\n[Black \"Black " +
                std::to_string(g % 89) + "\"]\n";
        ChessPosition p = ChessPosition::initial();
        std::string line;
        std::string moves;
        for (int ply = 0; ply < 80; ++ply) {
            std::vector<ChessMove> legal;
            for (const ChessMove& m : p.legalMoves()) {
                const bool enPassant = p.pieceAt(m.from).is(PieceKind::Pawn) &&
                                       chessFile(m.from) != chessFile(m.to) &&
                                       p.pieceAt(m.to).isEmpty();
                if (!enPassant) {
                    legal.push_back(m);
                }
            }
            if (legal.empty()) {
                break;
            }
            const ChessMove move = legal[next() % legal.size()];
            std::string word = sanOf(p, move);
            if (p.sideToMove() == Side::White) {
                word = std::to_string(p.fullmoveNumber()) + ". " + word;
            }
            if (line.size() + word.size() + 1 > 79) {
                moves += line + "\n";
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
            p.play(move);
        }
        // The result as the game ended: a mate or stalemate is one, else the game goes on.
        std::string result = "*";
        if (p.outcome() == ChessOutcome::Checkmate) {
            result = p.sideToMove() == Side::White ? "0-1" : "1-0";
        } else if (p.outcome() == ChessOutcome::Stalemate) {
            result = "1/2-1/2";
        }
        text += "[Result \"" + result + "\"]\n\n" + moves + line + (line.empty() ? "" : " ") +
                result + "\n\n";
    }
    return text;
}

std::string generatedFile(int count) {
    const fs::path path = folder() / ("games-" + std::to_string(count) + ".pgn");
    if (!fs::exists(path)) {
        std::ofstream(path, std::ios::binary) << generatedGames(count);
    }
    return path.string();
}

std::string exportedFile(int records) {
    const fs::path path = folder() / ("knights-" + std::to_string(records) + ".pgn");
    if (!fs::exists(path)) {
        std::ofstream(path, std::ios::binary)
            << pgnText(PgnTags{}, readAsChess(knightRecords(records), Orientation::normal()));
    }
    return path.string();
}

// pgn-extract reading a file, checking every move and writing the games it read.
bool runPgnExtract(const std::string& file) {
    const std::string program = VARNEL_PGN_EXTRACT;
    if (program.empty()) {
        return false;
    }
    std::vector<std::string> words = {program, "-s", "--quiet", "-o/dev/null", file};
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    // What it says about the file is not timed on a terminal.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return false;
    }
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The whole export of a game: the history read as chess and written as PGN.
void BM_ExportPgn(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<MoveRecord> records = knightRecords(n);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = pgnText(PgnTags{}, readAsChess(records, Orientation::normal()));
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetComplexityN(n);
    state.counters["half-moves"] = 2.0 * n;
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_ExportPgn)
    ->RangeMultiplier(2)
    ->Range(1024, 32767)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// pgn-extract reading back the exported game of the same size.
void BM_PgnExtractReadsExport(benchmark::State& state) {
    const std::string file = exportedFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (!runPgnExtract(file)) {
            state.SkipWithError("pgn-extract did not run (tools/setup installs it)");
            break;
        }
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PgnExtractReadsExport)
    ->UseRealTime()
    ->RangeMultiplier(2)
    ->Range(1024, 32767)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Every game of the file imported: read, its moves read as chess and played through the move
// rules into a history, as Import PGN plays the one it is given.
void BM_ImportPgnFile(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string file = generatedFile(count);
    std::size_t imported = 0;
    std::size_t halfMoves = 0;
    for (auto _ : state) {
        FileByteSource source(file);
        PgnReader reader(source);
        PgnGame game;
        imported = 0;
        halfMoves = 0;
        while (reader.next(game)) {
            const PgnImport result = importPgnGame(game, Orientation::normal());
            imported += result.problem.empty() ? 1 : 0;
            halfMoves += game.moves.size();
        }
    }
    if (imported != static_cast<std::size_t>(count)) {
        state.SkipWithError("not every generated game was imported");
    }
    state.SetComplexityN(static_cast<std::int64_t>(halfMoves));
    state.counters["games"] = static_cast<double>(count);
    state.counters["half-moves"] = static_cast<double>(halfMoves);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(file)));
}
BENCHMARK(BM_ImportPgnFile)
    ->Arg(1250)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The reading alone, without the moves judged: what it costs to list a file's games.
void BM_ReadPgnFile(benchmark::State& state) {
    const std::string file = generatedFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        FileByteSource source(file);
        PgnReader reader(source);
        PgnGame game;
        std::size_t games = 0;
        while (reader.next(game, false)) {
            ++games;
        }
        benchmark::DoNotOptimize(games);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(file)));
}
BENCHMARK(BM_ReadPgnFile)->Arg(10000)->Unit(benchmark::kMillisecond);

// pgn-extract on the same generated file.
void BM_PgnExtractReadsGames(benchmark::State& state) {
    const std::string file = generatedFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (!runPgnExtract(file)) {
            state.SkipWithError("pgn-extract did not run (tools/setup installs it)");
            break;
        }
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PgnExtractReadsGames)
    ->UseRealTime()
    ->Arg(1250)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_PerftFromTheStart(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    std::uint64_t nodes = 0;
    for (auto _ : state) {
        nodes = perft(ChessPosition::initial(), depth);
        benchmark::DoNotOptimize(nodes);
    }
    if (depth == 5 && nodes != 4865609) {
        state.SkipWithError("perft 5 counted the wrong number of nodes");
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PerftFromTheStart)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varnel::bench
