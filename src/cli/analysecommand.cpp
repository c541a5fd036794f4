// varnel-cli analyse: the best lines a UCI engine finds for the game's position, or for the
// position at a half-move of it, in lines or as JSON. The engine is the one the player's
// settings name (or --engine), else Debian's stockfish; a game file never names it.
#include <array>
#include <charconv>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/engineline.h"
#include "app/enginesettings.h"
#include "app/uciengine.h"
#include "arguments.h"
#include "clisession.h"
#include "commands.h"
#include "core/chessnotation.h"
#include "core/fen.h"
#include "jsontext.h"
#include "record/chessreading.h"

namespace varnel::cli {

namespace {

constexpr int MostDepth = 245;
constexpr int MostMoveTime = 3600000;  // an hour
// What the tool searches to when neither --depth nor --movetime is given.
constexpr int DefaultDepth = 18;

void complain(std::ostream& err, const std::string& text) {
    err << "varnel-cli analyse: " << text << '\n';
    err.flush();
}

// A whole number from `least` to `most`, or nothing.
std::optional<int> numberIn(const std::string& text, int least, int most) {
    // from_chars stops at the first character that is no digit, so "18x" is refused by the end
    // test instead of being read as 18. A number too big for int is refused through error.
    int n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size() || n < least || n > most) {
        return std::nullopt;
    }
    return n;
}

std::string sideName(Side side) {
    return side == Side::White ? "White" : "Black";
}

// "the starting position" or "the position after 3...Nc6 (half-move 6)".
std::string positionName(const ChessReading& reading, std::size_t at) {
    if (at == 0) {
        return "the starting position";
    }
    // The move is named from the position before it, since both its number and its notation depend
    // on that. For at = 6, before is the position after five half-moves, with Black to play move
    // 3, and moves[5] is the move itself.
    const ChessPosition before = reading.positionAfter(at - 1);
    return "the position after " + moveNumberText(before.fullmoveNumber(), before.sideToMove()) +
           sanOf(before, reading.moves[at - 1]) + " (half-move " + std::to_string(at) + ")";
}

// Gives {"cp": 34} or {"mate": -3}, so the key tells a reader of the JSON which unit the number
// has.
std::string scoreJson(const EngineScore& score) {
    return std::string(score.kind == EngineScore::Kind::Mate ? "{\"mate\": " : "{\"cp\": ") +
           std::to_string(score.value) + "}";
}

// An empty engine name is written as null, which is how a position without legal moves is
// reported, since no engine is started for it.
void writeJson(const std::string& engine, const ChessPosition& position, std::size_t at,
               const std::vector<EngineLine>& lines, std::ostream& out) {
    out << "{\"halfMove\": " << at << ", \"fen\": " << jsonString(fenOf(position))
        << ", \"sideToMove\": "
        << (position.sideToMove() == Side::White ? "\"white\"" : "\"black\"")
        << ", \"engine\": " << (engine.empty() ? "null" : jsonString(engine)) << ", \"lines\": [";
    // The separator is a line break before the first entry and a comma with a line break before
    // later ones, so no comma trails. With no lines at all the array closes on the same line as
    // "[]".
    const char* separator = "\n";
    for (const EngineLine& line : lines) {
        const std::vector<std::string> san = sanMoves(position, line.moves);
        out << separator << "  {\"move\": " << jsonString(san.empty() ? "" : san[0])
            << ", \"pv\": [";
        for (std::size_t i = 0; i < san.size(); ++i) {
            out << (i == 0 ? "" : ", ") << jsonString(san[i]);
        }
        out << "], \"score\": " << scoreJson(line.score) << ", \"depth\": " << line.depth
            << ", \"evaluation\": " << jsonString(evaluationText(line.score, position.sideToMove()))
            << "}";
        separator = ",\n";
    }
    out << (lines.empty() ? "]}\n" : "\n]}\n");
    out.flush();
}

}  // namespace

// Checks go from cheap to costly: the options, then the game file, then the position, and only
// then is an engine started. BadInput answers faults in the options or the game, EngineFailed a
// missing or failing engine, and Accepted also covers a finished game with nothing to analyse.
int runAnalyse(const Arguments& args, std::ostream& out, std::ostream& err) {
    constexpr std::array<KnownOption, 6> options{{{"--depth", true},
                                                  {"--movetime", true},
                                                  {"--lines", true},
                                                  {"--at", true},
                                                  {"--engine", true},
                                                  {"--json", false}}};
    const ParseResult parsed = parseArguments(args, options, 1);
    const std::string usage =
        " (usage: varnel-cli analyse FILE [--depth N | --movetime MS] [--lines K] [--at HALFMOVE] "
        "[--engine PATH] [--json])";
    if (!parsed.arguments) {
        complain(err, parsed.error + usage);
        return BadInput;
    }
    const ParsedArguments& a = *parsed.arguments;
    if (a.has("--depth") && a.has("--movetime")) {
        complain(err, "give --depth or --movetime, not both" + usage);
        return BadInput;
    }
    SearchLimit limit{SearchLimit::Kind::Depth, DefaultDepth};
    if (a.has("--depth")) {
        const std::optional<int> depth = numberIn(a.value("--depth"), 1, MostDepth);
        if (!depth) {
            complain(err, "--depth takes a depth from 1 to " + std::to_string(MostDepth) +
                              ", not " + a.value("--depth"));
            return BadInput;
        }
        limit.value = *depth;
    }
    if (a.has("--movetime")) {
        const std::optional<int> time = numberIn(a.value("--movetime"), 1, MostMoveTime);
        if (!time) {
            complain(err, "--movetime takes milliseconds from 1 to " +
                              std::to_string(MostMoveTime) + ", not " + a.value("--movetime"));
            return BadInput;
        }
        limit = {SearchLimit::Kind::MoveTime, *time};
    }
    // Stays empty without --lines, so that the number from the settings stands.
    std::optional<int> lines;
    if (a.has("--lines")) {
        lines = numberIn(a.value("--lines"), 1, MaxEngineLines);
        if (!lines) {
            complain(err, "--lines takes a number of lines from 1 to " +
                              std::to_string(MaxEngineLines) + ", not " + a.value("--lines"));
            return BadInput;
        }
    }
    std::optional<int> at;
    if (a.has("--at")) {
        // The upper bound only keeps the number well inside int. Whether the game is that long can
        // be tested only after it has been read, further down.
        at = numberIn(a.value("--at"), 0, 1 << 30);
        if (!at) {
            complain(err,
                     "--at takes a half-move number from 0 (the start) on, not " + a.value("--at"));
            return BadInput;
        }
    }

    CliSession session(err);
    const std::string& path = a.positional[0];
    if (!session.open(path)) {
        return BadInput;
    }
    const Game& game = session.game();
    const Orientation orientation = game.board.position().orientation;
    const ChessReading reading = readAsChess(game.history.records(), orientation);
    // Half-moves played after the game left chess count as well, so --at uses the numbering of the
    // whole game. Without --at the last half-move is meant.
    const std::size_t total = reading.moves.size() + reading.rest.size();
    const std::size_t halfMove = at ? static_cast<std::size_t>(*at) : total;
    if (halfMove > total) {
        complain(err, path + " holds " + std::to_string(total) + " half-moves; --at takes 0 to " +
                          std::to_string(total));
        return BadInput;
    }
    // With 20 half-moves of chess and 4 after them, --at 22 passes the test above but is refused
    // here, and 20 is named as the last that works. Reading departure relies on it being set
    // whenever rest is not empty.
    if (halfMove > reading.moves.size()) {
        const ChessDeparture& d = *reading.departure;
        complain(err, path + ": the game has left chess at " +
                          moveNumberText(d.halfMove.number, d.halfMove.side) +
                          d.halfMove.coordinates + " (" + d.reason + "), so no engine can " +
                          "analyse the position after half-move " + std::to_string(halfMove) +
                          "; --at " + std::to_string(reading.moves.size()) +
                          " is the last position of chess");
        return BadInput;
    }
    // The board shows only the end of the game, so it can be compared only when the last half-move
    // is asked for. Earlier positions come from the moves alone.
    if (halfMove == total &&
        !boardShowsChess(game.board.position(), reading.position, orientation)) {
        complain(err, path +
                          ": the board no longer shows the position of chess its moves lead to, "
                          "so no engine can analyse it");
        return BadInput;
    }
    const ChessPosition position = reading.positionAfter(halfMove);
    const std::string where = positionName(reading, halfMove);

    const bool json = a.has("--json");
    // Settled before the engine settings are looked at, so checkmate and stalemate are reported
    // even where no engine is installed.
    if (position.legalMoves().empty()) {
        if (json) {
            writeJson("", position, halfMove, {}, out);
        } else {
            out << "In " << where << ", " << sideName(position.sideToMove())
                << (position.inCheck() ? " is checkmated" : " is stalemated")
                << ": there is no move to analyse\n";
        }
        return Accepted;
    }

    EngineSettings engineSettings = loadEngineSettings(session.session().settings());
    // The command line overrides the loaded settings for this run only; nothing is saved here.
    if (a.has("--engine")) {
        engineSettings.path = a.value("--engine");
    }
    if (lines) {
        engineSettings.options.lines = *lines;
    }
    if (engineSettings.path.empty()) {
        complain(err, std::string("no engine: give --engine PATH, or name one as Path in the "
                                  "[engine] section of ") +
                          session.session().settings().path() + ", or install Debian's stockfish");
        return EngineFailed;
    }

    UciEngine engine;
    if (const std::string problem = engine.start(engineSettings.path, engineSettings.options);
        !problem.empty()) {
        complain(err, problem);
        return EngineFailed;
    }
    // The engine gets the starting position and the moves up to halfMove, not just the position
    // reached, so it also knows the earlier positions, which a FEN would not tell it.
    std::vector<ChessMove> moves;
    moves.reserve(halfMove);
    for (std::size_t i = 0; i < halfMove; ++i) {
        moves.push_back(reading.moves[i]);
    }
    const EngineAnalysis analysis = engine.analyse(ChessPosition::initial(), moves, limit);
    // Partial lines are not printed: on a problem only the reason goes to err, and out stays
    // empty.
    if (!analysis.problem.empty()) {
        complain(err, analysis.problem);
        return EngineFailed;
    }
    // The name is copied and the engine ended before anything is written, so the process does not
    // linger while the output is formatted.
    const std::string name = engine.name();
    engine.quit();

    if (json) {
        writeJson(name, position, halfMove, analysis.lines, out);
        return Accepted;
    }
    out << name << " on " << where << ", " << sideName(position.sideToMove()) << " to move:\n";
    // The lines come sorted by rank, so the best is printed first. Scores and moves are both
    // worded from position, the one the search began from.
    for (const EngineLine& line : analysis.lines) {
        out << line.rank << ". " << evaluationText(line.score, position.sideToMove()) << " (depth "
            << line.depth << "): " << numberedLine(position, line.moves) << '\n';
    }
    out.flush();
    return Accepted;
}

}  // namespace varnel::cli
