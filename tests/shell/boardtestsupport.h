// What the main window tests share: private settings, home and working folders; real mouse
// input on the board through the window; and an answerer for the modal windows a command opens.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "shell/application.h"
#include "shell/boardsquares.h"
#include "shell/mailcommands.h"
#include "shell/mainwindow.h"
#include "shell/movelistwidget.h"
#include "shell/passwordstore.h"
#include "shell/pieceimage.h"
#include "shell/promotiondialog.h"
#include "shell/titleedit.h"

namespace varnel::boardtest {

// The settings folder (XDG_CONFIG_HOME), HOME and the working folder (the error log and the
// saved games land there) all lie in one temporary folder of the test program.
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
        // No keyring service can answer: a test never reaches the user's own.
        qputenv(
            "DBUS_SESSION_BUS_ADDRESS",
            QByteArray("unix:path=") + QFile::encodeName(root.filePath(QStringLiteral("no-bus"))));
        QDir::setCurrent(workFolder());
    }
    QString workFolder() const { return QDir(m_root.path()).filePath(QStringLiteral("work")); }
    QString root() const { return m_root.path(); }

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
        window.game().history.reset();
        window.game().core.SideToMove = 0;
        WindowCommands commands = window.windowCommands();
        addMailCommands(commands, app, window, passwords);
        window.setWindowCommands(std::move(commands));
        window.open();
    }
    Application app;
    PasswordStore passwords;
    Board window;
};

// Mouse input that goes through the window as the window system's would: the press grabs the
// mouse for the cell under it, and the moves and the release go to that cell wherever the
// pointer is.
class BoardMouse {
  public:
    explicit BoardMouse(Board& board) : m_board(board) {}
    ~BoardMouse() { releaseHeld(); }

    QWindow* window() const { return m_board.windowHandle(); }
    // The centre of a cell in window coordinates.
    QPoint cellCentre(int cell) const {
        const QWidget* square = m_board.squares().cell(cell);
        return square->mapTo(&m_board, square->rect().center());
    }
    QPoint widgetCentre(const QWidget* widget) const {
        return widget->mapTo(&m_board, widget->rect().center());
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
    void releaseHeld() { release(); }

  private:
    Board& m_board;
    Qt::MouseButton m_held = Qt::NoButton;
    QPoint m_at;
};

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
