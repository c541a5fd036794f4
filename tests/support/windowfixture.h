// The window fixture of the desktop tests: private settings, home and working folders; real mouse
// input on the board through the window; what the board shows and paints; and an answerer for
// the modal windows a command opens.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/types.h"
#include "record/game.h"
#include "shell/application.h"
#include "shell/boardwidget.h"
#include "shell/mailcommands.h"
#include "shell/mainwindow.h"
#include "shell/movelistwidget.h"
#include "shell/passwordstore.h"
#include "shell/pieceimage.h"
#include "shell/piecepictures.h"
#include "shell/promotiondialog.h"
#include "shell/titleedit.h"

namespace varnel::boardtest {

// The settings folder (XDG_CONFIG_HOME), the state folder (XDG_STATE_HOME: the error log), HOME
// and the working folder (the saved games land there) all lie in one temporary folder of the
// test program.
class Folders {
  public:
    Folders() {
        m_root.setAutoRemove(true);
        const QDir root(m_root.path());
        root.mkpath(QStringLiteral("config"));
        root.mkpath(QStringLiteral("home"));
        root.mkpath(QStringLiteral("work"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))));
        qputenv("HOME", QFile::encodeName(root.filePath(QStringLiteral("home"))));
        qputenv("XDG_STATE_HOME", QFile::encodeName(root.filePath(QStringLiteral("state"))));
        // No keyring service can answer: a test never reaches the user's own.
        qputenv(
            "DBUS_SESSION_BUS_ADDRESS",
            QByteArray("unix:path=") + QFile::encodeName(root.filePath(QStringLiteral("no-bus"))));
        QDir::setCurrent(workFolder());
    }
    QString workFolder() const { return QDir(m_root.path()).filePath(QStringLiteral("work")); }
    QString root() const { return m_root.path(); }
    QString errorLog() const {
        return QDir(m_root.path()).filePath(QStringLiteral("state/varnel/vrnerror.log"));
    }

  private:
    QTemporaryDir m_root;
};

inline QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A fresh program state and main window with its mail commands, opened as at start-up and
// shown.
struct OpenWindow {
    OpenWindow() : window(app) {
        WindowCommands commands = window.windowCommands();
        addMailCommands(commands, app, window, passwords);
        window.setWindowCommands(std::move(commands));
        window.open();
    }
    Application app;
    PasswordStore passwords;
    MainWindow window;
};

// The lines of the move list as it shows them.
inline QStringList listLines(const MainWindow& window) {
    QStringList lines;
    for (int i = 0; i < window.moveList()->count(); ++i) {
        lines.append(window.moveList()->lineText(i));
    }
    return lines;
}

// What the square of a cell shows, as the game's board has it.
inline QString shown(MainWindow& window, int cell) {
    const std::optional<Cell> c = Cell::fromIndex(cell);
    return c ? QString::fromStdString(window.game().board.picture(*c).text()) : QString();
}

// A cell's rectangle in the client's coordinates.
inline QRect cellInClient(MainWindow& window, int cell) {
    BoardWidget& board = window.board();
    return board.cellRect(cell).translated(board.mapTo(window.centralWidget(), QPoint(0, 0)));
}

// What a widget paints of itself, on a transparent image of the given density.
inline QImage rendered(QWidget* widget, qreal ratio) {
    QImage image(widget->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// The largest difference of one colour channel between two images of the same size.
inline int largestDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (x.size() != y.size()) {
        // Neither "alike" nor "different" would be a true answer.
        qFatal("largestDifference: images of different sizes");
    }
    int largest = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            largest =
                std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

// The device pixels of a logical rectangle of an image drawn at the image's density.
inline QImage devicePart(const QImage& image, const QRect& logical) {
    const qreal r = image.devicePixelRatio();
    const QRect device(qRound(logical.x() * r), qRound(logical.y() * r),
                       qRound(logical.width() * r), qRound(logical.height() * r));
    QImage part = image.copy(device);
    part.setDevicePixelRatio(1.0);
    return part;
}

// Which piece the board paints on a cell, judged by its pixels: "" for the bare board, a piece
// letter, or "?" when the cell shows none of them. Each candidate is the board's art with the
// piece's picture centred in the cell; the edge lines, where neighbours overlap, are left out.
inline QString paintedLetter(BoardWidget& board, int cell) {
    const qreal ratio = board.devicePixelRatioF();
    const QImage painted = rendered(&board, ratio);
    const QRect inner = board.cellRect(cell).adjusted(2, 2, -2, -2);
    const QImage actual = devicePart(painted, inner);

    QImage bare(board.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    bare.setDevicePixelRatio(ratio);
    bare.fill(Qt::transparent);
    {
        QPainter painter(&bare);
        const QRect picture = board.boardPictureRect();
        painter.drawPixmap(picture.topLeft(), artPixmap(QStringLiteral("board"), picture.size(),
                                                        ratio, Qt::IgnoreAspectRatio));
        paintSpareSquare(painter, board.cellRect(SpareIndex),
                         boardPaint(board.colours(), board.palette()), board.scale());
    }
    const QStringList candidates{"", "K", "Q", "R", "B", "N", "P", "k", "q", "r", "b", "n", "p"};
    for (const QString& letter : candidates) {
        QImage expected = bare;
        if (!letter.isEmpty()) {
            QPainter painter(&expected);
            const QRect square = board.cellRect(cell);
            const int side = std::min(square.width(), square.height());
            const QPixmap piece = piecePixmap(letter.toStdString(), side, ratio);
            const QPointF centre = QRectF(square).center();
            painter.drawPixmap(centre - QPointF(side / 2.0, side / 2.0), piece);
        }
        if (largestDifference(actual, devicePart(expected, inner)) <= 2) {
            return letter;
        }
    }
    return QStringLiteral("?");
}

// Mouse input that goes through the window as the window system's would: the press grabs the
// mouse for the cell under it, and the moves and the release go to that cell wherever the
// pointer is.
class BoardMouse {
  public:
    explicit BoardMouse(MainWindow& window) : m_window(window) {}
    ~BoardMouse() { releaseHeld(); }

    QWindow* window() const { return m_window.windowHandle(); }
    // The centre of a cell in window coordinates.
    QPoint cellCentre(int cell) const {
        return boardPoint(m_window.board().cellRect(cell).center());
    }
    // A point of the board widget in window coordinates.
    QPoint boardPoint(QPoint inBoard) const { return m_window.board().mapTo(&m_window, inBoard); }
    QPoint widgetCentre(const QWidget* widget) const {
        return widget->mapTo(&m_window, widget->rect().center());
    }

    void press(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseMove(window(), at);
        QTest::mousePress(window(), button, Qt::NoModifier, at);
        m_held = button;
        m_at = at;
    }
    // Moves in small steps, as a hand does.
    void moveTo(QPoint to) {
        const QPoint from = m_at;
        constexpr int steps = 6;
        for (int s = 1; s <= steps; ++s) {
            QTest::mouseMove(window(), from + (to - from) * s / steps);
        }
        m_at = to;
    }
    void release() {
        if (m_held == Qt::NoButton) {
            return;
        }
        const Qt::MouseButton button = m_held;
        m_held = Qt::NoButton;
        QTest::mouseRelease(window(), button, Qt::NoModifier, m_at);
    }
    void drag(int from, int to) {
        press(cellCentre(from));
        moveTo(cellCentre(to));
        release();
    }
    // A press and a release on the same spot of a cell, without moving.
    void click(int cell) {
        press(cellCentre(cell));
        release();
    }
    // The same on any widget of the window: the window system sends it to that widget.
    void clickOn(const QWidget* widget) {
        press(widgetCentre(widget));
        release();
    }
    void releaseHeld() { release(); }

  private:
    MainWindow& m_window;
    Qt::MouseButton m_held = Qt::NoButton;
    QPoint m_at;
};

// Types text on the keyboard of window: each character goes to whichever control has the
// focus at that moment, as a typist's keys do.
inline void typeOnKeyboard(QWindow* window, const QString& text) {
    for (const QChar c : text) {
        QTest::keyClick(window, c.toLatin1());
    }
}

// Answers the modal windows that appear, in order, and notes what each one was. A modal window
// that no step expects is noted and closed, so that a test fails instead of hanging.
class ModalAnswerer : public QObject {
  public:
    using Action = std::function<void(QWidget*)>;

    ModalAnswerer() {
        m_poll.setInterval(10);
        connect(&m_poll, &QTimer::timeout, this, [this] { poll(); });
        m_poll.start();
    }

    void then(Action action) { m_steps.push_back(std::move(action)); }

    // Presses a button of the next message box.
    void answerMessage(QMessageBox::StandardButton button) {
        then([button](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box != nullptr && box->button(button) != nullptr) {
                box->button(button)->click();
            } else if (auto* dialog = qobject_cast<QDialog*>(w)) {
                dialog->reject();
            }
        });
    }
    // Cancels the next file dialog, or chooses path in it.
    void answerFileDialog(const QString& path) {
        then([path](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (dialog == nullptr || path.isEmpty()) {
                qobject_cast<QDialog*>(w)->reject();
                return;
            }
            // As a user types the name into the name field and presses Enter.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (name == nullptr) {
                dialog->reject();
                return;
            }
            name->setText(path);
            QMetaObject::invokeMethod(dialog, "accept");
        });
    }
    // Clicks piece k of the promotion chooser; -1 closes it by its close box.
    void answerPromotion(int k) {
        then([k](QWidget* w) {
            auto* chooser = qobject_cast<PromotionDialog*>(w);
            if (chooser == nullptr || k < 0) {
                w->close();
                return;
            }
            QWidget* image = chooser->image(k);
            QTest::mouseClick(image, Qt::LeftButton, Qt::NoModifier, image->rect().center());
        });
    }

    // One line per modal window seen: "message <icon>: <text>", "file dialog: <title>",
    // "promotion: <letters>", or the class name of anything else.
    QStringList seen;
    bool allAnswered() const { return m_steps.empty(); }
    // The last file dialog seen, as it was when it opened.
    QStringList lastFilters;
    QString lastSelectedFilter;
    QString lastSuffix;
    QString lastDirectory;
    QString lastInitialName;

  private:
    void poll() {
        QWidget* w = QApplication::activeModalWidget();
        if (w == nullptr || !w->isVisible()) {
            return;
        }
        if (w->property("answered").toBool()) {
            // A window that stays open long after its answer would hang the test: note it and
            // close it, so that the test fails instead.
            if (w->property("pollsSinceAnswer").toInt() == 100) {
                seen.append(QStringLiteral("still open: ") + describe(w));
                if (auto* dialog = qobject_cast<QDialog*>(w)) {
                    dialog->reject();
                } else {
                    w->close();
                }
            }
            w->setProperty("pollsSinceAnswer", w->property("pollsSinceAnswer").toInt() + 1);
            return;
        }
        w->setProperty("answered", true);
        seen.append(describe(w));
        if (m_steps.empty()) {
            w->close();
            return;
        }
        Action action = std::move(m_steps.front());
        m_steps.pop_front();
        action(w);
    }

    QString describe(QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            static const char* const icons[] = {"none", "information", "warning", "critical",
                                                "question"};
            return QStringLiteral("message %1 [%2]: %3")
                .arg(QLatin1String(icons[box->icon()]), box->windowTitle(), box->text());
        }
        if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
            lastFilters = dialog->nameFilters();
            lastSelectedFilter = dialog->selectedNameFilter();
            lastSuffix = dialog->defaultSuffix();
            lastDirectory = dialog->directory().absolutePath();
            // The name field as the user first sees it.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            lastInitialName = name != nullptr ? name->text() : QStringLiteral("(no name field)");
            return QStringLiteral("file dialog: ") + dialog->windowTitle();
        }
        if (auto* chooser = qobject_cast<PromotionDialog*>(w)) {
            QString letters;
            for (int k = 0; k < 4; ++k) {
                letters += QString::fromStdString(chooser->image(k)->letter());
            }
            return QStringLiteral("promotion [%1]: %2").arg(chooser->windowTitle(), letters);
        }
        return QString::fromLatin1(w->metaObject()->className());
    }

    QTimer m_poll;
    std::deque<Action> m_steps;
};

}  // namespace varnel::boardtest
