#include "record/gamefile.h"

#include <algorithm>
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
constexpr const char* NoFile = "Varnel";
constexpr const char* SaveName = "SaveGame";
constexpr const char* LoadName = "LoadGame";

// Reports of missing lines in one load; the rest are counted in one more report, since every
// report waits for the user.
constexpr long long MaxPastEndReports = 8;

std::string caption(const std::string& path) {
    return "Varnel (" + path + ")";
}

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

void leaveWithoutFile(Game& game, GameFileView& view) {
    view.setCaption(NoFile);
    game.GamePath.clear();
    view.setSaveEnabled(false);
}

}  // namespace

GameFileContent gameFileContent(const Game& game, const std::string& title) {
    GameFileContent content;
    content.title = title;
    content.boardFlipped = game.board.position().orientation.fileValue();
    content.records = game.history.records();
    content.mail = game.MailOptions;
    return content;
}

bool SaveGame(Game& game, GameFileView& view, const std::string& path) {
    const BusyWhile busy(view);
    ErrorSink& errors = game.board.errors();
    game.GamePath = path;
    view.setCaption(caption(path));
    view.setSaveEnabled(true);
    if (game.history.lastIndex() > MaxRecordNumber) {
        // The file could be written but never opened again.
        errors.ReportError("The game has more than " + std::to_string(MaxRecordNumber) +
                               " moves and cannot be saved",
                           SaveName);
        return false;
    }
    AtomicFile file(path);
    file.write(gameFileText(gameFileContent(game, view.titleText())));
    if (!file.commit()) {
        errors.ReportError(file.error(), SaveName);
        return false;
    }
    game.board.setDirty(false);
    return true;
}

namespace {

// LoadGame from the point where the file is open: source reads it, path is the game's name for
// it.
bool loadOpenGame(Game& game, GameFileView& view, const std::string& path, ByteSource& source,
                  RecordStream* stream) {
    ErrorSink& errors = game.board.errors();
    game.GamePath = path;
    view.setCaption(caption(path));
    view.setSaveEnabled(true);

    // Nothing reaches the game before the file has been judged, so a file that is not valid
    // leaves the title, orientation, history and mail options exactly as they were.
    GameFileReading reading = readGameFile(source, game.MailOptions, stream);
    if (!source.error().empty()) {
        errors.ReportError(source.error(), LoadName);
    }
    if (!reading.valid) {
        view.showWarning(NotValidMessage);
        leaveWithoutFile(game, view);
        return false;
    }

    if (reading.title) {
        view.setTitleText(*reading.title);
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
    game.board.setDirty(false);
    game.MailOptionsSet = true;
    // Told once for the whole file, after the game is there to see.
    if (reading.textsCut) {
        view.showWarning(TextsCutMessage);
    }
    return true;
}

}  // namespace

bool LoadGame(Game& game, GameFileView& view, const std::string& path) {
    const BusyWhile busy(view);
    FileByteSource source(path);
    if (!source.ok()) {
        game.board.errors().ReportError(source.error(), LoadName);
        leaveWithoutFile(game, view);
        return false;
    }
    return loadOpenGame(game, view, path, source, nullptr);
}

bool LoadGame(Game& game, GameFileView& view, const std::string& path, ByteSource& source,
              RecordStream* stream) {
    const BusyWhile busy(view);
    return loadOpenGame(game, view, path, source, stream);
}

}  // namespace varnel
