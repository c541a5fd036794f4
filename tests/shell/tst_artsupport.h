// What the tests of the pictures, the About, licence and help windows share: a private settings
// and working folder, and a script that answers the modal windows a command opens.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <utility>

namespace varnel::arttest {

// A folder of its own for one test program: the settings folder (XDG_CONFIG_HOME), the state
// folder (XDG_STATE_HOME: the error log) and the working folder lie inside it. Made before the
// QApplication.
class Environment {
  public:
    Environment() {
        QDir(m_root.path()).mkpath(QStringLiteral("config"));
        QDir(m_root.path()).mkpath(QStringLiteral("work"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configFolder()));
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_root.filePath(QStringLiteral("state"))));
        QDir::setCurrent(workFolder());
    }

    QString configFolder() const { return m_root.filePath(QStringLiteral("config")); }
    QString workFolder() const { return m_root.filePath(QStringLiteral("work")); }

  private:
    QTemporaryDir m_root;
};

// Answers modal windows as they come up: each step waits for a modal window of the given object
// name (or class, for windows without a name) to be on top, then acts on it. A step that never
// finds its window leaves the script unfinished, which the test checks.
class ModalScript : public QObject {
  public:
    using Action = std::function<void(QWidget*)>;

    ModalScript() {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }

    ModalScript& on(const char* nameOrClass, Action action) {
        m_steps.push_back({QString::fromLatin1(nameOrClass), std::move(action)});
        return *this;
    }

    bool finished() const { return m_steps.empty(); }
    // The object names (or classes) of the windows answered so far, in order.
    const QStringList& answered() const { return m_answered; }

  private:
    struct Step {
        QString window;
        Action action;
    };

    void poll() {
        if (m_steps.empty()) {
            return;
        }
        QWidget* top = QApplication::activeModalWidget();
        if (top != m_top) {
            // A window came up or went away: the one now on top may be answered once more.
            m_top = top;
            m_armed = true;
        }
        if (top == nullptr || !top->isVisible() || !m_armed) {
            return;
        }
        const Step& step = m_steps.front();
        if (top->objectName() != step.window &&
            !top->inherits(step.window.toLatin1().constData())) {
            return;
        }
        m_armed = false;
        auto current = std::make_shared<Step>(std::move(m_steps.front()));
        m_steps.pop_front();
        m_answered.append(current->window);
        // Acted on from a posted call, not from inside the timer: an action that opens the next
        // modal window runs its loop there, and a timer does not fire inside its own handler.
        QPointer<QWidget> target(top);
        QMetaObject::invokeMethod(
            this,
            [current, target] {
                if (!target.isNull()) {
                    current->action(target.data());
                }
            },
            Qt::QueuedConnection);
    }

    QTimer m_timer;
    std::deque<Step> m_steps;
    QPointer<QWidget> m_top;
    bool m_armed = false;
    QStringList m_answered;
};

// The child button of window with the given object name or, failing that, the given text.
inline QAbstractButton* buttonOf(QWidget* window, const QString& nameOrText) {
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->objectName() == nameOrText || button->text() == nameOrText) {
            return button;
        }
    }
    return nullptr;
}

}  // namespace varnel::arttest
