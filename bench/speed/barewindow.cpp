// The yardstick of the start-up figures: a Qt 6 program that shows an empty QMainWindow of a given
// size and then waits for its events, with nothing of Varnel in it.
//   bare_window [--text] [WIDTHxHEIGHT]
// With --text the window also shows one menu title and one line in its status bar: the least a
// window that shows any text does, so that what text costs (Qt's font database read through
// fontconfig, the font files, the glyphs) can be told apart. The yardstick is the window without.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QString>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    if (!arguments.isEmpty() && arguments.constFirst() == QStringLiteral("--text")) {
        arguments.removeFirst();
        window.menuBar()->addMenu(QStringLiteral("&File"));
        window.statusBar()->showMessage(QStringLiteral("White to move."));
    }
    if (!arguments.isEmpty()) {
        const QStringList size = arguments.constFirst().split(QLatin1Char('x'));
        if (size.size() == 2) {
            window.resize(size.at(0).toInt(), size.at(1).toInt());
        }
    }
    window.show();
    return QApplication::exec();
}
