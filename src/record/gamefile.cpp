#include "record/gamefile.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>

#include "record/atomicfile.h"
#include "record/filesource.h"
#include "record/replay.h"

namespace varnel {

namespace {

constexpr const char* NotValidMessage = "Data file is not valid.";
constexpr const char* PastEnd = "Input past end of file";
constexpr const char* TextsCutMessage =
    "A text in this game file is longer than a game keeps (64 KiB for the title and each mail "
    "option, 256 bytes for each text of a move) and was cut. Saving the game keeps the cut "
    "text.";
constexpr const char* SaveName = "SaveGame";
constexpr const char* LoadName = "LoadGame";

// Reports of missing lines in one load; the rest are counted in one more report, since every
// report waits for the user.
constexpr long long MaxPastEndReports = 8;

// The busy pointer for the length of one save or load, restored on every path.
class BusyWhile {
  public:
    explicit BusyWhile(GameFileView& view) : m_view(view) { m_view.setBusy(true); }
    ~BusyWhile() { m_view.setBusy(false); }
    BusyWhile(const BusyWhile&) = delete;
    BusyWhile& operator=(const BusyWhile&) = delete;

  private:
    GameFileView& m_view;
};

void warn(GameFileView& view, GameFileOutcome& outcome, const std::string& text) {
    outcome.warnings.push_back(text);
    view.showWarning(text);
}

// Makes path the game's file and tells the view so.
void takePath(Game& game, GameFileView& view, const std::string& path) {
    game.setPath(path);
    view.setCaption(gameFileCaption(game.GamePath));
    view.setSaveEnabled(true);
}

}  // namespace

std::string gameFileCaption(const std::string& path) {
    // The file's name alone: the folder is the dialog's business, and a caption has no room.
    return "Varnel (" + std::filesystem::path(path).filename().string() + ")";
}

GameFileContent gameFileContent(const Game& game) {
    GameFileContent content;
    content.title = game.title;
    content.boardFlipped = game.board.position().orientation.fileValue();
    content.records = game.history.records();
    content.mail = game.MailOptions;
    return content;
}

GameFileOutcome SaveGame(Game& game, GameFileView& view, const std::string& path) {
    const BusyWhile busy(view);
    ErrorSink& errors = game.board.errors();
    takePath(game, view, path);
    GameFileOutcome outcome;
    outcome.path = game.GamePath;
    if (game.history.lastIndex() > MaxRecordNumber) {
        // The file could be written but never opened again.
        errors.ReportError("The game has more than " + std::to_string(MaxRecordNumber) +
                               " moves and cannot be saved",
                           SaveName);
        return outcome;
    }
    AtomicFile file(game.GamePath);
    file.write(gameFileText(gameFileContent(game)));
    if (!file.commit()) {
        if (file.diskFull()) {
            // No fault of the program's: the player can mend it.
            view.showWarning("The game was not saved, since the disk is full (" + file.error() +
                             "). Make room on it and save again; the file is as it was.");
        } else {
            errors.ReportError(file.error(), SaveName);
        }
        return outcome;
    }
    game.setChanged(false);
    outcome.ok = true;
    return outcome;
}

namespace {

// LoadGame from the point where the file is open: source reads it, path is the game's name for
// it.
GameFileOutcome loadOpenGame(Game& game, GameFileView& view, const std::string& path,
                             ByteSource& source, RecordStream* stream) {
    ErrorSink& errors = game.board.errors();
    GameFileOutcome outcome;

    // Nothing reaches the game before the file has been judged, so a file that is not valid
    // leaves the title, orientation, history, mail options, the game's file and its Save
    // exactly as they were: the open game is still the one on the board.
    GameFileReading reading = readGameFile(source, game.MailOptions, stream);
    if (!source.error().empty()) {
        errors.ReportError(source.error(), LoadName);
    }
    if (!reading.valid) {
        warn(view, outcome, NotValidMessage);
        return outcome;
    }
    takePath(game, view, path);

    if (reading.title) {
        game.title = std::move(*reading.title);
        view.setTitleText(game.title);
    }
    if (reading.boardFlipped) {
        game.board.setOrientation(Orientation::fromFileValue(*reading.boardFlipped));
    }
    game.history.replace(std::move(reading.records));
    game.MailOptions = reading.mail;

    const long long reported = std::min(reading.missingLines, MaxPastEndReports);
    for (long long k = 0; k < reported; ++k) {
        errors.ReportError(PastEnd, LoadName);
    }
    if (reading.missingLines > reported) {
        errors.ReportError(std::string(PastEnd) + ": " +
                               std::to_string(reading.missingLines - reported) +
                               " more lines are missing",
                           LoadName);
    }

    ReplayGame(game);
    game.setChanged(false);
    game.MailOptionsSet = true;
    // Told once for the whole file, after the game is there to see.
    if (reading.textsCut) {
        warn(view, outcome, TextsCutMessage);
    }
    outcome.ok = true;
    outcome.path = game.GamePath;
    return outcome;
}

}  // namespace

GameFileOutcome LoadGame(Game& game, GameFileView& view, const std::string& path) {
    const BusyWhile busy(view);
    FileByteSource source(path);
    if (!source.ok()) {
        // The open game stays, with its file.
        game.board.errors().ReportError(source.error(), LoadName);
        return {};
    }
    return loadOpenGame(game, view, path, source, nullptr);
}

GameFileOutcome LoadGame(Game& game, GameFileView& view, const std::string& path,
                         ByteSource& source, RecordStream* stream) {
    const BusyWhile busy(view);
    return loadOpenGame(game, view, path, source, stream);
}

}  // namespace varnel
