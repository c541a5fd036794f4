// How listing the desk grows with the number of games, and what one game's change costs: the
// list stats every file and reads again only those that changed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "desk/desk.h"
#include "desk/desklisting.h"
#include "desk/gamesummary.h"
#include "record/gamefileformat.h"

namespace varnel::bench {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t Jan1 = 1798761600;  // 2027-01-01

// Knights out and back: 1. g1-f3 g8-f6 2. f3-g1 f6-g8, every half-move legal.
std::vector<MoveRecord> knightRecords(int n) {
    static const HalfMove Out[2] = {{62, 45, "N", "", "False", "g1-f3"},
                                    {6, 21, "n", "", "False", "g8-f6"}};
    static const HalfMove Back[2] = {{45, 62, "N", "", "False", "f3-g1"},
                                     {21, 6, "n", "", "False", "f6-g8"}};
    std::vector<MoveRecord> records(1);
    for (int k = 0; k < n; ++k) {
        const HalfMove* pair = k % 2 == 0 ? Out : Back;
        records.push_back(MoveRecord{{pair[0], pair[1]}});
    }
    return records;
}

void writeGame(const fs::path& path, int records, const std::string& title) {
    GameFileContent content;
    content.title = title;
    content.records = knightRecords(records);
    content.mail.Recipient = "opponent@example.org";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << gameFileText(content);
}

// A desk of n games of 10 to 59 moves, each file on disk and its row made from it.
class DeskOfGames {
  public:
    explicit DeskOfGames(int n)
        : m_folder(fs::temp_directory_path() /
                   ("varnel-desk-bench-" + std::to_string(::getpid()) + "-" + std::to_string(n))) {
        fs::create_directories(m_folder / "games");
        Desk desk(deskPath());
        for (int k = 0; k < n; ++k) {
            const fs::path file = gamePath(k);
            writeGame(file, 10 + k % 50, "Game " + std::to_string(k));
            const GameSummaryReading reading = readGameSummary(file.string());
            desk.join(file.string(), *reading.summary, *fileStampOf(file.string()), Jan1 + k);
        }
    }
    ~DeskOfGames() {
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }
    DeskOfGames(const DeskOfGames&) = delete;
    DeskOfGames& operator=(const DeskOfGames&) = delete;

    std::string deskPath() const { return (m_folder / "desk.sqlite").string(); }
    fs::path gamePath(int k) const { return m_folder / "games" / (std::to_string(k) + ".vrn"); }

  private:
    fs::path m_folder;
};

// Opening the desk and listing it as varnel-cli desk does: every row, every file's stamp, the
// order. No file changed, so none is read.
void BM_ListUnchangedDesk(benchmark::State& state) {
    const DeskOfGames games(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Desk desk(games.deskPath());
        DeskRefresh refresh = refreshedRows(desk, desk.games());
        const std::vector<DeskRow> rows = listedRows(std::move(refresh.rows), false);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ListUnchangedDesk)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// The same after one game got a move elsewhere: that file alone is read again and its row
// written back.
void BM_ListDeskWithOneChangedGame(benchmark::State& state) {
    const DeskOfGames games(static_cast<int>(state.range(0)));
    int length = 60;
    for (auto _ : state) {
        state.PauseTiming();
        writeGame(games.gamePath(7), length++, "Game 7");
        state.ResumeTiming();
        Desk desk(games.deskPath());
        DeskRefresh refresh = refreshedRows(desk, desk.games());
        const std::vector<DeskRow> rows = listedRows(std::move(refresh.rows), false);
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_ListDeskWithOneChangedGame)->Arg(1000)->Unit(benchmark::kMillisecond);

// What a save adds in varnel-cli: the desk opened and one row made from the game in memory.
void BM_JoinOneGame(benchmark::State& state) {
    const DeskOfGames games(static_cast<int>(state.range(0)));
    const GameSummary summary =
        summarizeGame(knightRecords(40), Orientation::normal(), "Game 3", "opponent@example.org");
    const std::string file = games.gamePath(3).string();
    std::int64_t now = Jan1 + 100 * 86400;
    for (auto _ : state) {
        Desk desk(games.deskPath());
        benchmark::DoNotOptimize(desk.join(file, summary, *fileStampOf(file), now++));
    }
}
BENCHMARK(BM_JoinOneGame)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varnel::bench
