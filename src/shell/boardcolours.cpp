/*
 * Turns a board colour choice into the colours to paint with, into a short text name and back
 * again, and picks the choice to show. A recognised name wins; otherwise the desktop decides,
 * through the GTK_THEME variable and then the Qt style's name. No state is kept here, so each call
 * reads the environment, style or palette afresh.
 */
#include "shell/boardcolours.h"

#include <QApplication>
#include <QString>
#include <QStyle>

#include <cstdlib>

namespace varnel {

namespace {

// "High-Contrast_Inverse" reads as "highcontrastinverse".
bool namesHighContrast(const QString& name) {
    QString letters;
    for (const QChar c : name) {
        if (c.isLetter()) {
            letters.append(c.toLower());
        }
    }
    return letters.contains(QLatin1String("highcontrast"));
}

}  // namespace

BoardPaint boardPaint(BoardColours colours, const QPalette& palette) {
    BoardPaint paint;
    paint.labels = palette.color(QPalette::WindowText);
    // These marks suit the wood and plain boards; the high-contrast case below overwrites them, so
    // they must be set before the switch.
    paint.lastMove = QColor(232, 178, 24);
    paint.held = QColor(36, 112, 224);
    paint.hint = QColor(24, 112, 48, 170);
    switch (colours) {
        case BoardColours::Wood:
            paint.frame = QColor(120, 72, 36);
            paint.light = QColor(238, 210, 160);
            paint.dark = QColor(176, 122, 72);
            break;
        case BoardColours::Plain:
            paint.frame = QColor(96, 96, 96);
            paint.light = QColor(240, 236, 220);
            paint.dark = QColor(150, 168, 184);
            break;
        case BoardColours::HighContrast:
            // The squares stay white and a mid grey whatever the palette: the pieces' dark
            // outlines, and the white pieces' bodies, need them so. The rest is the desktop's.
            paint.frame = palette.color(QPalette::Window);
            paint.light = QColor(255, 255, 255);
            paint.dark = QColor(140, 140, 140);
            // The last move and the held piece share one colour here, so only the shape of their
            // marks tells them apart.
            paint.lastMove = palette.color(QPalette::Highlight);
            paint.held = palette.color(QPalette::Highlight);
            paint.hint = palette.color(QPalette::WindowText);
            break;
    }
    return paint;
}

std::string boardColoursName(BoardColours colours) {
    switch (colours) {
        case BoardColours::Wood:
            return "wood";
        case BoardColours::Plain:
            return "plain";
        case BoardColours::HighContrast:
            return "contrast";
    }
    return "wood";
}

// Matches exactly, case included: "contrast" gives HighContrast, "Contrast" gives nothing. A new
// colour choice must join this list, or its name won't read back.
std::optional<BoardColours> boardColoursNamed(std::string_view name) {
    for (const BoardColours c :
         {BoardColours::Wood, BoardColours::Plain, BoardColours::HighContrast}) {
        if (name == boardColoursName(c)) {
            return c;
        }
    }
    return std::nullopt;
}

bool desktopHighContrast() {
    if (const char* theme = std::getenv("GTK_THEME"); theme != nullptr) {
        if (namesHighContrast(QString::fromLocal8Bit(theme))) {
            return true;
        }
    }
    // Reached also when GTK_THEME is set but names another theme.
    const QStyle* style = QApplication::style();
    return style != nullptr && namesHighContrast(style->name());
}

BoardColours boardColoursToShow(std::string_view kept) {
    // "plain" stays plain even on a high-contrast desktop; empty or unknown text leaves it to the
    // desktop.
    if (const std::optional<BoardColours> chosen = boardColoursNamed(kept)) {
        return *chosen;
    }
    return desktopHighContrast() ? BoardColours::HighContrast : BoardColours::Wood;
}

}  // namespace varnel
