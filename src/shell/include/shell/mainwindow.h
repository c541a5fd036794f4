// The main window Board: toolbar strip, title box, move list, the board with its labels and the
// switch button, and the menus. It shows the position for the game core (BoardView), the move
// list for the history and carries out the File commands' questions and dialogs.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/boardview.h"
#include "app/filecommands.h"
#include "app/filecommandsview.h"

class QAction;
class QLabel;
class QToolButton;

namespace varnel {

class Application;
class BoardSquares;
class FileLabel;
class MoveListWidget;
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
};

class Board : public QMainWindow, public BoardView, public FileCommandsView {
    Q_OBJECT
  public:
    // The window creates the application's game, which lives as long as the window.
    explicit Board(Application& app, QWidget* parent = nullptr);
    ~Board() override;

    // The opening: New (which asks nothing at start-up), centred on the screen, the move list's
    // tab stops; then the window is shown.
    void open();

    // The commands of the windows that live elsewhere. The window starts with its Help, licence
    // and About commands; the mail commands are added by the program.
    void setWindowCommands(WindowCommands commands);
    const WindowCommands& windowCommands() const { return m_commands; }

    Application& application() { return m_app; }
    Game& game();
    FileCommands& fileCommands() { return *m_fileCommands; }
    BoardSquares& squares() { return *m_squares; }
    MoveListWidget* moveList() const { return m_moveList; }
    TitleEdit* titleBox() const { return m_title; }
    // The twips-to-pixel scale the window was laid out with.
    double dotsPerInch() const { return m_dpi; }

    // BoardView
    void showPiece(int cell, const std::string& letter) override;
    void setDragIcon(int cell) override;
    void beginDrag(int cell) override;
    void endDrag(int cell) override;
    void setDragTimer(bool on) override;
    void yield() override;
    void setBusyPointer(bool on) override;
    void setSwitchVisible(bool shown) override;
    std::string fileLabelText() const override;
    void setFileLabelText(const std::string& text) override;
    std::string rankLabelText(int row) const override;
    void setRankLabelText(int row, const std::string& text) override;
    void clearMoveList() override;
    int choosePromotion(bool whitePieces) override;
    void reportError(const std::string& description, const std::string& procedure) override;

    // FileCommandsView
    void setCaption(const std::string& caption) override;
    void setSaveEnabled(bool enabled) override;
    std::string titleText() const override;
    void setTitleText(const std::string& text) override;
    void showWarning(const std::string& text) override;
    SaveAnswer askSave(const std::string& question) override;
    std::optional<std::string> chooseOpenFile() override;
    std::optional<std::string> chooseSaveFile(const std::string& initialName) override;

  Q_SIGNALS:
    // The close went ahead: the program ends.
    void programEnded();

  public Q_SLOTS:
    void newGame();
    void openGame();
    void saveGame();
    void saveGameAs();
    void takeBack();
    void mailSetup();
    void mailOptions();
    void mailSend();
    void helpContents();
    void license();
    void about();
    void switchSides();

  protected:
    // Exit, cmdExit and the close box all arrive here; the save question may keep the window.
    void closeEvent(QCloseEvent* event) override;

  private:
    QWidget* buildClient();
    void buildMenus();
    QToolButton* toolButton(QWidget* strip, int index, const char* name, const char* art,
                            const QString& tip);
    static void runCommand(const std::function<void()>& command);

    Application& m_app;
    double m_dpi;
    WindowCommands m_commands;

    QWidget* m_client = nullptr;
    BoardSquares* m_squares = nullptr;
    MoveListWidget* m_moveList = nullptr;
    TitleEdit* m_title = nullptr;
    FileLabel* m_fileLabel = nullptr;
    QLabel* m_rankLabels[8] = {};
    QToolButton* m_switch = nullptr;
    QToolButton* m_cmdMail = nullptr;
    QToolButton* m_cmdOptions = nullptr;

    QAction* m_save = nullptr;
    QAction* m_mailSetup = nullptr;
    QAction* m_mailSend = nullptr;
    QAction* m_mailOptions = nullptr;
    QAction* m_helpContents = nullptr;
    QAction* m_license = nullptr;
    QAction* m_about = nullptr;

    std::unique_ptr<FileCommands> m_fileCommands;
    QElapsedTimer m_sinceYield;
    bool m_busy = false;
    bool m_ended = false;
};

}  // namespace varnel
