#include "shell/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QToolButton>

#include <cassert>

#include "core/orientation.h"
#include "core/types.h"
#include "record/game.h"
#include "record/replay.h"
#include "shell/aboutwindow.h"
#include "shell/application.h"
#include "shell/boardpicture.h"
#include "shell/boardsquares.h"
#include "shell/centerwindow.h"
#include "shell/filedialogs.h"
#include "shell/filelabel.h"
#include "shell/helpwindow.h"
#include "shell/licensewindow.h"
#include "shell/messageboxes.h"
#include "shell/movelistwidget.h"
#include "shell/piecepictures.h"
#include "shell/promotiondialog.h"
#include "shell/titleedit.h"
#include "shell/windowlayout.h"

namespace varnel {

namespace {

// A replay yields twice per half-move; letting the window repaint more often than a screen
// refreshes would make a long game slow to open without showing anything more.
constexpr qint64 YieldIntervalMs = 16;

double screenDotsPerInch() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
}

QString fromText(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

Board::Board(Application& app, QWidget* parent)
    : QMainWindow(parent), m_app(app), m_dpi(screenDotsPerInch()) {
    setObjectName(QStringLiteral("Board"));
    setWindowTitle(QStringLiteral("Varnel"));
    initArtResources();
    setWindowIcon(artIcon(QStringLiteral("icon")));

    setCentralWidget(buildClient());
    buildMenus();

    Game& game = m_app.attachViews(*this, *m_moveList);
    m_squares->setCore(&game.core);
    m_fileCommands = std::make_unique<FileCommands>(game, *this);
    m_title->setKeyFilter([this](char32_t ch) { return m_fileCommands->titleKeyPressed(ch); });
    // A title changed without a key press (the context menu's Paste, a drop) is a change too:
    // otherwise closing would ask nothing and the new title would be lost.
    connect(m_title, &QLineEdit::textEdited, this,
            [this] { m_app.game().core.GameDirty = TrueValue; });

    // Fixed size: neither resized nor maximised.
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setFixedSize(sizeHint());
    m_sinceYield.start();
}

Board::~Board() {
    m_squares->setCore(nullptr);
    m_fileCommands.reset();
    if (m_busy) {
        QApplication::restoreOverrideCursor();
    }
    m_app.detachViews();
}

Game& Board::game() {
    return m_app.game();
}

QToolButton* Board::toolButton(QWidget* strip, int index, const char* name, const char* art,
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

QWidget* Board::buildClient() {
    using namespace layout;
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(toPixels(ClientWidth, m_dpi), toPixels(ClientHeight, m_dpi));
    m_client = client;

    auto* strip = new QFrame(client);
    strip->setObjectName(QStringLiteral("SSPanel1"));
    strip->setFrameStyle(QFrame::Panel | QFrame::Raised);
    strip->setGeometry(toPixels(ToolbarStrip, m_dpi));
    QToolButton* open = toolButton(strip, 0, "cmdOpen", "open", QStringLiteral("Open"));
    m_cmdMail = toolButton(strip, 1, "cmdMail", "mail", QStringLiteral("Mail Send"));
    m_cmdOptions = toolButton(strip, 2, "SSCommand1", "options", QStringLiteral("Mail Options"));
    QToolButton* exit = toolButton(strip, 3, "cmdExit", "exit", QStringLiteral("Exit"));
    connect(open, &QToolButton::clicked, this, &Board::openGame);
    connect(m_cmdMail, &QToolButton::clicked, this, &Board::mailSend);
    connect(m_cmdOptions, &QToolButton::clicked, this, &Board::mailOptions);
    connect(exit, &QToolButton::clicked, this, &QWidget::close);

    auto* titleLabel = new QLabel(QStringLiteral("Title:"), client);
    titleLabel->setGeometry(toPixels(TitleLabel, m_dpi));
    m_title = new TitleEdit(client);
    m_title->setGeometry(toPixels(TitleBox, m_dpi));
    titleLabel->setBuddy(m_title);

    auto* listLabel = new QLabel(QStringLiteral("Move List:"), client);
    listLabel->setGeometry(toPixels(MoveListLabel, m_dpi));
    m_moveList = new MoveListWidget(client);
    m_moveList->setGeometry(toPixels(MoveList, m_dpi));
    listLabel->setBuddy(m_moveList);

    auto* picture = new BoardPicture(client);
    picture->setGeometry(toPixels(BoardPictureRect, m_dpi));

    for (int row = 0; row < 8; ++row) {
        auto* label = new QLabel(client);
        label->setObjectName(QStringLiteral("Label4_%1").arg(row));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setGeometry(toPixels(rankLabelRect(row), m_dpi));
        m_rankLabels[row] = label;
    }
    m_fileLabel = new FileLabel(toPixels(SquarePitch, m_dpi), client);
    m_fileLabel->setText(QLatin1String(NormalFileLabel));
    m_fileLabel->setGeometry(toPixels(FileLabelRect, m_dpi));

    m_switch = new QToolButton(client);
    m_switch->setObjectName(QStringLiteral("switch"));
    m_switch->setGeometry(toPixels(SwitchButton, m_dpi));
    m_switch->setIcon(artIcon(QStringLiteral("switch")));
    m_switch->setIconSize(m_switch->size() - QSize(4, 4));
    m_switch->setToolTip(QStringLiteral("Turn the board round"));
    m_switch->setFocusPolicy(Qt::NoFocus);
    connect(m_switch, &QToolButton::clicked, this, &Board::switchSides);

    // The squares come last, above the board picture and the labels.
    m_squares = new BoardSquares(client, m_dpi);
    return client;
}

void Board::buildMenus() {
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
    item(file, "menu_fn", QStringLiteral("&New"), &Board::newGame);
    item(file, "menu_fo", QStringLiteral("&Open"), &Board::openGame);
    m_save = item(file, "menu_fs", QStringLiteral("&Save"), &Board::saveGame);
    m_save->setEnabled(false);
    item(file, "menu_fa", QStringLiteral("Save &as"), &Board::saveGameAs);
    separator(file, "menu_fdash1");
    m_mailSetup = item(file, "menu_fm", QStringLiteral("&Mail Setup"), &Board::mailSetup);
    m_mailSend = item(file, "menu_fe", QStringLiteral("Mail S&end"), &Board::mailSend);
    separator(file, "menu_fdash2");
    item(file, "menu_fx", QStringLiteral("E&xit"), &QWidget::close);

    QMenu* edit = menu("menu_e", QStringLiteral("&Edit"));
    QAction* takeBack = item(edit, "menu_et", QStringLiteral("&Take back"), &Board::takeBack);
    takeBack->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    m_mailOptions = item(edit, "menu_eo", QStringLiteral("Mail &Options"), &Board::mailOptions);
    m_mailOptions->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));

    QMenu* help = menu("menu_h", QStringLiteral("&Help"));
    m_helpContents = item(help, "menu_hc", QStringLiteral("&Contents"), &Board::helpContents);
    m_license = item(help, "menu_hl", QStringLiteral("&License Information"), &Board::license);
    separator(help, "menu_hdash1");
    m_about = item(help, "menu_ha", QStringLiteral("&About"), &Board::about);

    // The help, licence and About windows need nothing but the window and the settings; the
    // mail windows are handed in by whoever owns what they need.
    WindowCommands commands;
    commands.helpContents = [this] { showHelpContents(this); };
    commands.license = [this] { showLicense(this, m_app.errors()); };
    commands.about = [this] { showAbout(this, m_app.settings()); };
    setWindowCommands(std::move(commands));
}

void Board::setWindowCommands(WindowCommands commands) {
    m_commands = std::move(commands);
    m_mailSetup->setEnabled(bool(m_commands.mailSetup));
    m_mailSend->setEnabled(bool(m_commands.mailSend));
    m_cmdMail->setEnabled(bool(m_commands.mailSend));
    m_mailOptions->setEnabled(bool(m_commands.mailOptions));
    m_cmdOptions->setEnabled(bool(m_commands.mailOptions));
    m_helpContents->setEnabled(bool(m_commands.helpContents));
    m_license->setEnabled(bool(m_commands.license));
    m_about->setEnabled(bool(m_commands.about));
}

void Board::open() {
    m_ended = false;
    m_fileCommands->New();
    centerWindow(this);
    m_moveList->setTabStops(10);
    show();
    // Until the window is shown its frame is not known: centre the outer window once it is.
    if (frameGeometry().size() != size()) {
        centerWindow(this);
    }
}

// --- commands ---

void Board::runCommand(const std::function<void()>& command) {
    if (command) {
        command();
    }
}

void Board::newGame() {
    m_fileCommands->New();
}
void Board::openGame() {
    m_fileCommands->Open();
}
void Board::saveGame() {
    m_fileCommands->Save();
}
void Board::saveGameAs() {
    m_fileCommands->SaveAs();
}
void Board::takeBack() {
    TakeBack(game());
}
void Board::mailSetup() {
    runCommand(m_commands.mailSetup);
}
void Board::mailOptions() {
    runCommand(m_commands.mailOptions);
}
void Board::mailSend() {
    runCommand(m_commands.mailSend);
}
void Board::helpContents() {
    runCommand(m_commands.helpContents);
}
void Board::license() {
    runCommand(m_commands.license);
}
void Board::about() {
    runCommand(m_commands.about);
}
void Board::switchSides() {
    SwitchSides(game().core);
}

void Board::closeEvent(QCloseEvent* event) {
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
    Q_EMIT programEnded();
}

// --- BoardView ---

void Board::showPiece(int cell, const std::string& letter) {
    m_squares->showPiece(cell, letter);
}
void Board::setDragIcon(int cell) {
    m_squares->setDragIcon(cell);
}
void Board::beginDrag(int cell) {
    m_squares->beginDrag(cell);
}
void Board::endDrag(int cell) {
    m_squares->endDrag(cell);
}
void Board::setDragTimer(bool on) {
    m_squares->setDragTimer(on);
}

void Board::yield() {
    if (m_sinceYield.elapsed() < YieldIntervalMs) {
        return;
    }
    // No input reaches the core while a pick-up is half done; it waits for the next pass.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_sinceYield.restart();
}

void Board::setBusyPointer(bool on) {
    // A state, not a count: on twice and off once gives the default pointer back.
    if (on == m_busy) {
        return;
    }
    m_busy = on;
    if (on) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void Board::setSwitchVisible(bool shown) {
    m_switch->setVisible(shown);
}

std::string Board::fileLabelText() const {
    return m_fileLabel->text().toStdString();
}

void Board::setFileLabelText(const std::string& text) {
    m_fileLabel->setText(fromText(text));
}

std::string Board::rankLabelText(int row) const {
    assert(row >= 0 && row < 8);
    return m_rankLabels[row]->text().toStdString();
}

void Board::setRankLabelText(int row, const std::string& text) {
    assert(row >= 0 && row < 8);
    m_rankLabels[row]->setText(fromText(text));
}

void Board::clearMoveList() {
    m_moveList->clearLines();
}

int Board::choosePromotion(bool whitePieces) {
    PromotionDialog dialog(whitePieces, this);
    return dialog.choose();
}

void Board::reportError(const std::string& description, const std::string& procedure) {
    m_app.errors().ReportError(description, procedure);
}

// --- FileCommandsView ---

void Board::setCaption(const std::string& caption) {
    setWindowTitle(fromText(caption));
}
void Board::setSaveEnabled(bool enabled) {
    m_save->setEnabled(enabled);
}
std::string Board::titleText() const {
    return m_title->text().toStdString();
}
void Board::setTitleText(const std::string& text) {
    m_title->setText(fromText(text));
}
void Board::showWarning(const std::string& text) {
    showWarningBox(this, text);
}

SaveAnswer Board::askSave(const std::string& question) {
    return askSaveQuestion(this, question);
}

std::optional<std::string> Board::chooseOpenFile() {
    return chooseGameFileToOpen(this);
}

std::optional<std::string> Board::chooseSaveFile(const std::string& initialName) {
    return chooseGameFileToSave(this, initialName);
}

}  // namespace varnel
