// Times one move and one take back in the desktop program's main window, as a player makes them:
// a press on a piece, the pointer moved in small steps, the release on the target, then Edit >
// Take back of that move; each until the window has handled everything it was sent and painted
// (no event is left to process). The game is a game file opened at start, or a new game.
//   window_moves [--repeat N] [FILE]
// Prints one line: the medians "move_ms takeback_ms move_cpu_ms takeback_cpu_ms" and the number
// of records the take back left. It uses the platform Qt is given (xcb on an X server, or
// offscreen).
#include <time.h>

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/orientation.h"
#include "record/chessreading.h"
#include "record/game.h"
#include "shell/application.h"
#include "shell/boardwidget.h"
#include "shell/mainwindow.h"

namespace {

using namespace varnel;

double processMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Everything the window was sent, and everything that follows from it (repaints, the status
// line's queued update), handled.
void settle() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    do {
        QCoreApplication::sendPostedEvents();
    } while (dispatcher->processEvents(QEventLoop::AllEvents));
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// A legal chess move of the side to move that needs no question (no promotion) and that the
// move rules play as chess does (no castling, no en passant).
ChessMove plainMove(const Game& game) {
    const ChessReading reading =
        readAsChess(game.history.records(), game.board.position().orientation);
    for (const ChessMove& move : reading.position.legalMoves()) {
        const Piece piece = reading.position.pieceAt(move.from);
        if (!move.promotion && !reading.position.isCastling(move) &&
            !(piece.is(PieceKind::Pawn) && chessFile(move.from) != chessFile(move.to) &&
              reading.position.pieceAt(move.to).isEmpty())) {
            return move;
        }
    }
    std::fprintf(stderr, "window_moves: no plain move in the game's position\n");
    std::exit(1);
}

}  // namespace

int main(int argc, char* argv[]) {
    QTemporaryDir folder;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.path()));
    qputenv("XDG_STATE_HOME", QFile::encodeName(folder.path()));
    QApplication application(argc, argv);
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    int repeat = 15;
    if (arguments.size() >= 2 && arguments.first() == QStringLiteral("--repeat")) {
        repeat = std::max(1, arguments.at(1).toInt());
        arguments.remove(0, 2);
    }
    const QString file = arguments.isEmpty() ? QString() : QDir(arguments.first()).absolutePath();

    Application app;
    MainWindow window(app);
    window.open();
    if (!file.isEmpty()) {
        window.fileCommands().openPath(QFile::encodeName(file).toStdString());
    }
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "window_moves: the window was not shown\n");
        return 1;
    }
    settle();

    Game& game = window.game();
    const Orientation orientation = game.board.position().orientation;
    const ChessMove move = plainMove(game);
    BoardWidget& board = window.board();
    QWindow* handle = window.windowHandle();
    const auto centre = [&](int square) {
        const int cell = cellOfChessSquare(square, orientation).index();
        return board.mapTo(&window, board.cellRect(cell).center());
    };
    const QPoint from = centre(move.from);
    const QPoint to = centre(move.to);
    QAction* takeBack = window.findChild<QAction*>(QStringLiteral("menu_et"));
    const Side mover = game.board.position().sideToMove;

    std::vector<double> moveWall, moveCpu, backWall, backCpu;
    for (int k = 0; k < repeat; ++k) {
        QElapsedTimer wall;
        double cpu = processMilliseconds();
        wall.start();
        QTest::mouseMove(handle, from);
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, from);
        constexpr int steps = 6;
        for (int s = 1; s <= steps; ++s) {
            QTest::mouseMove(handle, from + (to - from) * s / steps);
        }
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, to);
        settle();
        moveWall.push_back(static_cast<double>(wall.nsecsElapsed()) / 1e6);
        moveCpu.push_back(processMilliseconds() - cpu);
        if (game.board.hold() || game.board.position().sideToMove == mover) {
            std::fprintf(stderr, "window_moves: the move was not made\n");
            return 1;
        }

        cpu = processMilliseconds();
        wall.restart();
        takeBack->trigger();
        settle();
        backWall.push_back(static_cast<double>(wall.nsecsElapsed()) / 1e6);
        backCpu.push_back(processMilliseconds() - cpu);
    }
    std::printf("%.3f %.3f %.3f %.3f %d\n", median(moveWall), median(backWall), median(moveCpu),
                median(backCpu), game.history.lastIndex());
    return 0;
}
