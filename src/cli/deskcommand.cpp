// varnel-cli desk: the games on the user's desk, sorted as the games list sorts them, in lines
// or as JSON; desk add and desk remove put a game file on the desk and take it off.
#include <array>
#include <ostream>
#include <string>
#include <string_view>

#include "app/gamedesk.h"
#include "arguments.h"
#include "commands.h"
#include "core/clock.h"
#include "desk/desk.h"
#include "desk/desklisting.h"
#include "desk/deskpath.h"
#include "desk/gamesummary.h"
#include "jsontext.h"

namespace varnel::cli {

namespace {

void complain(std::ostream& err, const std::string& text) {
    err << "varnel-cli desk: " << text << '\n';
    err.flush();
}

// Empty text stands for a value the game does not have and becomes the bare word null, where
// jsonString alone would give an empty string. The result goes into the JSON as it is, without
// further quoting.
std::string jsonOrNull(std::string_view text) {
    return text.empty() ? "null" : jsonString(text);
}

std::string_view colourName(Side side) {
    return side == Side::White ? "white" : "black";
}

// "playing", or how the game ended for the player: "won", "lost", "drawn".
std::string_view stateOf(const DeskGame& game) {
    if (!game.finished()) {
        return "playing";
    }
    if (game.result == "1/2-1/2") {
        return "drawn";
    }
    // A finished game that is not drawn is read as decided, and the player won when "White won"
    // and "the player is White" agree. For a player with Black, 0-1 compares false with false and
    // gives "won", while 1-0 compares true with false and gives "lost".
    const bool whiteWon = game.result == "1-0";
    return whiteWon == (game.colour == Side::White) ? "won" : "lost";
}

std::string_view toMoveOf(const DeskGame& game) {
    switch (urgencyOf(game)) {
        case Urgency::MyMove:
            return "me";
        case Urgency::TheirMove:
            return "opponent";
        case Urgency::Finished:
            // A finished game has nobody to move and falls through to the empty text below, which
            // the JSON shows as null and the lines show as a dash.
            break;
    }
    return "";
}

std::string opponentOf(const DeskGame& game) {
    // When name and address are both empty, this branch returns the empty address, so the result
    // is empty too. The line listing then prints a dash, and the JSON an empty string.
    if (game.opponentName.empty()) {
        return game.opponentAddress;
    }
    if (game.opponentAddress.empty()) {
        return game.opponentName;
    }
    return game.opponentName + " <" + game.opponentAddress + ">";
}

void writeJson(const std::vector<DeskRow>& rows, std::int64_t now, std::ostream& out) {
    out << "[";
    // The separator is written before each row, never after it: the first row gets a bare newline
    // and later ones a comma and a newline. No comma trails the last row, and a list without rows
    // closes at once as "[]".
    const char* separator = "\n";
    for (const DeskRow& row : rows) {
        const DeskGame& g = row.game;
        const std::string_view toMove = toMoveOf(g);
        out << separator << "  {\"id\": " << jsonString(gameIdText(g.id))
            << ", \"file\": " << jsonString(g.path) << ", \"title\": " << jsonString(g.title)
            << ", \"opponent\": " << jsonString(opponentOf(g))
            << ", \"opponentAddress\": " << jsonString(g.opponentAddress)
            << ", \"colour\": " << jsonString(colourName(g.colour))
            << ", \"toMove\": " << jsonOrNull(toMove) << ", \"moveNumber\": " << g.moveNumber
            << ", \"lastMove\": " << jsonOrNull(g.lastMove)
            << ", \"daysSince\": " << daysSince(g, now) << ", \"state\": " << jsonString(stateOf(g))
            << ", \"result\": " << jsonOrNull(g.result)
            << ", \"how\": " << jsonOrNull(gameEndName(g.end))
            << ", \"archived\": " << (g.archived ? "true" : "false")
            << ", \"missing\": " << (row.missing ? "true" : "false") << "}";
        separator = ",\n";
    }
    out << (rows.empty() ? "]\n" : "\n]\n");
}

void writeLines(const std::vector<DeskRow>& rows, std::int64_t now, std::ostream& out) {
    for (const DeskRow& row : rows) {
        const DeskGame& g = row.game;
        std::string toMove(toMoveOf(g));
        std::string state(stateOf(g));
        // A finished game adds its result and, when one is known, the way it ended. A White
        // player's loss reads "lost 0-1", followed by "by" and the name of the ending unless that
        // is GameEnd::None.
        if (g.finished()) {
            state += " " + g.result;
            if (g.end != GameEnd::None) {
                state += " by " + std::string(gameEndName(g.end));
            }
        }
        const int days = daysSince(g, now);
        out << (toMove.empty() ? "-" : toMove) << "  " << days << (days == 1 ? " day" : " days")
            << "  " << colourName(g.colour) << "  move " << g.moveNumber << "  "
            << (g.lastMove.empty() ? "-" : g.lastMove) << "  " << state << "  \"" << g.title
            << "\"  " << (opponentOf(g).empty() ? "-" : opponentOf(g)) << "  " << g.path
            << (row.missing ? "  (missing: " + row.problem + ")" : "") << '\n';
    }
}

int listDesk(Desk& desk, bool json, bool all, std::ostream& out, std::ostream& err) {
    // The time is read once, so the days of all rows are counted from the same moment.
    const std::int64_t now = SystemClock().now();
    DeskRefresh refresh = refreshedRows(desk, desk.games());
    // A failed refresh is only a warning: the rows that came back are still listed and the status
    // stays Accepted. The warning goes to err, which keeps the JSON on out whole.
    if (refresh.failure) {
        err << "varnel-cli: warning: " << refresh.failure->what() << '\n';
    }
    // The count must be taken before the rows are moved away and filtered. It tells an empty desk
    // from one whose games are all left out of the listing.
    const std::size_t total = refresh.rows.size();
    const std::vector<DeskRow> rows = listedRows(std::move(refresh.rows), all);
    // JSON is chosen before the test for no rows, so a program reading it gets an empty array and
    // not a sentence.
    if (json) {
        writeJson(rows, now, out);
    } else if (rows.empty()) {
        out << (total == 0 ? "The desk holds no games.\n"
                           : "No game in play on the desk (--all lists the finished and "
                             "archived ones).\n");
    } else {
        writeLines(rows, now, out);
    }
    out.flush();
    return Accepted;
}

int addToDesk(Desk& desk, const std::string& file, std::ostream& out, std::ostream& err) {
    const std::string path = deskPathOf(file);
    const GameSummaryReading reading = readGameSummary(path);
    if (!reading.summary) {
        complain(err, file + ": " + reading.problem);
        return BadInput;
    }
    // This has to be asked before join, because afterwards the game would be found in either case.
    // A known game is still joined again, with the summary and file stamp just read; a stamp that
    // cannot be had is replaced by a default one.
    const bool known = desk.gameAt(path).has_value();
    desk.join(path, *reading.summary, fileStampOf(path).value_or(DeskFileStamp{}),
              SystemClock().now());
    out << (known ? "already on the desk: " : "added: ") << path << '\n';
    return Accepted;
}

int removeFromDesk(Desk& desk, const std::string& file, std::ostream& out, std::ostream& err) {
    const std::string path = deskPathOf(file);
    const std::optional<DeskGame> game = desk.gameAt(path);
    // The desk removes by id, so the path is first looked up. A remove that returns false is told
    // in the same words as a path that was not found.
    if (!game || !desk.remove(game->id)) {
        complain(err, path + " is not on the desk");
        return Refused;
    }
    out << "removed from the desk: " << path << " (the file stays)\n";
    return Accepted;
}

}  // namespace

int runDesk(const Arguments& args, std::ostream& out, std::ostream& err) {
    const std::string usage =
        " (usage: varnel-cli desk [--json] [--all], varnel-cli desk add FILE, varnel-cli desk "
        "remove FILE)";
    // Only the first word can select a change. "desk --json add FILE" is parsed as a listing,
    // which expects no positional words.
    const bool change = !args.empty() && (args[0] == "add" || args[0] == "remove");
    ParseResult parsed;
    if (change) {
        parsed = parseArguments(Arguments(args.begin() + 1, args.end()), {}, 1);
    } else {
        constexpr std::array<KnownOption, 2> options{{{"--json", false}, {"--all", false}}};
        parsed = parseArguments(args, options, 0);
    }
    if (!parsed.arguments) {
        complain(err, parsed.error + usage);
        return BadInput;
    }
    const std::string deskPath = deskFilePath();
    if (deskPath.empty()) {
        complain(err, "no home folder is known, so there is no desk");
        return Refused;
    }
    // The try covers opening the desk and the work on it. Here the desk is the whole purpose of
    // the command, so a DeskError refuses it, where keepOnDesk would only warn.
    try {
        Desk desk(deskPath);
        if (!change) {
            return listDesk(desk, parsed.arguments->has("--json"), parsed.arguments->has("--all"),
                            out, err);
        }
        // The parse above asked for exactly one positional word, so the file is there for both add
        // and remove.
        const std::string& file = parsed.arguments->positional[0];
        return args[0] == "add" ? addToDesk(desk, file, out, err)
                                : removeFromDesk(desk, file, out, err);
    } catch (const DeskError& e) {
        complain(err, e.what());
        return Refused;
    }
}

}  // namespace varnel::cli
