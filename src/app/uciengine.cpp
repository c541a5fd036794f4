/*
 * Runs a UCI chess engine as a child process and turns its text output into scored lines of legal
 * moves. The handshake in start sends uci, gathers the engine's name and options until uciok, sets
 * the offered options and waits for readyok. After that, analyse sends a position and a go command
 * and reads until bestmove, checking the engine's lines through readUciInfo and readUciMove.
 * Reading is bounded by the deadline, line count and line length in m_limits, and breaking a bound
 * goes through fail, which ends the process. Problems come back as text, and an empty string means
 * success.
 */
#include "app/uciengine.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <sstream>
#include <string_view>

#include "core/chessnotation.h"
#include "core/fen.h"

namespace varnel {

namespace {

using Clock = ChildProcess::Clock;
using ReadResult = ChildProcess::ReadResult;

// Splits at any run of whitespace, so a trailing carriage return vanishes and a blank line gives
// no words. Callers have to test for that before they look at w[0].
std::vector<std::string> wordsOf(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string word;
    while (in >> word) {
        words.push_back(word);
    }
    return words;
}

std::optional<int> numberOf(const std::string& text) {
    int n = 0;
    // from_chars takes a minus sign but no plus or leading space, and stops at the first character
    // it cannot use. Comparing end with the end of the text refuses "12x", and a number too big
    // for int is refused through error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return n;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal would read past the end of a shorter b. The
    // casts are needed because tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// What is shown of an engine's line in a message: its start, printable.
std::string shown(const std::string& line) {
    std::string text;
    for (const char c : line.substr(0, 80)) {
        text += (static_cast<unsigned char>(c) < 32 || c == 127) ? '?' : c;
    }
    return line.size() > 80 ? text + "..." : text;
}

std::string seconds(std::chrono::milliseconds time) {
    const long long ms = time.count();
    // 5000 ms reads "5 s", while 1500 ms stays "1500 ms", so no fraction is lost.
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

}  // namespace

// In "e7e8q" the first two pairs are the squares and the fifth letter, lower case only, is the
// promotion. What comes back is legal in position or is nothing, so callers may play it without
// another check.
std::optional<ChessMove> readUciMove(const ChessPosition& position, std::string_view text) {
    if (text.size() != 4 && text.size() != 5) {
        return std::nullopt;
    }
    const std::optional<int> from = chessSquareOfName(text.substr(0, 2));
    const std::optional<int> to = chessSquareOfName(text.substr(2, 2));
    if (!from || !to) {
        return std::nullopt;
    }
    ChessMove move{static_cast<std::uint8_t>(*from), static_cast<std::uint8_t>(*to), std::nullopt};
    if (text.size() == 5) {
        switch (text[4]) {
            case 'q':
                move.promotion = PieceKind::Queen;
                break;
            case 'r':
                move.promotion = PieceKind::Rook;
                break;
            case 'b':
                move.promotion = PieceKind::Bishop;
                break;
            case 'n':
                move.promotion = PieceKind::Knight;
                break;
            default:
                return std::nullopt;
        }
    }
    if (!position.isLegal(move)) {
        return std::nullopt;
    }
    return move;
}

// The words this client uses: depth, multipv, score and pv. Other words (nodes, time,
// currmove, wdl, ...) are passed over; "string" ends the line's words.
UciInfo readUciInfo(const std::string& text, const ChessPosition& position) {
    UciInfo info;
    const auto nonsense = [](std::string why) {
        // Nothing of a line that turned out to be nonsense is kept, not the moves before it.
        UciInfo refused;
        refused.kind = UciInfo::Kind::Nonsense;
        refused.problem = std::move(why);
        return refused;
    };
    const std::vector<std::string> w = wordsOf(text);
    if (w.empty() || w[0] != "info") {
        return info;
    }
    bool scored = false;
    std::vector<std::string> pv;
    // Keys that take values move i past them. In "info depth 12 multipv 2 score cp 34 pv e2e4
    // e7e5", depth at 1 takes word 2, multipv at 3 takes word 4, score at 5 takes words 6 and 7,
    // and pv at 8 takes the rest.
    for (std::size_t i = 1; i < w.size(); ++i) {
        const std::string& key = w[i];
        const bool hasNext = i + 1 < w.size();
        if (key == "string") {
            break;
        } else if (key == "depth" || key == "multipv") {
            const std::optional<int> n = hasNext ? numberOf(w[i + 1]) : std::nullopt;
            // A depth may be 0, but ranks count from 1.
            if (!n || *n < (key == "depth" ? 0 : 1)) {
                return nonsense("which UCI does not say");
            }
            (key == "depth" ? info.line.depth : info.line.rank) = *n;
            ++i;
        } else if (key == "score") {
            // The kind and the number must both be there. When i + 2 lies outside the line n stays
            // empty, and the test below then stops before it touches w[i + 1].
            const std::optional<int> n = i + 2 < w.size() ? numberOf(w[i + 2]) : std::nullopt;
            if (!n || (w[i + 1] != "cp" && w[i + 1] != "mate")) {
                return nonsense("which UCI does not say");
            }
            info.line.score = EngineScore{
                w[i + 1] == "cp" ? EngineScore::Kind::Centipawns : EngineScore::Kind::Mate, *n};
            scored = true;
            i += 2;
        } else if (key == "lowerbound" || key == "upperbound") {
            info.bound = true;
        } else if (key == "pv") {
            // The moves run to the end of the line, so a key after pv would be taken for a move.
            pv.assign(w.begin() + static_cast<std::ptrdiff_t>(i) + 1, w.end());
            break;
        }
    }
    // A line is of use only with both a score and moves. One like "info depth 5 currmove e2e4" is
    // passed over, and its half-filled fields are cleared so that the caller sees none of them.
    if (!scored || pv.empty()) {
        info.line = {};
        info.bound = false;
        return info;
    }
    // Each move is read in the position the moves before it lead to: e7e5 is a legal move for
    // Black only once e2e4 has been played on now.
    ChessPosition now = position;
    for (const std::string& move : pv) {
        const std::optional<ChessMove> read = readUciMove(now, move);
        if (!read) {
            return nonsense("in which " + shown(move) + " is not a legal move");
        }
        info.line.moves.push_back(*read);
        now.play(*read);
    }
    info.kind = UciInfo::Kind::Line;
    return info;
}

UciEngine::UciEngine(EngineLimits limits) : m_limits(limits) {}

UciEngine::~UciEngine() {
    quit();
}

std::string UciEngine::said(const std::string& line) const {
    return "the engine " + m_path + " said \"" + shown(line) + "\"";
}

// Ends the process before it hands the reason back unchanged, so a caller can stop and report in
// one statement and does not leave a misbehaving engine running.
std::string UciEngine::fail(const std::string& why) {
    m_process.end(std::chrono::milliseconds(200));
    return why;
}

// Reads until a line begins with word, then returns an empty string; otherwise it returns the
// reason after ending the engine. On the way it collects m_name and m_offered, which start uses
// between its two calls.
std::string UciEngine::waitFor(const std::string& word, std::chrono::milliseconds within,
                               std::size_t maxLines, bool countOther) {
    // One deadline covers the whole wait, so an engine that keeps sending lines cannot stretch it.
    const Clock::time_point deadline = Clock::now() + within;
    std::size_t lines = 0;
    std::size_t other = 0;
    std::string line;
    for (;;) {
        switch (m_process.readLine(line, deadline, m_limits.lineLength)) {
            case ReadResult::Line:
                break;
            case ReadResult::TimedOut:
                return fail("the engine " + m_path + " did not answer within " + seconds(within) +
                            " (it sent no " + word + ")");
            case ReadResult::Ended:
                return fail("the engine " + m_path + " ended before it sent " + word +
                            ": it is no UCI engine, or it cannot run here");
            case ReadResult::TooLong:
                return fail("the engine " + m_path + " sent a line longer than " +
                            std::to_string(m_limits.lineLength) + " bytes");
        }
        // The awaited word must come within maxLines lines, blank ones included: with a limit of 3
        // the third line may still bring it, and a fourth line fails.
        if (++lines > maxLines) {
            return fail("the engine " + m_path + " floods its output: more than " +
                        std::to_string(maxLines) + " lines without " + word);
        }
        const std::vector<std::string> w = wordsOf(line);
        if (w.empty()) {
            continue;
        }
        if (w[0] == word) {
            return "";
        }
        if (w[0] == "id" && w.size() > 2 && w[1] == "name") {
            // The 5 steps over "name" and the space after it, and the rest of the line is kept
            // with its spaces: "id name Foo 16" gives "Foo 16".
            m_name = line.substr(line.find("name") + 5);
        } else if (w[0] == "option" && w.size() > 2 && w[1] == "name") {
            const std::size_t type = line.find(" type ");
            const std::size_t name = line.find("name") + 5;
            // In "option name Hash type spin" the name begins at 12 and " type " at 16, so 4
            // characters are kept. Requiring type to lie after name keeps the unsigned subtraction
            // from wrapping round.
            if (type != std::string::npos && type > name) {
                m_offered.push_back(line.substr(name, type - name));
            }
        } else if (countOther && w[0] != "id" && w[0] != "option" && w[0] != "info" &&
                   w[0] != "copyprotection" && w[0] != "registration") {
            // An engine may greet before it is asked, as stockfish does; a few such lines are
            // no fault.
            if (++other > m_limits.otherLines) {
                return fail(said(line) + ", which is not UCI: it is no UCI engine");
            }
        }
    }
}

std::string UciEngine::start(const std::string& path, const EngineOptions& options) {
    // An engine left from an earlier start is quit first, and what was learnt about it is reset
    // below, so its options are not taken for those of the new one.
    quit();
    m_path = path;
    m_name = path;
    m_offered.clear();
    if (std::string problem = m_process.start(path); !problem.empty()) {
        return problem;
    }
    // An engine that has ended already fails this write; the reading below then tells it in
    // the same words as one that ends a moment later, having read the line.
    m_process.writeLine("uci");
    // m_name is emptied so that an engine that sends no "id name" can be told from one that does;
    // the path is put back as the name in that case.
    const std::string name = m_name;
    m_name.clear();
    if (std::string problem = waitFor("uciok", m_limits.handshake, m_limits.handshakeLines, true);
        !problem.empty()) {
        return problem;
    }
    if (m_name.empty()) {
        m_name = name;
    }
    // Case is ignored, so an engine that lists "hash" still gets its Hash value. An option that
    // was not offered is not sent.
    const auto offers = [this](std::string_view option) {
        return std::any_of(m_offered.begin(), m_offered.end(), [option](const std::string& o) {
            return equalsIgnoringCase(o, option);
        });
    };
    const std::pair<const char*, int> values[] = {
        {"Threads", options.threads}, {"Hash", options.hashMegabytes}, {"MultiPV", options.lines}};
    for (const auto& [option, value] : values) {
        if (offers(option)) {
            m_process.writeLine("setoption name " + std::string(option) + " value " +
                                std::to_string(value));
        }
    }
    // A UCI engine answers isready once it has dealt with the commands before it, so readyok shows
    // that the options were taken in before the first search.
    if (!m_process.writeLine("isready")) {
        return fail("the engine " + path + " ended after uciok");
    }
    return waitFor("readyok", m_limits.handshake, m_limits.handshakeLines, false);
}

// Blocks until bestmove or a problem, calling progress from inside the loop with the lines found
// so far. After a success the process is left running, so another analyse can follow without a new
// start.
EngineAnalysis UciEngine::analyse(const ChessPosition& start, const std::vector<ChessMove>& moves,
                                  const SearchLimit& limit, const Progress& progress) {
    EngineAnalysis result;
    if (!running()) {
        result.problem = "the engine is not running";
        return result;
    }
    ChessPosition position = start;
    std::string command =
        start == ChessPosition::initial() ? "position startpos" : "position fen " + fenOf(start);
    if (!moves.empty()) {
        command += " moves";
        // Each move goes into the command and is played on position as well, so that position is
        // the one the engine searches. The engine's own moves are checked against it below.
        for (const ChessMove& move : moves) {
            command += " " + longAlgebraicOf(move);
            position.play(move);
        }
    }
    // With no legal move, an engine may answer without a move and without a scored line; both
    // checks further down make room for that.
    const bool none = position.legalMoves().empty();
    std::chrono::milliseconds within = m_limits.depthSearch;
    std::string go = "go depth " + std::to_string(limit.value);
    if (limit.kind == SearchLimit::Kind::MoveTime) {
        // A search by time gets the asked time plus a grace: for movetime 2000 the wait is 2000 ms
        // and moveTimeGrace on top. A search by depth has the fixed depthSearch limit instead.
        within = std::chrono::milliseconds(limit.value) + m_limits.moveTimeGrace;
        go = "go movetime " + std::to_string(limit.value);
    }
    if (!m_process.writeLine(command) || !m_process.writeLine(go)) {
        result.problem = fail("the engine " + m_path + " has ended");
        return result;
    }

    std::vector<EngineLine> lines;
    const Clock::time_point deadline = Clock::now() + within;
    std::size_t count = 0;
    std::string line;
    for (;;) {
        std::string problem;
        switch (m_process.readLine(line, deadline, m_limits.lineLength)) {
            case ReadResult::Line:
                break;
            case ReadResult::TimedOut:
                problem =
                    "the engine " + m_path + " did not end its search within " + seconds(within);
                break;
            case ReadResult::Ended:
                problem = "the engine " + m_path + " ended in the middle of its search";
                break;
            case ReadResult::TooLong:
                problem = "the engine " + m_path + " sent a line longer than " +
                          std::to_string(m_limits.lineLength) + " bytes";
                break;
        }
        if (problem.empty() && ++count > m_limits.searchLines) {
            problem = "the engine " + m_path + " floods its output: more than " +
                      std::to_string(m_limits.searchLines) + " lines in one search";
        }
        if (!problem.empty()) {
            result.problem = fail(problem);
            return result;
        }
        const std::vector<std::string> w = wordsOf(line);
        if (w.empty()) {
            continue;
        }
        if (w[0] == "bestmove") {
            // "(none)" and "0000" both say that there is no move, which is accepted just when the
            // position has none. Any other word must be a legal move in it.
            const bool noMove = w.size() > 1 && (w[1] == "(none)" || w[1] == "0000");
            if (w.size() < 2 || (noMove ? !none : !readUciMove(position, w[1]))) {
                result.problem = fail(said(line) + ", which is no move in this position");
                return result;
            }
            break;
        }
        if (w[0] != "info") {
            continue;
        }
        UciInfo info = readUciInfo(line, position);
        if (info.kind == UciInfo::Kind::Nonsense) {
            result.problem = fail(said(line) + ", " + info.problem);
            return result;
        }
        if (info.kind == UciInfo::Kind::Passed) {
            continue;
        }
        EngineLine found = std::move(info.line);
        // One line is kept for each rank, and a later exact line replaces the earlier one. A score
        // that is only a bound fills an empty rank but does not overwrite what is there, and then
        // progress is not called.
        const auto same = std::find_if(lines.begin(), lines.end(),
                                       [&](const EngineLine& l) { return l.rank == found.rank; });
        if (same == lines.end()) {
            lines.push_back(std::move(found));
        } else if (!info.bound) {
            *same = std::move(found);
        } else {
            continue;
        }
        // Lines may arrive in any order of rank, so they are sorted before progress or the caller
        // sees them. Ranks are unique here, so the order is fully settled.
        std::sort(lines.begin(), lines.end(),
                  [](const EngineLine& a, const EngineLine& b) { return a.rank < b.rank; });
        if (progress) {
            progress(lines);
        }
    }
    if (lines.empty() && !none) {
        result.problem =
            fail("the engine " + m_path + " gave its best move but no line with a score");
        return result;
    }
    result.lines = std::move(lines);
    return result;
}

// Only sends the word. A search under way in analyse returns when the engine answers with its
// bestmove.
void UciEngine::stop() {
    m_process.writeLine("stop");
}

// Does nothing without a running process, so the destructor, start and callers may all use it,
// even one after another.
void UciEngine::quit() {
    if (!m_process.running()) {
        return;
    }
    m_process.writeLine("quit");
    m_process.end();
}

}  // namespace varnel
