#include "shell/centerwindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cassert>
#include <cmath>

namespace varnel {

void centerWindow(QWidget* window) {
    assert(window != nullptr);
    QScreen* screen = window->screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;  // no screen at all: there is nothing to centre on
    }
    const QRect area = screen->geometry();
    const QRect room = screen->availableGeometry();
    // The outer size: before the window is first shown the frame is not known yet, and the
    // frame geometry then equals the client geometry.
    const QSize outer = window->frameGeometry().size();
    const double left = area.width() / 2.0 - outer.width() / 2.0;
    const double top = area.height() / 2.0 - outer.height() / 2.0;
    int x = area.x() + static_cast<int>(std::lround(left));
    int y = area.y() + static_cast<int>(std::lround(top));
    // Right and bottom edges first, so that a window larger than the room keeps its top left
    // corner in it.
    x = std::max(std::min(x, room.x() + room.width() - outer.width()), room.x());
    y = std::max(std::min(y, room.y() + room.height() - outer.height()), room.y());
    window->move(x, y);
}

}  // namespace varnel
