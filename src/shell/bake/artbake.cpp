// Draws the pictures the main window shows at its design size into the file the program keeps
// them in (shell/bakedart.h), by the program's own drawing of the art.
//   art_bake ART_FOLDER OUTPUT_FILE
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

#include "shell/artrender.h"
#include "shell/bakedart.h"

namespace {

struct Picture {
    const char* name;
    int width;
    int height;
    Qt::AspectRatioMode mode;
};

// What a start shows at the design size on a screen of 96 dots per inch: the window icon at the
// sizes the title bar is handed, the tool buttons, the switch, the board and the pieces.
constexpr Picture Pictures[] = {
    {"icon", 16, 16, Qt::KeepAspectRatio},      {"icon", 32, 32, Qt::KeepAspectRatio},
    {"icon", 64, 64, Qt::KeepAspectRatio},      {"icon", 128, 128, Qt::KeepAspectRatio},
    {"open", 32, 32, Qt::KeepAspectRatio},      {"mail", 32, 32, Qt::KeepAspectRatio},
    {"options", 32, 32, Qt::KeepAspectRatio},   {"exit", 32, 32, Qt::KeepAspectRatio},
    {"fetch", 32, 32, Qt::KeepAspectRatio},     {"switch", 21, 45, Qt::KeepAspectRatio},
    {"board", 288, 281, Qt::IgnoreAspectRatio}, {"wk", 33, 33, Qt::KeepAspectRatio},
    {"wq", 33, 33, Qt::KeepAspectRatio},        {"wr", 33, 33, Qt::KeepAspectRatio},
    {"wb", 33, 33, Qt::KeepAspectRatio},        {"wn", 33, 33, Qt::KeepAspectRatio},
    {"wp", 33, 33, Qt::KeepAspectRatio},        {"bk", 33, 33, Qt::KeepAspectRatio},
    {"bq", 33, 33, Qt::KeepAspectRatio},        {"br", 33, 33, Qt::KeepAspectRatio},
    {"bb", 33, 33, Qt::KeepAspectRatio},        {"bn", 33, 33, Qt::KeepAspectRatio},
    {"bp", 33, 33, Qt::KeepAspectRatio},
};

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: art_bake ART_FOLDER OUTPUT_FILE\n");
        return 2;
    }
    // No screen is needed to draw into pixmaps.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QByteArray out;
    for (const Picture& p : Pictures) {
        const QString name = QString::fromLatin1(p.name);
        const QPixmap picture =
            varnel::renderArt(folder + QStringLiteral("/") + name + QStringLiteral(".svg"),
                              QSize(p.width, p.height), p.mode);
        if (picture.isNull()) {
            std::fprintf(stderr, "art_bake: %s does not draw\n", p.name);
            return 1;
        }
        varnel::appendBakedArt(out, name, p.mode, picture.toImage());
    }
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size()) {
        std::fprintf(stderr, "art_bake: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
