// What the mail window tests share: a private settings and working folder with no keyring in
// reach, a driver that answers the modal windows a command opens, and small readers of the
// settings file.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace varnel::mailtest {

// A folder of its own for one test program: the settings folder (XDG_CONFIG_HOME), the state
// folder (XDG_STATE_HOME: the error log) and the working folder lie inside it, and the session bus
// points at a socket that does not exist, so no keyring service can answer. Made before the
// QApplication.
class Environment {
  public:
    Environment() {
        m_root.setAutoRemove(true);
        QDir(m_root.path()).mkpath(QStringLiteral("config"));
        QDir(m_root.path()).mkpath(QStringLiteral("work"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configFolder()));
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_root.filePath(QStringLiteral("state"))));
        qputenv("DBUS_SESSION_BUS_ADDRESS",
                QByteArray("unix:path=") + QFile::encodeName(m_root.filePath("no-bus")));
        QDir::setCurrent(workFolder());
    }

    QString configFolder() const { return m_root.filePath(QStringLiteral("config")); }
    QString workFolder() const { return m_root.filePath(QStringLiteral("work")); }
    QString root() const { return m_root.path(); }

  private:
    QTemporaryDir m_root;
};

// The whole content of a file; empty when it does not exist.
inline QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

// The keys of one section of an initialisation file, in file order, with their values.
inline std::vector<std::pair<QString, QString>> sectionOf(const QByteArray& bytes,
                                                          const QString& section) {
    std::vector<std::pair<QString, QString>> entries;
    bool inside = false;
    for (QByteArray line : bytes.split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[')) {
            inside = QString::fromUtf8(line) == QLatin1Char('[') + section + QLatin1Char(']');
        } else if (inside && line.contains('=')) {
            const qsizetype eq = line.indexOf('=');
            entries.emplace_back(QString::fromUtf8(line.left(eq)),
                                 QString::fromUtf8(line.mid(eq + 1)));
        }
    }
    return entries;
}

inline QStringList keysOf(const std::vector<std::pair<QString, QString>>& entries) {
    QStringList keys;
    for (const auto& entry : entries) {
        keys.append(entry.first);
    }
    return keys;
}

// One modal window as the driver met it.
struct ModalSeen {
    QString name;  // object name, or the class for the toolkit's own dialogs
    QString title;
    QString text;  // a message box's text
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Answers the modal windows a command opens, one expected window at a time, in order. A window
// that was not expected, or that comes after the expected ones, is recorded and closed, so a
// wrong turn fails the test instead of hanging it.
class ModalDriver : public QObject {
  public:
    using Action = std::function<void(QWidget*)>;

    // Windows already open when the driver starts belong to the test itself and are left alone.
    ModalDriver() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible()) {
                m_before.append(w);
            }
        }
        connect(&m_poll, &QTimer::timeout, this, [this] { poll(); });
        m_poll.start(10);
    }

    // The next modal window must have this object name (or be a QMessageBox, QFileDialog or
    // QInputDialog when `name` is that class name); `action` answers it and must close it or
    // make it close.
    void expect(const QString& name, Action action) {
        m_steps.emplace_back(name, std::move(action));
    }

    // A window that may or may not be met (one that closes by itself, like the progress
    // window): left alone, and not taken for an expected one.
    void allow(const QString& name) { m_allowed.append(name); }

    bool allAnswered() const { return m_steps.empty(); }
    const std::vector<ModalSeen>& seen() const { return m_seen; }
    const QStringList& unexpected() const { return m_unexpected; }
    QStringList seenNames() const {
        QStringList names;
        for (const ModalSeen& s : m_seen) {
            names.append(s.name);
        }
        return names;
    }

  private:
    static QString nameOf(QWidget* w) {
        for (const char* cls : {"QMessageBox", "QFileDialog", "QInputDialog"}) {
            if (w->inherits(cls) &&
                (w->objectName().isEmpty() || QLatin1String(cls) == "QMessageBox")) {
                return QLatin1String(cls);
            }
        }
        return w->objectName();
    }

    void poll() {
        QWidget* w = QApplication::activeModalWidget();
        if (w == nullptr || w == m_current || !w->isVisible() || m_before.contains(w)) {
            return;
        }
        m_current = w;
        ModalSeen s;
        s.name = nameOf(w);
        s.title = w->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            s.text = box->text();
            s.icon = box->icon();
        }
        m_seen.push_back(s);
        if (m_allowed.contains(s.name)) {
            return;
        }
        if (!m_steps.empty() && m_steps.front().first == s.name) {
            Action action = std::move(m_steps.front().second);
            m_steps.pop_front();
            action(w);
            return;
        }
        m_unexpected.append(s.name + QStringLiteral(": ") + s.text);
        if (auto* dialog = qobject_cast<QDialog*>(w)) {
            QMetaObject::invokeMethod(
                dialog, [dialog] { dialog->done(QDialog::Rejected); }, Qt::QueuedConnection);
        }
    }

    QTimer m_poll;
    QPointer<QWidget> m_current;
    std::deque<std::pair<QString, Action>> m_steps;
    std::vector<ModalSeen> m_seen;
    QStringList m_unexpected;
    QStringList m_allowed;
    QList<QPointer<QWidget>> m_before;
};

// A click that happens once the current event has been handled: for buttons that open another
// modal window, so that the driver's answer does not wait inside it.
inline void clickLater(QAbstractButton* button) {
    QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
}

// A click on a check box or option button where its box is drawn: a click in the middle of a
// wide one may miss its short caption.
inline void tick(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
}

// Answers a file chooser the way a user types a name: the full path into its name field, then
// Enter.
inline void chooseFile(QWidget* chooser, const QString& path) {
    auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (name == nullptr) {
        qFatal("the file chooser has no name field");
    }
    name->setText(path);
    QTest::keyClick(name, Qt::Key_Return);
}

// The child of `parent` with this object name. A missing control ends the test program, since
// no test of the window can go on without it.
template <class W>
W* child(const QObject* parent, const char* name) {
    W* w = parent->findChild<W*>(QLatin1String(name));
    if (w == nullptr) {
        qFatal("no control named %s", name);
    }
    return w;
}

}  // namespace varnel::mailtest
