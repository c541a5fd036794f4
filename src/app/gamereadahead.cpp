#include "app/gamereadahead.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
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

// The records of the load, handed to the chess reading as they are read, some hundreds at a
// time, so that the two need not each read the file.
class RecordChunks : public RecordStream {
  public:
    // What the chess reading gets at a time: the next chunk of records.
    struct Taken {
        std::vector<MoveRecord> records;
        std::optional<std::int16_t> boardFlipped;
        bool closed = false;       // no record comes after these
        bool complete = false;     // and the file's records were all told
        bool textsAsTold = false;  // and the reading keeps their texts as told
    };

    void recordsBegin(std::optional<std::int16_t> boardFlipped) override {
        const std::lock_guard lock(m_mutex);
        m_boardFlipped = boardFlipped;
    }
    void recordRead(const MoveRecord& record) override {
        if (m_pending.empty()) {
            m_pending.reserve(ChunkSize);
        }
        m_pending.push_back(record);
        if (m_pending.size() == ChunkSize) {
            hand(false, false);
        }
    }
    void recordsEnded(bool textsAsTold) override { hand(true, textsAsTold); }
    // Nothing more comes, whether or not the records were all told.
    void close() {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
        m_ready.notify_all();
    }

    // Waits for the next chunk or for the close.
    Taken take() {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return !m_handed.empty() || m_closed; });
        Taken taken;
        if (!m_handed.empty()) {
            taken.records = std::move(m_handed.front());
            m_handed.pop_front();
        }
        taken.boardFlipped = m_boardFlipped;
        taken.closed = m_closed && m_handed.empty();
        taken.complete = m_complete;
        taken.textsAsTold = m_textsAsTold;
        return taken;
    }

  private:
    // Chunks of one size, which the heap hands round again as they are read.
    static constexpr std::size_t ChunkSize = 512;

    void hand(bool last, bool textsAsTold) {
        const std::lock_guard lock(m_mutex);
        if (!m_pending.empty()) {
            m_handed.push_back(std::move(m_pending));
            m_pending = {};
        }
        if (last) {
            m_complete = true;
            m_textsAsTold = textsAsTold;
            m_closed = true;
        }
        m_ready.notify_all();
    }

    std::vector<MoveRecord> m_pending;  // the load's own, until handed
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::vector<MoveRecord>> m_handed;
    std::optional<std::int16_t> m_boardFlipped;
    bool m_closed = false;
    bool m_complete = false;
    bool m_textsAsTold = false;
};

// The name the File commands give a game opened at start: its file's name alone once its
// folder is the working folder.
}  // namespace

struct GameReadAhead::Work {
    LoadRecorder recorder;
    Game game{recorder};
    FileCommands commands{game, recorder};
    std::atomic<bool> stop{false};
    RecordChunks chunks;

    std::string name;
    // What the load started from: the game as New leaves it.
    BoardSnapshot startBoard;
    bool startSwitch = false;
    MailOptions startMail;
    // The file as it stood for the whole reading.
    FileState file;
    // The history read as chess, of how many records, and in which orientation.
    std::unique_ptr<ChessReader> chess;
    std::size_t chessRecords = 0;
    Orientation chessOrientation;
    // The game was read, told nobody anything and the file did not change meanwhile.
    bool usable = false;
    // The file, unchanged meanwhile, is no game file: the load left the game as it was and
    // told so.
    bool refused = false;

    void run(const std::string& path) {
        // However the load ends, the chess reading is told that no record follows.
        struct Closing {
            RecordChunks& chunks;
            ~Closing() { chunks.close(); }
        } closing{chunks};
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
            const bool loaded = static_cast<bool>(LoadGame(game, recorder, name, source, &chunks));
            if (stop.load() || (loaded && !recorder.toldNobody())) {
                return;
            }
            const std::optional<FileState> after = bytes.state();
            if (!before || !after || !(*before == *after)) {
                return;
            }
            file = *after;
            usable = loaded;
            refused = !loaded;
        } catch (...) {
            usable = false;
        }
    }

    // The records read as chess while the load goes on reading the file and replays them: the
    // reading costs more than the load, and the two need not wait for each other.
    void readAsChess() {
        try {
            auto reader = std::make_unique<ChessReader>();
            std::size_t records = 1;  // record 0 holds no move
            for (;;) {
                const RecordChunks::Taken taken = chunks.take();
                if (stop.load() || (taken.closed && !(taken.complete && taken.textsAsTold))) {
                    return;  // stopped, no game file, or records other than the game's
                }
                // Where the file records none, the orientation is the one New leaves.
                const Orientation orientation =
                    taken.boardFlipped ? Orientation::fromFileValue(*taken.boardFlipped)
                                       : Orientation::normal();
                reader->readOn(taken.records, orientation);
                records += taken.records.size();
                if (taken.closed) {
                    chessOrientation = orientation;
                    chessRecords = records;
                    chess = std::move(reader);
                    return;
                }
            }
        } catch (...) {
            chess.reset();
        }
    }
};

GameReadAhead::GameReadAhead(std::string path)
    : m_path(std::move(path)), m_work(std::make_unique<Work>()) {
    m_work->name = m_path;
    Work* work = m_work.get();
    try {
        m_thread = std::thread([work, path = m_path] { work->run(path); });
        m_chessThread = std::thread([work] { work->readAsChess(); });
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
        game.setPath(name);
        replayCalls(work, game, view);
        game.setPath({});
        view.setBusy(false);
        return false;
    }
    m_gave = true;

    view.setBusy(true);
    replayCalls(work, game, view);
    Game& ready = work.game;
    // Made absolute here, against the working folder the caller names the file in.
    game.setPath(name);
    game.title = std::move(ready.title);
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
    if (work.chess && work.chessOrientation == board.position().orientation &&
        work.chessRecords == game.history.records().size()) {
        work.chess->rebind(game.history);
    } else {
        work.chess.reset();
    }
    game.history.drawMoveList();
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
