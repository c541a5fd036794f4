// How long the desktop program takes from its start to the position shown: the state, the main
// window and its opening, and, for a game opened at start, the file read and replayed. A replay
// yields twice per half-move, so this is where a repaint per half-move would show.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <fstream>
#include <string>

#include "record/game.h"
#include "shell/application.h"
#include "shell/mainwindow.h"

namespace {

// Knights out and back (1. g1-f3 g8-f6 2. f3-g1 f6-g8 ...): every half-move is legal at any
// length.
std::string shuffleGame(int records) {
    static const char* const lines[2][2] = {
        {"62,45,\"N\",\"\",\"False\",\"g1-f3\"", "6,21,\"n\",\"\",\"False\",\"g8-f6\""},
        {"45,62,\"N\",\"\",\"False\",\"f3-g1\"", "21,6,\"n\",\"\",\"False\",\"f6-g8\""},
    };
    std::string text = "\"varnel file starts here:\"\r\n\"Knights\"\r\n0\r\n";
    text += std::to_string(records) + "\r\n";
    for (int n = 0; n < records; ++n) {
        text += std::string(lines[n % 2][0]) + "\r\n" + lines[n % 2][1] + "\r\n";
    }
    text += "0,\"\",\"\",0,\"\",0,0,0\r\n\"varnel file ends here:\"\r\n";
    return text;
}

// Start-up as main does it; records < 0 starts without a game file.
void startToPositionShown(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    const std::string name = "game" + std::to_string(records) + ".vrn";
    if (records >= 0) {
        std::ofstream(name, std::ios::binary) << shuffleGame(records);
    }
    for (auto _ : state) {
        varnel::Application app;
        varnel::MainWindow window(app);
        window.open();
        if (records >= 0) {
            window.fileCommands().openPath(name);
        }
        // The window's first paint, with the position on it.
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(window.game().history.lastIndex());
        if (window.game().history.lastIndex() != std::max(records, 0)) {
            state.SkipWithError("the game was not opened");
            break;
        }
    }
}

BENCHMARK(startToPositionShown)
    ->ArgName("records")
    ->Arg(-1)
    ->Arg(0)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // A folder of the run's own for the settings, the working folder and the game files.
    QTemporaryDir folder;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.path()));
    QDir::setCurrent(folder.path());
    QApplication app(argc, argv);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
