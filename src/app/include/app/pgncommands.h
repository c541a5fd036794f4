// File > Import PGN..., File > Export PGN... and Edit > Copy PGN: the open game to and from the
// notation every chess program reads, with the questions and dialogs they need.
#pragma once

#include <optional>
#include <string>

#include "app/filecommands.h"
#include "app/filecommandsview.h"
#include "app/gamepgn.h"
#include "mail/mailaccount.h"
#include "record/game.h"

namespace varnel {

// The game chosen from a PGN file's list, and how the board is to lie.
struct PgnGameChoice {
    std::size_t number = 1;  // counted from 1
    bool flipped = false;    // Black at the bottom
};

// What the PGN commands need of the main window beyond the File commands' view.
class PgnCommandsView {
  public:
    virtual ~PgnCommandsView() = default;
    // The PGN file to import ("PGN (*.pgn)", "All (*.*)"), as a full path; nullopt cancels.
    virtual std::optional<std::string> choosePgnFileToImport() = 0;
    // Where to export, offering initialName; a name without extension gets ".pgn".
    virtual std::optional<std::string> choosePgnFileToExport(const std::string& initialName) = 0;
    // One game of the listing and the board's orientation, offering flipped; nullopt cancels.
    virtual std::optional<PgnGameChoice> choosePgnGame(const PgnFileListing& listing,
                                                       bool flipped) = 0;
    // Puts text on the clipboard; false when it could not.
    virtual bool setClipboardText(const std::string& text) = 0;
};

class PgnCommands {
  public:
    // The most games the import's list offers; a larger file's later games are not listed.
    static constexpr std::size_t ListedGames = 100000;

    // account names the player; it must outlive the commands, like the rest.
    PgnCommands(Game& game, FileCommands& files, FileCommandsView& fileView, PgnCommandsView& view,
                const MailAccount& account);

    // Asks where and writes the game's PGN there. A failed write is reported under "ExportPgn"
    // and leaves a file that was there as it was.
    void ExportPgn();
    // The game's PGN onto the clipboard; a failure is reported under "CopyPgn".
    void CopyPgn();
    // Asks whether to save a changed game, then for the file and the game in it, and makes that
    // game the open one. A game that cannot be imported is told in a warning that names the
    // move, and the open game stays as it was.
    void ImportPgn();

    // The game's PGN.
    std::string pgn() const;

  private:
    Game& m_game;
    FileCommands& m_files;
    FileCommandsView& m_fileView;
    PgnCommandsView& m_view;
    const MailAccount& m_account;
};

}  // namespace varnel
