#include "app/gamereadahead.h"

#include <atomic>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "app/filecommands.h"
#include "app/filecommandsview.h"
#include "core/errorlog.h"
#include "core/gameboard.h"
#include "record/filesource.h"
#include "record/gamefile.h"
#include "record/gamefileformat.h"
#include "record/movehistory.h"

namespace varnel {

namespace {

// What the load told the window and the user, in order; a ready-made game hands the window the
// same calls.
class LoadRecorder : public FileCommandsView, public ErrorSink {
  public:
    struct Call {
        enum class Kind { Caption, SaveEnabled, Title, Warning, Report } kind;
        std::string text;
        bool enabled = false;
        std::string procedure;  // of a report
    };

    void setCaption(const std::string& caption) override {
        calls.push_back({Call::Kind::Caption, caption, false, {}});
    }
    void setSaveEnabled(bool enabled) override {
        calls.push_back({Call::Kind::SaveEnabled, {}, enabled, {}});
    }
    std::string titleText() const override { return {}; }
    void setTitleText(const std::string& text) override {
        calls.push_back({Call::Kind::Title, text, false, {}});
    }
    void showWarning(const std::string& text) override {
        calls.push_back({Call::Kind::Warning, text, false, {}});
    }
    void setBusy(bool) override {}
    SaveAnswer askSave(const std::string&) override { return SaveAnswer::No; }
    std::optional<std::string> chooseOpenFile() override { return std::nullopt; }
    std::optional<std::string> chooseSaveFile(const std::string&) override { return std::nullopt; }
    void ReportError(const std::string& description, const std::string& procedure) override {
        calls.push_back({Call::Kind::Report, description, false, procedure});
    }

    // Nothing was told that waits for the user.
    bool toldNobody() const {
        for (const Call& call : calls) {
            if (call.kind == Call::Kind::Warning || call.kind == Call::Kind::Report) {
                return false;
            }
        }
        return true;
    }

    std::vector<Call> calls;
};

// The file's bytes until the reading is called off.
class StoppableSource : public ByteSource {
  public:
    StoppableSource(ByteSource& in, const std::atomic<bool>& stop) : m_in(in), m_stop(stop) {}
    std::size_t read(char* buffer, std::size_t size) override {
        return m_stop.load(std::memory_order_relaxed) ? 0 : m_in.read(buffer, size);
    }
    std::string error() const override { return m_in.error(); }

  private:
    ByteSource& m_in;
    const std::atomic<bool>& m_stop;
};

// The file's state, where it is still the one it had before the reading.
std::optional<FileState> unchangedSince(const FileByteSource& bytes,
                                        const std::optional<FileState>& before) {
    const std::optional<FileState> after = bytes.state();
    if (!before || !after || !(*before == *after)) {
        return std::nullopt;
    }
    return after;
}

// The name the File commands give a game opened at start: its file's name alone once its
// folder is the working folder.
std::string nameAtStart(const std::string& path) {
    const std::filesystem::path file(path);
    if (file.has_parent_path() && file.has_filename()) {
        return file.filename().string();
    }
    return path;
}

}  // namespace

struct GameReadAhead::Work {
    LoadRecorder recorder;
    Game game{recorder};
    FileCommands commands{game, recorder};
    std::atomic<bool> stop{false};

    std::string name;
    // What the load started from: the game as New leaves it.
    BoardSnapshot startBoard;
    bool startSwitch = false;
    MailOptions startMail;
    // The file as it stood for the whole reading.
    FileState file;
    // The history read as chess, from the file as it stood then, and in which orientation.
    std::unique_ptr<ChessReader> chess;
    std::optional<FileState> chessFile;
    Orientation chessOrientation;
    std::size_t chessRecords = 0;
    // The game was read, told nobody anything and the file did not change meanwhile.
    bool usable = false;
    // The file, unchanged meanwhile, is no game file: the load left the game as it was and
    // told so.
    bool refused = false;

    void run(const std::string& path) {
        try {
            FileByteSource bytes(path);
            if (!bytes.ok()) {
                return;
            }
            const std::optional<FileState> before = bytes.state();
            commands.New();
            recorder.calls.clear();
            startBoard = game.board.snapshot();
            startSwitch = game.board.switchOffered();
            startMail = game.MailOptions;
            StoppableSource source(bytes, stop);
            const bool loaded = LoadGame(game, recorder, name, source);
            if (stop.load() || (loaded && !recorder.toldNobody())) {
                return;
            }
            const std::optional<FileState> unchanged = unchangedSince(bytes, before);
            if (!unchanged) {
                return;
            }
            file = *unchanged;
            usable = loaded;
            refused = !loaded;
        } catch (...) {
            usable = false;
        }
    }

    // The same file read again, beside the load, for its history read as chess: the reading
    // costs about as much as the load, and the two need not wait for each other.
    void readAsChess(const std::string& path) {
        try {
            FileByteSource bytes(path);
            if (!bytes.ok()) {
                return;
            }
            const std::optional<FileState> before = bytes.state();
            StoppableSource source(bytes, stop);
            GameFileReading reading = readGameFile(source, MailOptions{});
            if (!reading.valid || stop.load()) {
                return;
            }
            const std::optional<FileState> unchanged = unchangedSince(bytes, before);
            if (!unchanged) {
                return;
            }
            // Where the file records none, the orientation is the one New leaves.
            chessOrientation = reading.boardFlipped
                                   ? Orientation::fromFileValue(*reading.boardFlipped)
                                   : Orientation::normal();
            Quiet quiet;
            MoveHistory history(quiet);
            history.replace(std::move(reading.records));
            auto reader = std::make_unique<ChessReader>();
            reader->read(history, chessOrientation);
            chessRecords = history.records().size();
            chessFile = *unchanged;
            chess = std::move(reader);
        } catch (...) {
            chess.reset();
        }
    }

    struct Quiet : ErrorSink {
        void ReportError(const std::string&, const std::string&) override {}
    };
};

GameReadAhead::GameReadAhead(std::string path)
    : m_path(std::move(path)), m_work(std::make_unique<Work>()) {
    m_work->name = nameAtStart(m_path);
    Work* work = m_work.get();
    try {
        m_thread = std::thread([work, path = m_path] { work->run(path); });
        m_chessThread = std::thread([work, path = m_path] { work->readAsChess(path); });
    } catch (const std::system_error&) {
        // No thread to read on: the file is opened as usual.
        work->stop.store(true);
        wait();
        m_work.reset();
    }
}

GameReadAhead::~GameReadAhead() {
    if (m_work) {
        m_work->stop.store(true);
    }
    wait();
}

void GameReadAhead::wait() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
    if (m_chessThread.joinable()) {
        m_chessThread.join();
    }
}

std::optional<bool> GameReadAhead::loadInto(Game& game, GameFileView& view,
                                            const std::string& name) {
    wait();
    if (m_answered || !m_work || !(m_work->usable || m_work->refused) || name != m_work->name) {
        return std::nullopt;
    }
    Work& work = *m_work;
    // The same file, unchanged since it was read.
    const FileByteSource now(name);
    const std::optional<FileState> state = now.state();
    if (!state || !(*state == work.file)) {
        return std::nullopt;
    }
    // What a load depends on besides the file: the board it replays from (the SpareCell and
    // the orientation kept, the hand empty) and the mail options a cut file keeps.
    GameBoard& board = game.board;
    if (board.hold() || !(board.snapshot() == work.startBoard) ||
        board.switchOffered() != work.startSwitch || !(game.MailOptions == work.startMail)) {
        return std::nullopt;
    }
    m_answered = true;
    if (work.refused) {
        // Nothing of the file reached the game: what the load told is told again, in order,
        // and the game keeps no file, as after any refused load.
        view.setBusy(true);
        game.GamePath = name;
        replayCalls(work, game, view);
        game.GamePath.clear();
        view.setBusy(false);
        return false;
    }
    m_gave = true;

    view.setBusy(true);
    replayCalls(work, game, view);
    Game& ready = work.game;
    game.GamePath = ready.GamePath;
    game.history.replace(ready.history.takeRecords());
    game.MailOptions = ready.MailOptions;
    game.MailOptionsSet = ready.MailOptionsSet;
    try {
        // As the replay tells the view: once, when the board is whole.
        GameBoard::ChangeGroup oneChange(board, "ReplayGame");
        board.restore(ready.board.snapshot());
        board.setSwitchOffered(ready.board.switchOffered());
    } catch (const std::exception& e) {
        board.errors().ReportError(e.what(), "ReplayGame");
    }
    // The trail and the chess reading were made from the records the history now holds.
    game.trail = std::move(ready.trail);
    game.trail.revision = game.history.revision();
    // The chess reading is handed on only where it read what the game now holds.
    if (work.chess && work.chessFile && *work.chessFile == work.file &&
        work.chessOrientation == board.position().orientation &&
        work.chessRecords == game.history.records().size()) {
        work.chess->rebind(game.history);
    } else {
        work.chess.reset();
    }
    game.history.DrawMoveList();
    view.setBusy(false);
    return true;
}

void GameReadAhead::replayCalls(Work& work, Game& game, GameFileView& view) {
    for (const LoadRecorder::Call& call : work.recorder.calls) {
        switch (call.kind) {
            case LoadRecorder::Call::Kind::Caption:
                view.setCaption(call.text);
                break;
            case LoadRecorder::Call::Kind::SaveEnabled:
                view.setSaveEnabled(call.enabled);
                break;
            case LoadRecorder::Call::Kind::Title:
                view.setTitleText(call.text);
                break;
            case LoadRecorder::Call::Kind::Warning:
                view.showWarning(call.text);
                break;
            case LoadRecorder::Call::Kind::Report:
                game.board.errors().ReportError(call.text, call.procedure);
                break;
        }
    }
}

std::unique_ptr<ChessReader> GameReadAhead::takeChessReader() {
    if (!m_gave || !m_work) {
        return nullptr;
    }
    return std::move(m_work->chess);
}

}  // namespace varnel
