// The main window: toolbar strip with the move box, title box, move list, the board with its
// labels and the switch button, and the menus. It shows the application's game (the board widget
// paints its board, the move list is its history's), steps through it, and carries out the File
// commands' questions and dialogs. It opens at its design size, which is also its smallest;
// made larger, the board grows with it and the size is kept in the settings for the next start.
// On a screen too small for the design size it opens smaller, the board shrinking with it.
#pragma once

#include <QIcon>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/filecommands.h"
#include "app/filecommandsview.h"
#include "app/pgncommands.h"
#include "record/sanmovelist.h"
#include "shell/statusline.h"
#include "shell/windowlayout.h"

class QAction;
class QLabel;
class QLineEdit;
class QToolButton;

namespace varnel {

class Application;
class BoardWidget;
class ChessReader;
class GameReadAhead;
class GameStepper;
class MoveListWidget;
class RecentGamesMenu;
class ShellPgnView;
class TitleEdit;
struct Game;

// The commands whose windows live elsewhere. A menu item or button whose command is not given
// stays disabled.
struct WindowCommands {
    std::function<void()> mailSetup;
    std::function<void()> mailOptions;
    std::function<void()> mailSend;
    std::function<void()> helpContents;
    std::function<void()> license;
    std::function<void()> about;
    std::function<void()> openMail;
    std::function<void()> pasteMail;
    std::function<void()> fetchReply;
};

class MainWindow : public QMainWindow, public FileCommandsView {
    Q_OBJECT
  public:
    // The window shows the application's game while it lives.
    explicit MainWindow(Application& app, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The opening: New (which asks nothing at start-up), the size kept from the last run (cut
    // to the screen, and below the design size where the screen is too small for it), centred
    // on the screen, the move list's tab stops; then the window is shown.
    void open();
    // The game file named on the command line, opened once the window is open: taken from what
    // ahead read while the window was made when that gives the same, else read now.
    void openAtStart(const std::string& path, GameReadAhead* ahead);

    // The commands of the windows that live elsewhere. The window starts with its Help, licence
    // and About commands; the mail commands are added by the program.
    void setWindowCommands(WindowCommands commands);
    const WindowCommands& windowCommands() const { return m_commands; }

    Application& application() { return m_app; }
    Game& game();
    FileCommands& fileCommands() { return *m_fileCommands; }
    PgnCommands& pgnCommands() { return *m_pgnCommands; }
    // The line under the board: whose move it is, check, mate or stalemate (objectName
    // "status").
    StatusLine* statusLine() const { return m_status; }
    BoardWidget& board() { return *m_board; }
    MoveListWidget* moveList() const { return m_moveList; }
    // The move box (objectName "move_box"): a move typed as e2e4, e2-e4, e7e8q or in SAN, played
    // with Enter as its drag would be.
    QLineEdit* moveBox() const { return m_moveBox; }
    GameStepper& stepper() { return *m_stepper; }
    RecentGamesMenu* recentGames() const { return m_recent; }
    TitleEdit* titleBox() const { return m_title; }
    // The twips-to-pixel scale the window was laid out with.
    double dotsPerInch() const { return m_dpi; }

    // Marks the caption while a reply to the open game waits in the inbox (the periodic check
    // found one): " - Reply waiting" after the caption the game gives. A new caption of another
    // game or file takes the mark away.
    void setReplyWaiting(bool waiting);
    bool replyWaiting() const { return m_replyWaiting; }

    // The client's size in pixels as the window opened it, from the settings (section "window",
    // keys "ClientWidth" and "ClientHeight", in twips); the design size when none is kept. Cut
    // so that the whole window, frame included once the window system has given it one, fits
    // the screen's available area.
    QSize keptClientSize() const;

    // FileCommandsView
    void setCaption(const std::string& caption) override;
    void setSaveEnabled(bool enabled) override;
    void setTitleText(const std::string& text) override;
    // What the title box shows (the game's title, told to it).
    std::string titleText() const;
    void showWarning(const std::string& text) override;
    void setBusy(bool busy) override;
    SaveAnswer askSave(const std::string& question) override;
    std::optional<std::string> chooseOpenFile() override;
    std::optional<std::string> chooseSaveFile(const std::string& initialName) override;
    void gameFileUsed(const std::string& path) override;
    void gameSaved() override;
    void gameReplaced() override;

  Q_SIGNALS:
    // The close went ahead: the program ends.
    void programEnded();

  public Q_SLOTS:
    void newGame();
    void openGame();
    void saveGame();
    void saveGameAs();
    void importPgn();
    void exportPgn();
    void copyPgn();
    void takeBack();
    void mailSetup();
    void mailOptions();
    void mailSend();
    void openMail();
    void pasteMail();
    void fetchReply();
    void helpContents();
    void license();
    void about();
    void switchSides();
    // View > Turn Board: the board drawn from the other side, the game as it is.
    void turnView(bool turned);
    // View > Move Hints: the squares a held piece may go to marked; kept in the settings.
    void showHints(bool shown);
    // View > Legal Chess Moves Only: live moves are held to chess (kept in section "view").
    void holdToChess(bool held);
    // View > Notation: the move list in coordinates or SAN (kept in section "view").
    void showNotation(MoveNotation notation);
    // Why a move was refused, under the board until a move is made or taken back.
    void tellRefusal(const QString& why);
    // Plays the move in the move box.
    void playTypedMove();
    // File > Recent games: after the save question, the file is opened as one chosen in the
    // open dialog; one that is no longer there is taken off the list, with a word why.
    void openRecentGame(const std::string& path);

  protected:
    // Exit, cmdExit and the close box all arrive here; the save question may keep the window.
    void closeEvent(QCloseEvent* event) override;
    // Keys no control took: the arrows, Home and End through the game, Escape, the first letter
    // of a move, which opens the move box.
    void keyPressEvent(QKeyEvent* event) override;
    // The move list's keys step through the game and a letter starts a typed move.
    bool eventFilter(QObject* watched, QEvent* event) override;

  protected:
    // The window system frames the window some time after it is shown: once the frame is
    // known, the window is fitted and placed again with it.
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QWidget* buildClient();
    // Places the client's parts for its current size.
    void placeClient();
    // Shows the switch button as the board offers it.
    void showSwitch();
    // Says in the status line what the game is as chess sees it, once the command that changed
    // the board is over (not while a piece is in the hand or a promotion is being chosen).
    void showStatus();
    // The caption as the File commands named it, with a "*" in front while the game has
    // changes that are not saved.
    void refreshCaption();
    // The move list: the current line kept in sight, the line shown selected while stepping.
    void showCurrentLine();
    // The smallest the client may be: the design size, or as much of it as the screen holds.
    void fitToScreen();
    // A key that steps through the game or starts a typed move; false for any other.
    bool stepOrType(QKeyEvent* event);
    // The move box opened with the first character of a move typed elsewhere.
    void startTypedMove(const QString& text);
    // Ends stepping before a command that needs the game as it stands.
    void backToCurrent();
    // Keeps the client's size for the next start, unless it is the size a small screen cut
    // the kept one to: the player's own size stays kept for a larger screen.
    void keepClientSize();
    // The kept size in pixels as the settings hold it, before any screen cut it.
    QSize playersClientSize() const;
    // Sizes the window to the kept size as far as the screen holds it, and centres it.
    void fitAndPlace();
    void buildMenus();
    QToolButton* toolButton(QWidget* strip, int index, const char* name, const char* art,
                            const QString& tip);
    static void runCommand(const std::function<void()>& command);

    Application& m_app;
    double m_dpi;
    WindowCommands m_commands;

    QWidget* m_client = nullptr;
    QWidget* m_strip = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_listLabel = nullptr;
    BoardWidget* m_board = nullptr;
    MoveListWidget* m_moveList = nullptr;
    TitleEdit* m_title = nullptr;
    QToolButton* m_switch = nullptr;
    QToolButton* m_cmdMail = nullptr;
    QToolButton* m_cmdOptions = nullptr;
    QToolButton* m_cmdFetch = nullptr;
    QToolButton* m_toolButtons[layout::ToolButtonCount] = {};
    QLabel* m_moveBoxLabel = nullptr;
    QLineEdit* m_moveBox = nullptr;
    StatusLine* m_status = nullptr;
    GameStepper* m_stepper = nullptr;
    RecentGamesMenu* m_recent = nullptr;
    QString m_caption = QStringLiteral("Varnel");
    // The half-move count when the move box's last refusal was told; -1 for none told.
    int m_refusalAt = -1;

    QAction* m_save = nullptr;
    // Ctrl+S while the game has no file to save to.
    QAction* m_saveKeyAsks = nullptr;
    QAction* m_mailSetup = nullptr;
    QAction* m_mailSend = nullptr;
    QAction* m_mailOptions = nullptr;
    QAction* m_openMail = nullptr;
    QAction* m_pasteMail = nullptr;
    QAction* m_fetchReply = nullptr;
    QAction* m_helpContents = nullptr;
    QAction* m_license = nullptr;
    QAction* m_about = nullptr;
    QAction* m_turnView = nullptr;
    QAction* m_hints = nullptr;
    QAction* m_legalChess = nullptr;

    QIcon m_icon;
    // The history's chess reading, kept for the status line.
    std::unique_ptr<ChessReader> m_chess;
    SanMoveList m_san;
    std::unique_ptr<FileCommands> m_fileCommands;
    std::unique_ptr<ShellPgnView> m_pgnView;
    std::unique_ptr<PgnCommands> m_pgnCommands;
    bool m_busy = false;
    bool m_ended = false;
    bool m_replyWaiting = false;
    // Open has placed the window without knowing its frame yet.
    bool m_fitOnFrame = false;
    // The client size that the screen cut the kept size to; invalid when nothing was cut.
    QSize m_cutClient;
};

}  // namespace varnel
