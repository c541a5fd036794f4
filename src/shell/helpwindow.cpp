/*
 * Shows the bundled help pages in a separate window with buttons for the contents, back, forward
 * and close. The text browser holds the page and the history, and its signals drive the rest:
 * clicked links go through follow, a new page renews the title, and the back and forward buttons
 * are enabled as the history allows. showHelpContents opens the window or reuses the one already
 * open. On its first showing the window places itself beside the main window.
 */
#include "shell/helpwindow.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "shell/centerwindow.h"
#include "shell/piecepictures.h"

namespace varnel {

namespace {

// The QPointer becomes null by itself when the window is deleted, so a window that is gone is
// never mistaken for an open one.
QPointer<HelpWindow>& theHelpWindow() {
    static QPointer<HelpWindow> window;
    return window;
}

QToolButton* navigationButton(const QString& caption, const char* name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(caption);
    button->setObjectName(QLatin1String(name));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(false);
    return button;
}

}  // namespace

QUrl HelpWindow::contentsUrl() {
    return QUrl(QStringLiteral("qrc:/help/index.html"));
}

// Qt::Window makes this a top-level window although it has a parent, which still owns it and
// deletes it.
HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    initArtResources();
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowIcon(artIcon(QStringLiteral("icon")));

    auto* contents = navigationButton(QStringLiteral("&Contents"), "cmdContents", this);
    m_back = navigationButton(QStringLiteral("&Back"), "cmdBack", this);
    m_forward = navigationButton(QStringLiteral("&Forward"), "cmdForward", this);
    auto* close = navigationButton(QStringLiteral("C&lose"), "cmdClose", this);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    m_browser->setAccessibleName(QStringLiteral("Help page"));
    // Links are followed here, not by the browser: only the bundled pages may be shown.
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);

    connect(contents, &QToolButton::clicked, this, &HelpWindow::showContents);
    connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(close, &QToolButton::clicked, this, &QWidget::close);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpWindow::follow);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpWindow::showTitle);
    m_back->setEnabled(false);
    m_forward->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(m_back);
    buttons->addWidget(m_forward);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* column = new QVBoxLayout(this);
    column->addLayout(buttons);
    column->addWidget(m_browser);

    // Measured in the font's own units, about 90 characters by 36 lines, so the window grows with
    // the font.
    const QFontMetrics metrics(font());
    resize(metrics.averageCharWidth() * 90, metrics.height() * 36);
    // Comes after the connections, so that loading the first page already sets the window title.
    showContents();
}

void HelpWindow::showContents() {
    m_browser->setSource(contentsUrl());
}

void HelpWindow::follow(const QUrl& link) {
    const QUrl target = m_browser->source().resolved(link);
    if (target.scheme() == QLatin1String("qrc") &&
        target.path().startsWith(QStringLiteral("/help/"))) {
        m_browser->setSource(target);
    }
}

void HelpWindow::showTitle() {
    const QString title = m_browser->documentTitle();
    setWindowTitle(title.isEmpty() ? QStringLiteral("Varnel Help")
                                   : QStringLiteral("Varnel Help - %1").arg(title));
}

// QRect::right() is the last pixel inside, hence each + 1. In a room 1920 wide starting at 0, a
// main window at 100 and 800 wide leaves 1020 on the right and 100 on the left. Help 700 wide goes
// to 900; help 1100 wide fits neither side and goes to 820, covering 80 pixels of the main window.
QPoint HelpWindow::placeBeside(const QRect& beside, const QSize& size, const QRect& room) {
    const int roomRight = room.right() + 1 - (beside.right() + 1);
    const int roomLeft = beside.left() - room.left();
    int left = 0;
    if (size.width() <= roomRight) {
        left = beside.right() + 1;
    } else if (size.width() <= roomLeft) {
        left = beside.left() - size.width();
    } else {
        // Neither side has room: it overlaps as little of the main window as the screen allows.
        left = roomRight >= roomLeft ? room.right() + 1 - size.width() : room.left();
    }
    // The far edge is limited first and the near edge last, so a window larger than the room keeps
    // its top left corner inside.
    left = std::max(room.left(), std::min(left, room.right() + 1 - size.width()));
    const int top = std::max(room.top(), std::min(beside.top(), room.bottom() + 1 - size.height()));
    return {left, top};
}

void HelpWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_placed) {
        return;
    }
    // Placed once only, so a later show leaves the window where the user moved it.
    m_placed = true;
    QWidget* main = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    const QScreen* screen = main != nullptr ? main->screen() : nullptr;
    // Without a visible main window there is nothing to stand beside, so the help is centred on
    // the screen.
    if (main == nullptr || screen == nullptr || !main->isVisible()) {
        centerWindow(this);
        return;
    }
    move(placeBeside(main->frameGeometry(), frameGeometry().size(), screen->availableGeometry()));
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The parent counts only when a window is created; a window already open keeps its own and returns
// to the contents page.
void showHelpContents(QWidget* parent) {
    QPointer<HelpWindow>& window = theHelpWindow();
    if (window.isNull()) {
        window = new HelpWindow(parent);
        // Closing deletes the window, which empties the shared pointer, so the next call builds a
        // new one with a fresh history and position.
        window->setAttribute(Qt::WA_DeleteOnClose);
    } else {
        window->showContents();
    }
    window->show();
    // A window already open may lie behind others, and show alone would not bring it forward.
    window->raise();
    window->activateWindow();
}

// Null when no help window exists; the caller does not own the result.
HelpWindow* openHelpWindow() {
    return theHelpWindow().data();
}

}  // namespace varnel
