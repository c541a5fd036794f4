/*
 * Carries out the PGN commands on the open game: export to a file, copy to the clipboard, and
 * import of one game out of a file. Export and copy share the text built by pgn(). Import goes
 * through a chain of steps, each of which can end it, and touches the open game only in the last
 * one.
 */
#include "app/pgncommands.h"

#include "record/atomicfile.h"

namespace varnel {

namespace {

constexpr const char* ExportName = "ExportPgn";
constexpr const char* CopyName = "CopyPgn";
constexpr const char* ImportName = "ImportPgn";

}  // namespace

PgnCommands::PgnCommands(Game& game, FileCommands& files, FileCommandsView& fileView,
                         PgnCommandsView& view, const MailAccount& account)
    : m_game(game), m_files(files), m_fileView(fileView), m_view(view), m_account(account) {}

std::string PgnCommands::pgn() const {
    return gamePgn(m_game, m_game.title, m_account);
}

void PgnCommands::ExportPgn() {
    const std::string& title = m_game.title;
    const std::optional<std::string> path =
        m_view.choosePgnFileToExport(title.empty() ? std::string("game") : title);
    if (!path) {
        return;
    }
    // The busy state covers only the file work and is cleared before an error is reported, so
    // every path out of the command leaves it off.
    m_fileView.setBusy(true);
    AtomicFile file(*path);
    file.write(pgn());
    const bool written = file.commit();
    m_fileView.setBusy(false);
    if (!written) {
        m_game.board.errors().ReportError(file.error(), ExportName);
    }
}

void PgnCommands::CopyPgn() {
    if (!m_view.setClipboardText(pgn())) {
        m_game.board.errors().ReportError("The clipboard cannot take the text", CopyName);
    }
}

void PgnCommands::ImportPgn() {
    // Comes before the file is chosen, since the import ends by replacing the open game; false
    // ends the command with nothing changed.
    if (!m_files.saveFirst()) {
        return;
    }
    const std::optional<std::string> path = m_view.choosePgnFileToImport();
    if (!path) {
        return;
    }
    m_fileView.setBusy(true);
    const PgnFileListing listing = listPgnGames(*path, ListedGames);
    m_fileView.setBusy(false);
    if (!listing.error.empty()) {
        m_game.board.errors().ReportError(listing.error, ImportName);
        return;
    }
    if (listing.games.empty()) {
        m_fileView.showWarning("The file holds no PGN game.");
        return;
    }
    const bool flippedNow = m_game.board.position().orientation.isFlipped();
    const std::optional<PgnGameChoice> choice = m_view.choosePgnGame(listing, flippedNow);
    if (!choice) {
        return;
    }
    const Orientation orientation =
        choice->flipped ? Orientation::flipped() : Orientation::normal();
    m_fileView.setBusy(true);
    // The file is read a second time here: the listing served only for the choice, and the game is
    // found again by its number.
    const PgnFileImport imported = importPgnFile(*path, choice->number, orientation);
    m_fileView.setBusy(false);
    if (!imported.error.empty()) {
        m_game.board.errors().ReportError(imported.error, ImportName);
        return;
    }
    // Must stay ahead of takeImportedGame: the warning's promise that the open game is as it was
    // holds because nothing has been written to m_game yet.
    if (!imported.game.problem.empty()) {
        m_fileView.showWarning("Game " + std::to_string(choice->number) + " cannot be imported: " +
                               imported.game.problem + ". The open game is as it was.");
        return;
    }
    m_fileView.setBusy(true);
    takeImportedGame(m_game, m_fileView, imported.game, orientation);
    m_fileView.setBusy(false);
}

}  // namespace varnel
