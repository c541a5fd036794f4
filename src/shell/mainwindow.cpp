#include "shell/mainwindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>

#include "app/gamereadahead.h"
#include "app/gamestatus.h"
#include "app/positionspeech.h"
#include "app/settingsfile.h"
#include "app/typedmove.h"
#include "core/orientation.h"
#include "record/game.h"
#include "record/replay.h"
#include "record/replaycopy.h"
#include "shell/aboutwindow.h"
#include "shell/application.h"
#include "shell/boardcolours.h"
#include "shell/boardwidget.h"
#include "shell/centerwindow.h"
#include "shell/controlnames.h"
#include "shell/filedialogs.h"
#include "shell/gamestepper.h"
#include "shell/helpwindow.h"
#include "shell/licensewindow.h"
#include "shell/messageboxes.h"
#include "shell/movelistwidget.h"
#include "shell/pgndialogs.h"
#include "shell/piecepictures.h"
#include "shell/recentgamesmenu.h"
#include "shell/speechwindow.h"
#include "shell/statusline.h"
#include "shell/titleedit.h"
#include "shell/windowlayout.h"

namespace varnel {

namespace {

constexpr const char* WindowSection = "window";
constexpr const char* WidthKey = "ClientWidth";
constexpr const char* HeightKey = "ClientHeight";
constexpr const char* ViewSection = "view";
constexpr const char* HintsKey = "MoveHints";
constexpr const char* ColoursKey = "BoardColours";
constexpr const char* LegalChessKey = "LegalMovesOnly";
constexpr const char* NotationKey = "Notation";

// The characters a typed move can begin with: a file letter, a SAN piece letter, a castling.
bool startsAMove(const QString& text) {
    if (text.size() != 1) {
        return false;
    }
    const QChar c = text.at(0);
    return (c >= QLatin1Char('a') && c <= QLatin1Char('h')) ||
           QStringLiteral("KQRBNO0").contains(c);
}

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
    setObjectName(QStringLiteral("main_window"));
    setWindowTitle(QStringLiteral("Varnel"));
    initArtResources();

    setCentralWidget(buildClient());
    buildMenus();

    Game& game = m_app.game();
    m_moveList->setHistory(&game.history);
    game.history.setListView(m_moveList);
    m_fileCommands = std::make_unique<FileCommands>(game, *this);
    m_title->setKeyFilter([this](char32_t ch) {
        const bool kept = m_fileCommands->titleKeyPressed(ch);
        refreshCaption();
        return kept;
    });
    // A title changed without a key press (the context menu's Paste, a drop) is a change too:
    // otherwise closing would ask nothing and the new title would be lost.
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_fileCommands->titleEdited(text.toStdString());
        refreshCaption();
    });
    connect(m_board, &BoardWidget::switchOfferChanged, this, [this] { showSwitch(); });
    // Told as a typed move's refusal is: until a move is made or taken back.
    connect(m_board, &BoardWidget::dropRefused, this, &MainWindow::tellRefusal);
    showSwitch();
    m_pgnView = std::make_unique<ShellPgnView>(this);
    m_pgnCommands =
        std::make_unique<PgnCommands>(game, *m_fileCommands, *this, *m_pgnView, m_app.MailAccount);
    // Below the client, so that the board's layout keeps its design; the window grows by it.
    m_status = new StatusLine(statusBar());
    m_status->setObjectName(QStringLiteral("status"));
    // Permanent, so that the status bar neither hides it for a message nor paints the message
    // over it: the line shows the message itself, within its width.
    statusBar()->addPermanentWidget(m_status, 1);
    connect(statusBar(), &QStatusBar::messageChanged, m_status, &StatusLine::setMessage);
    statusBar()->setSizeGripEnabled(false);
    statusBar()->setFixedHeight(layout::toPixels(layout::StatusLineHeight, m_dpi));
    // Queued: the history a command changes is complete only once the command has returned.
    connect(m_board, &BoardWidget::boardShown, this, &MainWindow::showStatus, Qt::QueuedConnection);

    m_stepper = new GameStepper(game, *m_board, *m_moveList, this);
    // Whatever changes the game's board ends the stepping at once: the copy shows another game.
    connect(m_board, &BoardWidget::boardShown, m_stepper, &GameStepper::gameChanged);
    connect(m_stepper, &GameStepper::shownChanged, this, &MainWindow::showStatus);
    connect(m_moveList, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        m_stepper->showLine(index.row());
        // The last line is the game as it stands, which the list shows with no line chosen.
        showCurrentLine();
    });
    m_moveList->installEventFilter(this);
    // The list settles its lines' layout (and its font, for the room its scroll bar leaves)
    // after it is told of them: the current line is brought into sight again once it has.
    connect(m_moveList->verticalScrollBar(), &QAbstractSlider::rangeChanged, this,
            [this] { showCurrentLine(); });

    // Resizable, never smaller than the design unless the screen is; maximised the board grows
    // with it.
    m_client->setMinimumSize(layout::designSize(1.0, m_dpi));
    resize(sizeHint());
    placeClient();
    describeWindowControls(this);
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
    m_toolButtons[index] = button;
    // A command may change the game without touching its board (Mail Options).
    connect(button, &QToolButton::clicked, this, &MainWindow::refreshCaption, Qt::QueuedConnection);
    return button;
}

QWidget* MainWindow::buildClient() {
    auto* client = new ClientArea(this, [this] { placeClient(); });
    client->setObjectName(QStringLiteral("client"));
    m_client = client;

    auto* strip = new QFrame(client);
    strip->setObjectName(QStringLiteral("tool_strip"));
    strip->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_strip = strip;
    QToolButton* open = toolButton(strip, 0, "cmdOpen", "open", QStringLiteral("Open"));
    m_cmdMail = toolButton(strip, 1, "cmdMail", "mail", QStringLiteral("Mail Send"));
    m_cmdOptions = toolButton(strip, 2, "cmdOptions", "options", QStringLiteral("Mail Options"));
    QToolButton* exit = toolButton(strip, 3, "cmdExit", "exit", QStringLiteral("Exit"));
    m_cmdFetch = toolButton(strip, 4, "cmdFetch", "fetch", QStringLiteral("Fetch Reply"));
    connect(m_cmdFetch, &QToolButton::clicked, this, &MainWindow::fetchReply);
    connect(open, &QToolButton::clicked, this, &MainWindow::openGame);
    connect(m_cmdMail, &QToolButton::clicked, this, &MainWindow::mailSend);
    connect(m_cmdOptions, &QToolButton::clicked, this, &MainWindow::mailOptions);
    connect(exit, &QToolButton::clicked, this, &QWidget::close);

    m_moveBoxLabel = new QLabel(QStringLiteral("&Move:"), strip);
    m_moveBoxLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_moveBox = new QLineEdit(strip);
    m_moveBox->setObjectName(QStringLiteral("move_box"));
    m_moveBox->setPlaceholderText(QStringLiteral("e2e4 or Nf3"));
    m_moveBox->setToolTip(
        QStringLiteral("Type a move (e2e4, e2-e4, e7e8q, or SAN such as Nf3 or O-O) and press "
                       "Enter"));
    m_moveBoxLabel->setBuddy(m_moveBox);
    connect(m_moveBox, &QLineEdit::returnPressed, this, &MainWindow::playTypedMove);
    connect(m_moveBox, &QLineEdit::textEdited, this, [this] {
        if (m_refusalAt >= 0) {
            m_refusalAt = -1;
            statusBar()->clearMessage();
        }
    });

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
    // Reached with Tab while it is offered: no menu item turns the board.
    m_switch->setFocusPolicy(Qt::TabFocus);
    connect(m_switch, &QToolButton::clicked, this, &MainWindow::switchSides);

    // The board comes last, so that the piece under the pointer is drawn above everything.
    m_board = new BoardWidget(m_app.game(), client);
    return client;
}

void MainWindow::placeClient() {
    const layout::ClientPlacement p = layout::placeClient(m_client->size(), m_dpi);
    m_strip->setGeometry(p.toolbarStrip);
    for (int i = 0; i < layout::ToolButtonCount; ++i) {
        m_toolButtons[i]->setGeometry(p.toolButtons[i]);
        m_toolButtons[i]->setIconSize(p.toolButtons[i].size() * 4 / 5);
    }
    m_moveBoxLabel->setGeometry(p.moveBoxLabel);
    m_moveBox->setGeometry(p.moveBox);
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
    refreshCaption();
    if (m_app.game().board.hold()) {
        return;  // the end of the command shows the board again
    }
    const Game& game = m_app.game();
    int from = -1;
    int to = -1;
    if (const std::optional<HalfMoveIndex> last = lastHalfMove(game.history)) {
        const HalfMove& h = game.history.records()[static_cast<std::size_t>(last->number)]
                                .Half[static_cast<std::size_t>(last->half)];
        from = h.FromSquare;
        to = h.ToSquare;
    }
    m_board->setLastMove(from, to);
    showCurrentLine();
    // A refusal of the move box is told until a move is made or taken back.
    if (m_refusalAt >= 0 && m_refusalAt != halfMoveCount(game.history)) {
        m_refusalAt = -1;
        statusBar()->clearMessage();
    }
    const QString text =
        m_stepper->stepping() ? m_stepper->description() : fromText(gameStatusText(game, *m_chess));
    m_status->setGameText(text);
    // What a screen reader announces: the status line's name changes with it, and after a move
    // it tells the move too ("Black played e7-e5. White to move.").
    const QString spoken =
        m_stepper->stepping() ? text : fromText(moveAnnouncement(game.history, text.toStdString()));
    if (spoken != m_status->accessibleName()) {
        m_status->setAccessibleName(spoken);
    }
}

void MainWindow::refreshCaption() {
    QString caption = m_app.game().board.dirty() ? QStringLiteral("*") + m_caption : m_caption;
    if (m_replyWaiting) {
        caption += QStringLiteral(" - Reply waiting");
    }
    if (caption != windowTitle()) {
        setWindowTitle(caption);
    }
}

void MainWindow::showCurrentLine() {
    if (m_stepper->stepping()) {
        return;  // the stepper keeps its own line selected
    }
    m_moveList->clearSelection();
    const int lines = m_moveList->model()->rowCount();
    if (lines > 0) {
        m_moveList->scrollTo(m_moveList->model()->index(lines - 1, 0));
    }
}

namespace {

// The desktop's keys for a standard command; where the desktop names none (Save As and Quit on
// some), the key most desktops use.
QList<QKeySequence> standardKeys(QKeySequence::StandardKey key, QKeyCombination usual) {
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    if (keys.isEmpty()) {
        keys.append(QKeySequence(usual));
    }
    return keys;
}

}  // namespace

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
        // A command may change the game without touching its board (a save, Mail Options).
        connect(a, &QAction::triggered, this, &MainWindow::refreshCaption);
        // Also on the window itself, so that shortcuts work wherever the focus is.
        addAction(a);
        return a;
    };
    const auto separator = [](QMenu* m, const char* name) {
        m->addSeparator()->setObjectName(QLatin1String(name));
    };

    QMenu* file = menu("menu_f", QStringLiteral("&File"));
    // The desktop's standard keys, where none of the program's own had the key already: Open's
    // Ctrl+O has long been Mail Options, and Copy and Paste stay the text boxes' own.
    item(file, "menu_fn", QStringLiteral("&New"), &MainWindow::newGame)
        ->setShortcuts(standardKeys(QKeySequence::New, Qt::CTRL | Qt::Key_N));
    item(file, "menu_fo", QStringLiteral("&Open\u2026"), &MainWindow::openGame);
    m_recent = new RecentGamesMenu(m_app.settings(), file);
    file->addMenu(m_recent);
    connect(m_recent, &RecentGamesMenu::chosen, this, &MainWindow::openRecentGame);
    m_save = item(file, "menu_fs", QStringLiteral("&Save"), &MainWindow::saveGame);
    m_save->setEnabled(false);
    m_save->setShortcuts(standardKeys(QKeySequence::Save, Qt::CTRL | Qt::Key_S));
    item(file, "menu_fa", QStringLiteral("Save &as\u2026"), &MainWindow::saveGameAs)
        ->setShortcuts(standardKeys(QKeySequence::SaveAs, Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    // A game without a file has no Save: its key asks for a name, as Save As does. Only one of
    // the two actions is enabled at a time, so the key is never ambiguous.
    m_saveKeyAsks = new QAction(this);
    m_saveKeyAsks->setObjectName(QStringLiteral("save_key_asks"));
    m_saveKeyAsks->setShortcuts(m_save->shortcuts());
    connect(m_saveKeyAsks, &QAction::triggered, this, &MainWindow::saveGameAs);
    connect(m_saveKeyAsks, &QAction::triggered, this, &MainWindow::refreshCaption);
    addAction(m_saveKeyAsks);
    separator(file, "menu_fdashpgn");
    item(file, "menu_fi", QStringLiteral("&Import PGN\u2026"), &MainWindow::importPgn);
    item(file, "menu_fp", QStringLiteral("Ex&port PGN\u2026"), &MainWindow::exportPgn);
    separator(file, "menu_fdash1");
    m_mailSetup = item(file, "menu_fm", QStringLiteral("&Mail Setup"), &MainWindow::mailSetup);
    m_openMail = item(file, "menu_fl", QStringLiteral("Open Mai&l\u2026"), &MainWindow::openMail);
    m_mailSend = item(file, "menu_fe", QStringLiteral("Mail S&end"), &MainWindow::mailSend);
    m_fetchReply = item(file, "menu_ff", QStringLiteral("Fetch &Reply"), &MainWindow::fetchReply);
    m_fetchReply->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    separator(file, "menu_fdash2");
    item(file, "menu_fx", QStringLiteral("E&xit"), &QWidget::close)
        ->setShortcuts(standardKeys(QKeySequence::Quit, Qt::CTRL | Qt::Key_Q));

    QMenu* edit = menu("menu_e", QStringLiteral("&Edit"));
    QAction* takeBack = item(edit, "menu_et", QStringLiteral("&Take back"), &MainWindow::takeBack);
    takeBack->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    m_mailOptions =
        item(edit, "menu_eo", QStringLiteral("Mail &Options"), &MainWindow::mailOptions);
    m_mailOptions->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    m_pasteMail = item(edit, "menu_ep", QStringLiteral("&Paste Mail"), &MainWindow::pasteMail);
    item(edit, "menu_ec", QStringLiteral("&Copy PGN"), &MainWindow::copyPgn);

    QMenu* view = menu("menu_v", QStringLiteral("&View"));
    m_turnView = item(view, "menu_vt", QStringLiteral("Turn &Board"), &MainWindow::turnView);
    m_turnView->setCheckable(true);
    m_hints = item(view, "menu_vh", QStringLiteral("Move &Hints"), &MainWindow::showHints);
    m_hints->setCheckable(true);
    {
        const std::string kept = m_app.settings().GetProfile(ViewSection, HintsKey);
        const bool shown = kept.empty() || profileNumber(kept) != 0;
        m_hints->setChecked(shown);
        m_board->setHintsShown(shown);
    }
    m_legalChess =
        item(view, "menu_vo", QStringLiteral("Legal Chess Moves &Only"), &MainWindow::holdToChess);
    m_legalChess->setCheckable(true);
    {
        const std::string kept = m_app.settings().GetProfile(ViewSection, LegalChessKey);
        const bool held = kept.empty() || profileNumber(kept) != 0;
        m_legalChess->setChecked(held);
        m_board->setChessCheck(held ? m_chess.get() : nullptr);
    }
    {
        QMenu* notation = view->addMenu(QStringLiteral("&Notation"));
        notation->setObjectName(QStringLiteral("menu_vn"));
        notation->menuAction()->setObjectName(QStringLiteral("menu_vn"));
        auto* group = new QActionGroup(notation);
        const MoveNotation shown =
            moveNotationNamed(m_app.settings().GetProfile(ViewSection, NotationKey));
        showNotation(shown);
        const std::pair<const char*, QString> choices[] = {
            {"menu_vnc", QStringLiteral("&Coordinates (e2-e4)")},
            {"menu_vns", QStringLiteral("&SAN (Nf3)")},
            {"menu_vnf", QStringLiteral("SAN with &Figurines (\u2658f3)")},
        };
        for (const MoveNotation n :
             {MoveNotation::Coordinates, MoveNotation::San, MoveNotation::FigurineSan}) {
            const auto& [name, caption] = choices[static_cast<int>(n)];
            QAction* a = notation->addAction(caption);
            a->setObjectName(QLatin1String(name));
            a->setCheckable(true);
            a->setChecked(n == shown);
            group->addAction(a);
            connect(a, &QAction::triggered, this, [this, n] {
                showNotation(n);
                m_app.settings().WriteProfile(ViewSection, NotationKey, moveNotationName(n));
            });
        }
    }
    {
        QMenu* colours = view->addMenu(QStringLiteral("Board &Colours"));
        colours->setObjectName(QStringLiteral("menu_vb"));
        colours->menuAction()->setObjectName(QStringLiteral("menu_vb"));
        auto* group = new QActionGroup(colours);
        const BoardColours shown =
            boardColoursToShow(m_app.settings().GetProfile(ViewSection, ColoursKey));
        m_board->setColours(shown);
        const std::pair<const char*, QString> choices[] = {
            {"menu_vbw", QStringLiteral("&Wood")},
            {"menu_vbp", QStringLiteral("&Plain Light and Dark")},
            {"menu_vbc", QStringLiteral("&High Contrast")},
        };
        for (const BoardColours c :
             {BoardColours::Wood, BoardColours::Plain, BoardColours::HighContrast}) {
            const auto& [name, caption] = choices[static_cast<int>(c)];
            QAction* a = colours->addAction(caption);
            a->setObjectName(QLatin1String(name));
            a->setCheckable(true);
            a->setChecked(c == shown);
            group->addAction(a);
            connect(a, &QAction::triggered, this, [this, c] {
                m_board->setColours(c);
                m_app.settings().WriteProfile(ViewSection, ColoursKey, boardColoursName(c));
            });
        }
    }
    separator(view, "menu_vdash1");
    // The questions a player who listens asks; each answer in a box the screen reader reads.
    const auto tell = [this](QString title, std::function<std::string()> answer) {
        return [this, title = std::move(title), answer = std::move(answer)] {
            showSpokenText(this, title, fromText(answer()));
        };
    };
    item(view, "menu_vp", QStringLiteral("&Where Are the Pieces?"),
         tell(QStringLiteral("Where are the pieces?"),
              [this] { return piecesSpeech(game().board); }))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W));
    item(view, "menu_vl", QStringLiteral("&Last Move"),
         tell(QStringLiteral("Last move"), [this] { return lastMoveSpeech(game().history); }))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    item(view, "menu_vc", QStringLiteral("Whose Move and the &Clocks"),
         tell(QStringLiteral("Whose move and the clocks"),
              [this] { return turnAndClocksSpeech(gameStatusText(game(), *m_chess)); }))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));

    QMenu* help = menu("menu_h", QStringLiteral("&Help"));
    m_helpContents = item(help, "menu_hc", QStringLiteral("&Contents"), &MainWindow::helpContents);
    m_helpContents->setShortcuts(standardKeys(QKeySequence::HelpContents, Qt::Key_F1));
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
    m_fetchReply->setEnabled(bool(m_commands.fetchReply));
    m_cmdFetch->setEnabled(bool(m_commands.fetchReply));
    m_helpContents->setEnabled(bool(m_commands.helpContents));
    m_license->setEnabled(bool(m_commands.license));
    m_about->setEnabled(bool(m_commands.about));
}

QSize MainWindow::playersClientSize() const {
    const SettingsFile& settings = m_app.settings();
    const SettingsFile::Command oneReading(settings);
    const int width = profileNumber(settings.GetProfile(WindowSection, WidthKey));
    const int height = profileNumber(settings.GetProfile(WindowSection, HeightKey));
    return QSize(layout::toPixels(std::max(width, layout::ClientWidth), m_dpi),
                 layout::toPixels(std::max(height, layout::ClientHeight), m_dpi));
}

QSize MainWindow::keptClientSize() const {
    QSize size = playersClientSize();
    // A size kept on a larger screen is cut to this one's.
    const QScreen* screen = this->screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen != nullptr) {
        const QSize room = screen->availableSize() - (frameGeometry().size() - m_client->size());
        size = size.boundedTo(room).expandedTo(m_client->minimumSize());
    }
    return size;
}

void MainWindow::fitAndPlace() {
    fitToScreen();
    const QSize client = keptClientSize();
    m_cutClient = client != playersClientSize() ? client : QSize();
    resize(size() - m_client->size() + client);
    centerWindow(this);
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    if (m_fitOnFrame && frameGeometry().size() != size()) {
        m_fitOnFrame = false;
        fitAndPlace();
    }
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (m_fitOnFrame && frameGeometry().size() != size()) {
        m_fitOnFrame = false;
        fitAndPlace();
    }
}

void MainWindow::keepClientSize() {
    const auto twips = [this](int pixels) {
        return static_cast<int>(std::lround(pixels * 1440.0 / m_dpi));
    };
    const QSize size = m_client->size();
    if (m_cutClient.isValid() && size == m_cutClient) {
        return;
    }
    SettingsFile& settings = m_app.settings();
    const SettingsFile::Command oneReading(settings);
    settings.WriteProfile(WindowSection, WidthKey, profileNumberText(twips(size.width())));
    settings.WriteProfile(WindowSection, HeightKey, profileNumberText(twips(size.height())));
}

void MainWindow::fitToScreen() {
    const QScreen* screen = this->screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    // What the screen leaves for the client once the frame, the menu bar and the status line
    // have theirs.
    const QSize chrome = frameGeometry().size() - m_client->size();
    const double scale = layout::fittingScale(screen->availableSize() - chrome, m_dpi);
    m_client->setMinimumSize(layout::designSize(scale, m_dpi));
    // The window's own smallest size follows at once, not at the next layout pass, so that the
    // resize that comes next is not held to the old one.
    layout()->invalidate();
    layout()->activate();
}

void MainWindow::open() {
    m_ended = false;
    m_fileCommands->New();
    fitAndPlace();
    m_moveList->setTabStops(10);
    show();
    m_fitOnFrame = true;
    // The icon is drawn from its art, and the art's renderer is loaded with the first picture:
    // given once the window is on the screen, it does not hold the window back.
    if (windowIcon().cacheKey() != m_icon.cacheKey()) {
        QTimer::singleShot(0, this, [this] { setWindowIcon(m_icon); });
    }
    // Until the window is shown its frame is not known: fit and centre the outer window once it
    // is, which may be now or once the window system has framed it (a move or resize then).
    if (m_fitOnFrame && frameGeometry().size() != size()) {
        m_fitOnFrame = false;
        fitAndPlace();
    }
}

void MainWindow::openAtStart(const std::string& path, GameReadAhead* ahead) {
    m_fileCommands->openPath(path, ahead);
    // The window has not been drawn yet: its first picture shows the game's list, laid out with
    // the scroll bar it needs, rather than an empty list drawn again once the lines arrive.
    m_moveList->showAppendedLines();
    if (ahead != nullptr) {
        // The status line is shown after this command: by then it reads on from the reading
        // made with the game.
        if (std::unique_ptr<ChessReader> reading = ahead->takeChessReader()) {
            m_chess = std::move(reading);
            if (m_board->chessCheck() != nullptr) {
                m_board->setChessCheck(m_chess.get());
            }
            if (m_moveList->notation() != MoveNotation::Coordinates) {
                showNotation(m_moveList->notation());
            }
        }
    }
}

void MainWindow::openRecentGame(const std::string& path) {
    // Only a file known to be gone leaves the list; one that cannot be reached now (a folder
    // without permission) is opened as any other, and the open says why it cannot be read.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec) && !ec) {
        // A file on the list that has gone (moved, deleted, on a disk no longer there) leaves
        // the list, and the player is told why it went; the open game stays.
        m_recent->remove(path);
        showWarning("The game file \"" + path +
                    "\" is no longer there. It has been taken off the list of recent games.");
        return;
    }
    if (m_fileCommands->saveFirst()) {
        backToCurrent();
        m_fileCommands->openPath(path);
    }
    refreshCaption();
}

// --- commands ---

void MainWindow::runCommand(const std::function<void()>& command) {
    if (command) {
        command();
    }
}

void MainWindow::backToCurrent() {
    m_stepper->toEnd();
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
    backToCurrent();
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
void MainWindow::fetchReply() {
    runCommand(m_commands.fetchReply);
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
    backToCurrent();
    SwitchSides(game().board);
}

void MainWindow::turnView(bool turned) {
    m_board->setViewTurned(turned);
    if (m_turnView->isChecked() != turned) {
        m_turnView->setChecked(turned);
    }
}

void MainWindow::showHints(bool shown) {
    m_board->setHintsShown(shown);
    if (m_hints->isChecked() != shown) {
        m_hints->setChecked(shown);
    }
    m_app.settings().WriteProfile(ViewSection, HintsKey, profileNumberText(shown ? 1 : 0));
}

void MainWindow::showNotation(MoveNotation notation) {
    m_moveList->setNotation(notation, &m_san, m_chess.get(), &game().board);
    if (m_stepper != nullptr) {
        showCurrentLine();
    }
}

void MainWindow::holdToChess(bool held) {
    m_board->setChessCheck(held ? m_chess.get() : nullptr);
    if (m_legalChess->isChecked() != held) {
        m_legalChess->setChecked(held);
    }
    m_app.settings().WriteProfile(ViewSection, LegalChessKey, profileNumberText(held ? 1 : 0));
}

void MainWindow::tellRefusal(const QString& why) {
    // Told until the player types again or a move is made or taken back.
    m_refusalAt = halfMoveCount(game().history);
    statusBar()->showMessage(why);
}

void MainWindow::playTypedMove() {
    backToCurrent();
    TypedMove move = readTypedMove(game(), m_moveBox->text().toStdString());
    if (move.play) {
        const MoveOutcome played = m_board->playMove(*Cell::fromIndex(move.from),
                                                     *Cell::fromIndex(move.to), move.promotion);
        if (played.verdict == MoveVerdict::NotChess) {
            move.problem = played.chessProblem;
        }
    }
    if (move.problem.empty()) {
        m_moveBox->clear();
        m_refusalAt = -1;
        statusBar()->clearMessage();
        return;
    }
    // The text stays, chosen, so that the next key replaces it; why it was refused is told
    // under the board until the player types again or a move is made.
    m_moveBox->selectAll();
    tellRefusal(fromText(move.problem));
}

void MainWindow::startTypedMove(const QString& text) {
    backToCurrent();
    m_moveBox->setFocus(Qt::ShortcutFocusReason);
    m_moveBox->setText(text);
}

bool MainWindow::stepOrType(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (modifiers != Qt::NoModifier) {
        return false;
    }
    switch (event->key()) {
        case Qt::Key_Left:
            m_stepper->back();
            return true;
        case Qt::Key_Right:
            m_stepper->forward();
            return true;
        case Qt::Key_Home:
            m_stepper->toStart();
            return true;
        case Qt::Key_End:
            m_stepper->toEnd();
            return true;
        case Qt::Key_Up:
            m_stepper->lineUp();
            return true;
        case Qt::Key_Down:
            m_stepper->lineDown();
            return true;
        case Qt::Key_Escape:
            if (m_app.game().board.hold()) {
                m_board->putBack();
                return true;
            }
            if (m_stepper->stepping()) {
                m_stepper->toEnd();
                return true;
            }
            return false;
        default:
            break;
    }
    if (startsAMove(event->text())) {
        startTypedMove(event->text());
        return true;
    }
    return false;
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // Escape in the move box gives the board its keys back.
    if (event->key() == Qt::Key_Escape && focusWidget() == m_moveBox) {
        m_moveBox->clear();
        m_board->setFocus(Qt::OtherFocusReason);
        event->accept();
        return;
    }
    if (stepOrType(event)) {
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_moveList && event->type() == QEvent::KeyPress &&
        stepOrType(static_cast<QKeyEvent*>(event))) {
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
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
    const QString shown = fromText(caption);
    if (shown != m_caption) {
        // Another game or another file: the reply found for the one before is not this one's.
        m_replyWaiting = false;
    }
    m_caption = shown;
    refreshCaption();
}

void MainWindow::setReplyWaiting(bool waiting) {
    m_replyWaiting = waiting;
    refreshCaption();
}
void MainWindow::setSaveEnabled(bool enabled) {
    m_save->setEnabled(enabled);
    m_saveKeyAsks->setEnabled(!enabled);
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
    // Before the window has first been drawn (a game opened at start) a busy pointer would be
    // seen by no one, and loading its pictures from the pointer theme costs the start a few
    // milliseconds of X round trips.
    if (busy && (windowHandle() == nullptr || !windowHandle()->isExposed())) {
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

void MainWindow::gameSaved() {
    if (const std::string failure = m_app.unsavedReplies().commit(m_app.settings());
        !failure.empty()) {
        showWarning(
            "The game was saved, but the reply fetched into it could not be remembered "
            "as fetched (" +
            failure + "), so that after a take back it could be fetched and added again.");
    }
}

void MainWindow::gameReplaced() {
    m_app.unsavedReplies().forget();
}

void MainWindow::gameFileUsed(const std::string& path) {
    const std::filesystem::path file(path);
    m_recent->add(file.lexically_normal().string());
    // The file dialogs open in the working folder: the next one opens where this game lies, as
    // after a dialog that chose it.
    QDir::setCurrent(QFile::decodeName(QByteArray::fromStdString(file.parent_path().string())));
    refreshCaption();
}

}  // namespace varnel
