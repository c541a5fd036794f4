// A chess engine that speaks UCI, run as a child process: started with a handshake that must
// end in uciok within a time limit, given its options (threads, hash, lines), asked for the
// best lines of a position to a depth or for a time, and ended when the client goes. An engine
// that ends, hangs, floods its output or speaks what UCI does not say is told as a sentence and
// ended at once; the client can then start it again.
//
// The engine's path comes from the player's settings or from the tool's command line only,
// never from a game file or a mail.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/childprocess.h"
#include "app/engineline.h"
#include "core/chessposition.h"

namespace varnel {

struct EngineOptions {
    int threads = 1;
    int hashMegabytes = 16;
    int lines = 3;  // MultiPV
};

// How long and how much an engine may take before it counts as hung or flooding.
struct EngineLimits {
    std::chrono::milliseconds handshake{10000};  // from start to uciok, and to each readyok
    // A search to a depth has no end known before; past this it counts as hung.
    std::chrono::milliseconds depthSearch{600000};
    // What a search for a time may take beyond that time.
    std::chrono::milliseconds moveTimeGrace{10000};
    std::size_t lineLength = 65536;
    std::size_t handshakeLines = 5000;  // lines before uciok
    std::size_t otherLines = 50;        // lines before uciok that are not UCI
    std::size_t searchLines = 1000000;  // lines in one search
};

struct SearchLimit {
    enum class Kind { Depth, MoveTime };
    Kind kind = Kind::Depth;
    int value = 12;  // plies, or milliseconds
};

struct EngineAnalysis {
    std::vector<EngineLine> lines;  // the best first; empty when problem says why
    std::string problem;
};

// One info line of a search, read against the position searched: a line of play with its score
// (Line; `bound` when the score is only a lowerbound or upperbound), a line that gives none,
// such as "info string ..." or "info currmove ..." (Passed), or what UCI does not say (Nonsense:
// a depth, rank or score that is no number, a move that is not legal in turn), with why.
struct UciInfo {
    enum class Kind { Line, Passed, Nonsense };
    Kind kind = Kind::Passed;
    EngineLine line;
    bool bound = false;
    std::string problem;  // for Nonsense, as "which UCI does not say"
};
UciInfo readUciInfo(const std::string& text, const ChessPosition& position);

// A move as UCI writes it ("e2e4", "e7e8q"; a castling as the king's two squares), when it is
// legal in the position.
std::optional<ChessMove> readUciMove(const ChessPosition& position, std::string_view text);

class UciEngine {
  public:
    explicit UciEngine(EngineLimits limits = {});
    // Sends quit and ends the process (SIGTERM, then SIGKILL, each after a grace).
    ~UciEngine();
    UciEngine(const UciEngine&) = delete;
    UciEngine& operator=(const UciEngine&) = delete;

    // Starts the engine at `path`, waits for uciok, sets the options it offers and waits until
    // it is ready. "" once it is, else why not (the process is then ended).
    std::string start(const std::string& path, const EngineOptions& options = {});
    bool running() const { return m_process.running(); }
    // The engine's own name (its "id name"), or its path when it gave none.
    const std::string& name() const { return m_name; }
    // The process id while the engine runs, else 0.
    int pid() const { return m_process.pid(); }
    // The process id of the engine last started, whether or not it still runs.
    int lastPid() const { return m_process.lastPid(); }

    // Called with the lines known so far each time the engine reports a better or deeper one.
    using Progress = std::function<void(const std::vector<EngineLine>&)>;
    // The best lines of the position reached from `start` by `moves` (legal chess, one after
    // the other), searched to the limit. On a problem the engine is ended.
    EngineAnalysis analyse(const ChessPosition& start, const std::vector<ChessMove>& moves,
                           const SearchLimit& limit, const Progress& progress = {});

    // Asks a search under way to end now; analyse then returns what it found. May be called
    // from another thread than the one in analyse.
    void stop();
    // Sends quit and ends the process.
    void quit();

  private:
    // Reads lines until one starts with `word`; "" then, else why not (the engine is ended).
    std::string waitFor(const std::string& word, std::chrono::milliseconds within,
                        std::size_t maxLines, bool countOther);
    std::string fail(const std::string& why);
    std::string said(const std::string& line) const;

    EngineLimits m_limits;
    ChildProcess m_process;
    std::string m_path;
    std::string m_name;
    std::vector<std::string> m_offered;  // the options the engine named
};

}  // namespace varnel
