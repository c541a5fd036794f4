#include "shell/helpwindow.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QScreen>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include "shell/centerwindow.h"
#include "shell/piecepictures.h"

namespace varnel {

namespace {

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

    const QFontMetrics metrics(font());
    resize(metrics.averageCharWidth() * 90, metrics.height() * 36);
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

void HelpWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_centred) {
        m_centred = true;
        centerWindow(this);
    }
}

void showHelpContents(QWidget* parent) {
    QPointer<HelpWindow>& window = theHelpWindow();
    if (window.isNull()) {
        window = new HelpWindow(parent);
        window->setAttribute(Qt::WA_DeleteOnClose);
    } else {
        window->showContents();
    }
    window->show();
    window->raise();
    window->activateWindow();
}

HelpWindow* openHelpWindow() {
    return theHelpWindow().data();
}

}  // namespace varnel
