#include "shell/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>

#include "app/gamestatus.h"
#include "app/settingsfile.h"
#include "core/orientation.h"
#include "record/game.h"
#include "record/replay.h"
#include "shell/aboutwindow.h"
#include "shell/application.h"
#include "shell/boardwidget.h"
#include "shell/centerwindow.h"
#include "shell/filedialogs.h"
#include "shell/helpwindow.h"
#include "shell/licensewindow.h"
#include "shell/messageboxes.h"
#include "shell/movelistwidget.h"
#include "shell/pgndialogs.h"
#include "shell/piecepictures.h"
#include "shell/titleedit.h"
#include "shell/windowlayout.h"

namespace varnel {

namespace {

constexpr const char* WindowSection = "window";
constexpr const char* WidthKey = "ClientWidth";
constexpr const char* HeightKey = "ClientHeight";

double screenDotsPerInch() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
}

QString fromText(const std::string& text) {
    return QString::fromStdString(text);
}

// The client area: it hands its resizes on, so that its parts can be placed anew.
class ClientArea : public QWidget {
  public:
    ClientArea(QWidget* parent, std::function<void()> resized)
        : QWidget(parent), m_resized(std::move(resized)) {}

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        m_resized();
    }

  private:
    std::function<void()> m_resized;
};

}  // namespace

MainWindow::MainWindow(Application& app, QWidget* parent)
    : QMainWindow(parent),
      m_app(app),
      m_dpi(screenDotsPerInch()),
      m_icon(artIcon(QStringLiteral("icon"))),
      m_chess(std::make_unique<ChessReader>()) {
    setObjectName(QStringLiteral("Board"));
    setWindowTitle(QStringLiteral("Varnel"));
    initArtResources();

    setCentralWidget(buildClient());
    buildMenus();

    Game& game = m_app.game();
    m_moveList->setHistory(&game.history);
    game.history.setListView(m_moveList);
    m_fileCommands = std::make_unique<FileCommands>(game, *this);
    m_title->setKeyFilter([this](char32_t ch) { return m_fileCommands->titleKeyPressed(ch); });
    // A title changed without a key press (the context menu's Paste, a drop) is a change too:
    // otherwise closing would ask nothing and the new title would be lost.
    connect(m_title, &QLineEdit::textEdited, this, [this] { m_app.game().board.setDirty(true); });
    connect(m_board, &BoardWidget::switchOfferChanged, this, [this] { showSwitch(); });
    showSwitch();
    m_pgnView = std::make_unique<ShellPgnView>(this);
    m_pgnCommands =
        std::make_unique<PgnCommands>(game, *m_fileCommands, *this, *m_pgnView, m_app.MailAccount);
    // Below the client, so that the board's layout keeps its design; the window grows by it.
    m_status = new QLabel(statusBar());
    m_status->setObjectName(QStringLiteral("status"));
    statusBar()->addWidget(m_status, 1);
    statusBar()->setSizeGripEnabled(false);
    statusBar()->setFixedHeight(layout::toPixels(layout::StatusLineHeight, m_dpi));
    // Queued: the history a command changes is complete only once the command has returned.
    connect(m_board, &BoardWidget::boardShown, this, &MainWindow::showStatus, Qt::QueuedConnection);

    // Resizable, never smaller than the design; maximised the board grows with it.
    const QSize design(layout::toPixels(layout::ClientWidth, m_dpi),
                       layout::toPixels(layout::ClientHeight, m_dpi));
    m_client->setMinimumSize(design);
    resize(sizeHint());
    placeClient();
}

MainWindow::~MainWindow() {
    Game& game = m_app.game();
    game.history.setListView(nullptr);
    m_pgnCommands.reset();
    m_fileCommands.reset();
    if (m_busy) {
        QApplication::restoreOverrideCursor();
    }
}

Game& MainWindow::game() {
    return m_app.game();
}

QToolButton* MainWindow::toolButton(QWidget* strip, int index, const char* name, const char* art,
                                    const QString& tip) {
    auto* button = new QToolButton(strip);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(layout::toPixels(layout::toolButtonRect(index), m_dpi));
    button->setIcon(artIcon(QLatin1String(art)));
    button->setIconSize(button->size() * 4 / 5);
    button->setToolTip(tip);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QWidget* MainWindow::buildClient() {
    auto* client = new ClientArea(this, [this] { placeClient(); });
    client->setObjectName(QStringLiteral("client"));
    m_client = client;

    auto* strip = new QFrame(client);
    strip->setObjectName(QStringLiteral("SSPanel1"));
    strip->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_strip = strip;
    QToolButton* open = toolButton(strip, 0, "cmdOpen", "open", QStringLiteral("Open"));
    m_cmdMail = toolButton(strip, 1, "cmdMail", "mail", QStringLiteral("Mail Send"));
    m_cmdOptions = toolButton(strip, 2, "SSCommand1", "options", QStringLiteral("Mail Options"));
    QToolButton* exit = toolButton(strip, 3, "cmdExit", "exit", QStringLiteral("Exit"));
    connect(open, &QToolButton::clicked, this, &MainWindow::openGame);
    connect(m_cmdMail, &QToolButton::clicked, this, &MainWindow::mailSend);
    connect(m_cmdOptions, &QToolButton::clicked, this, &MainWindow::mailOptions);
    connect(exit, &QToolButton::clicked, this, &QWidget::close);

    m_titleLabel = new QLabel(QStringLiteral("Title:"), client);
    m_title = new TitleEdit(client);
    m_titleLabel->setBuddy(m_title);

    m_listLabel = new QLabel(QStringLiteral("Move List:"), client);
    m_moveList = new MoveListWidget(client);
    m_listLabel->setBuddy(m_moveList);

    m_switch = new QToolButton(client);
    m_switch->setObjectName(QStringLiteral("switch"));
    m_switch->setIcon(artIcon(QStringLiteral("switch")));
    m_switch->setToolTip(QStringLiteral("Turn the board round"));
    m_switch->setFocusPolicy(Qt::NoFocus);
    connect(m_switch, &QToolButton::clicked, this, &MainWindow::switchSides);

    // The board comes last, so that the piece under the pointer is drawn above everything.
    m_board = new BoardWidget(m_app.game().board, client);
    return client;
}

void MainWindow::placeClient() {
    const layout::ClientPlacement p = layout::placeClient(m_client->size(), m_dpi);
    m_strip->setGeometry(p.toolbarStrip);
    m_titleLabel->setGeometry(p.titleLabel);
    m_title->setGeometry(p.titleBox);
    m_listLabel->setGeometry(p.moveListLabel);
    m_moveList->setGeometry(p.moveList);
    m_switch->setGeometry(p.switchButton);
    m_switch->setIconSize(m_switch->size() - QSize(4, 4));
    m_board->place(p.boardArea, p.scale, m_dpi);
}

void MainWindow::showSwitch() {
    m_switch->setVisible(m_app.game().board.switchOffered());
}

void MainWindow::showStatus() {
    if (m_board->askingPromotion() || m_app.game().board.hold()) {
        return;  // the end of the command shows the board again
    }
    const QString text = fromText(gameStatusText(m_app.game(), *m_chess));
    if (text != m_status->text()) {
        m_status->setText(text);
        // A narrow window may cut the line; the whole of it is a pointer's rest away.
        m_status->setToolTip(text);
    }
}

void MainWindow::buildMenus() {
    const auto menu = [this](const char* name, const QString& caption) {
        QMenu* m = menuBar()->addMenu(caption);
        m->setObjectName(QLatin1String(name));
        return m;
    };
    const auto item = [this](QMenu* m, const char* name, const QString& caption, auto slot) {
        QAction* a = m->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        // Also on the window itself, so that shortcuts work wherever the focus is.
        addAction(a);
        return a;
    };
    const auto separator = [](QMenu* m, const char* name) {
        m->addSeparator()->setObjectName(QLatin1String(name));
    };

    QMenu* file = menu("menu_f", QStringLiteral("&File"));
    item(file, "menu_fn", QStringLiteral("&New"), &MainWindow::newGame);
    item(file, "menu_fo", QStringLiteral("&Open"), &MainWindow::openGame);
    m_save = item(file, "menu_fs", QStringLiteral("&Save"), &MainWindow::saveGame);
    m_save->setEnabled(false);
    item(file, "menu_fa", QStringLiteral("Save &as"), &MainWindow::saveGameAs);
    separator(file, "menu_fdashpgn");
    item(file, "menu_fi", QStringLiteral("&Import PGN\u2026"), &MainWindow::importPgn);
    item(file, "menu_fp", QStringLiteral("Ex&port PGN\u2026"), &MainWindow::exportPgn);
    separator(file, "menu_fdash1");
    m_mailSetup = item(file, "menu_fm", QStringLiteral("&Mail Setup"), &MainWindow::mailSetup);
    m_openMail = item(file, "menu_fl", QStringLiteral("Open Mai&l\u2026"), &MainWindow::openMail);
    m_mailSend = item(file, "menu_fe", QStringLiteral("Mail S&end"), &MainWindow::mailSend);
    separator(file, "menu_fdash2");
    item(file, "menu_fx", QStringLiteral("E&xit"), &QWidget::close);

    QMenu* edit = menu("menu_e", QStringLiteral("&Edit"));
    QAction* takeBack = item(edit, "menu_et", QStringLiteral("&Take back"), &MainWindow::takeBack);
    takeBack->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    m_mailOptions =
        item(edit, "menu_eo", QStringLiteral("Mail &Options"), &MainWindow::mailOptions);
    m_mailOptions->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    m_pasteMail = item(edit, "menu_ep", QStringLiteral("&Paste Mail"), &MainWindow::pasteMail);
    item(edit, "menu_ec", QStringLiteral("&Copy PGN"), &MainWindow::copyPgn);

    QMenu* help = menu("menu_h", QStringLiteral("&Help"));
    m_helpContents = item(help, "menu_hc", QStringLiteral("&Contents"), &MainWindow::helpContents);
    m_license = item(help, "menu_hl", QStringLiteral("&License Information"), &MainWindow::license);
    separator(help, "menu_hdash1");
    m_about = item(help, "menu_ha", QStringLiteral("&About"), &MainWindow::about);

    // The help, licence and About windows need nothing but the window and the settings; the
    // mail windows are handed in by whoever owns what they need.
    WindowCommands commands;
    commands.helpContents = [this] { showHelpContents(this); };
    commands.license = [this] { showLicense(this, m_app.errors()); };
    commands.about = [this] { showAbout(this, m_app.settings()); };
    setWindowCommands(std::move(commands));
}

void MainWindow::setWindowCommands(WindowCommands commands) {
    m_commands = std::move(commands);
    m_mailSetup->setEnabled(bool(m_commands.mailSetup));
    m_mailSend->setEnabled(bool(m_commands.mailSend));
    m_cmdMail->setEnabled(bool(m_commands.mailSend));
    m_mailOptions->setEnabled(bool(m_commands.mailOptions));
    m_cmdOptions->setEnabled(bool(m_commands.mailOptions));
    m_openMail->setEnabled(bool(m_commands.openMail));
    m_pasteMail->setEnabled(bool(m_commands.pasteMail));
    m_helpContents->setEnabled(bool(m_commands.helpContents));
    m_license->setEnabled(bool(m_commands.license));
    m_about->setEnabled(bool(m_commands.about));
}

QSize MainWindow::keptClientSize() const {
    const SettingsFile& settings = m_app.settings();
    const SettingsFile::Command oneReading(settings);
    const int width = profileNumber(settings.GetProfile(WindowSection, WidthKey));
    const int height = profileNumber(settings.GetProfile(WindowSection, HeightKey));
    QSize size(layout::toPixels(std::max(width, layout::ClientWidth), m_dpi),
               layout::toPixels(std::max(height, layout::ClientHeight), m_dpi));
    // A size kept on a larger screen is cut to this one's.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize room = screen->availableSize() - (frameGeometry().size() - m_client->size());
        size = size.boundedTo(room).expandedTo(m_client->minimumSize());
    }
    return size;
}

void MainWindow::keepClientSize() {
    const auto twips = [this](int pixels) {
        return static_cast<int>(std::lround(pixels * 1440.0 / m_dpi));
    };
    SettingsFile& settings = m_app.settings();
    const SettingsFile::Command oneReading(settings);
    const QSize size = m_client->size();
    settings.WriteProfile(WindowSection, WidthKey, profileNumberText(twips(size.width())));
    settings.WriteProfile(WindowSection, HeightKey, profileNumberText(twips(size.height())));
}

void MainWindow::open() {
    m_ended = false;
    m_fileCommands->New();
    resize(size() - m_client->size() + keptClientSize());
    centerWindow(this);
    m_moveList->setTabStops(10);
    show();
    // The icon is drawn from its art, and the art's renderer is loaded with the first picture:
    // given once the window is on the screen, it does not hold the window back.
    if (windowIcon().cacheKey() != m_icon.cacheKey()) {
        QTimer::singleShot(0, this, [this] { setWindowIcon(m_icon); });
    }
    // Until the window is shown its frame is not known: centre the outer window once it is.
    if (frameGeometry().size() != size()) {
        centerWindow(this);
    }
}

// --- commands ---

void MainWindow::runCommand(const std::function<void()>& command) {
    if (command) {
        command();
    }
}

void MainWindow::newGame() {
    m_fileCommands->New();
}
void MainWindow::openGame() {
    m_fileCommands->Open();
}
void MainWindow::saveGame() {
    m_fileCommands->Save();
}
void MainWindow::saveGameAs() {
    m_fileCommands->SaveAs();
}
void MainWindow::importPgn() {
    m_pgnCommands->ImportPgn();
}
void MainWindow::exportPgn() {
    m_pgnCommands->ExportPgn();
}
void MainWindow::copyPgn() {
    m_pgnCommands->CopyPgn();
}
void MainWindow::takeBack() {
    setBusy(true);
    TakeBack(game());
    setBusy(false);
}
void MainWindow::mailSetup() {
    runCommand(m_commands.mailSetup);
}
void MainWindow::mailOptions() {
    runCommand(m_commands.mailOptions);
}
void MainWindow::mailSend() {
    runCommand(m_commands.mailSend);
}
void MainWindow::openMail() {
    runCommand(m_commands.openMail);
}
void MainWindow::pasteMail() {
    runCommand(m_commands.pasteMail);
}
void MainWindow::helpContents() {
    runCommand(m_commands.helpContents);
}
void MainWindow::license() {
    runCommand(m_commands.license);
}
void MainWindow::about() {
    runCommand(m_commands.about);
}
void MainWindow::switchSides() {
    SwitchSides(game().board);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Once the close has gone ahead, the program's own shutdown may close the window again;
    // the question is not asked twice.
    if (m_ended) {
        event->accept();
        return;
    }
    if (!m_fileCommands->close()) {
        event->ignore();
        return;
    }
    event->accept();
    m_ended = true;
    keepClientSize();
    Q_EMIT programEnded();
}

// --- FileCommandsView ---

void MainWindow::setCaption(const std::string& caption) {
    setWindowTitle(fromText(caption));
}
void MainWindow::setSaveEnabled(bool enabled) {
    m_save->setEnabled(enabled);
}
std::string MainWindow::titleText() const {
    return m_title->text().toStdString();
}
void MainWindow::setTitleText(const std::string& text) {
    m_title->setText(fromText(text));
}
void MainWindow::showWarning(const std::string& text) {
    showWarningBox(this, text);
}

void MainWindow::setBusy(bool busy) {
    // A state, not a count: on twice and off once gives the default pointer back.
    if (busy == m_busy) {
        return;
    }
    m_busy = busy;
    if (busy) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

SaveAnswer MainWindow::askSave(const std::string& question) {
    return askSaveQuestion(this, question);
}

std::optional<std::string> MainWindow::chooseOpenFile() {
    return chooseGameFileToOpen(this);
}

std::optional<std::string> MainWindow::chooseSaveFile(const std::string& initialName) {
    return chooseGameFileToSave(this, initialName);
}

}  // namespace varnel
