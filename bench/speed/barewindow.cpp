// The yardstick of the start-up figures: a Qt 6 program that shows an empty QMainWindow of a given
// size and then waits for its events, with nothing of Varnel in it.
//   bare_window [WIDTHxHEIGHT]
#include <QApplication>
#include <QMainWindow>
#include <QString>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1) {
        const QStringList size = arguments.at(1).split(QLatin1Char('x'));
        if (size.size() == 2) {
            window.resize(size.at(0).toInt(), size.at(1).toInt());
        }
    }
    window.show();
    return QApplication::exec();
}
