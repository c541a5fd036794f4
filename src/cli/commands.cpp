/*
 * Turns the words of a command line into one run of a subcommand: the first word is looked up in a
 * table of names, texts and function pointers, and the remaining words go to the function found.
 * The same table feeds the help text and the usage hint after an argument error. The commands
 * defined here check their words first, then open or start a game in memory, and those that change
 * it write the file last. A line that reports a change as done is therefore printed only after the
 * save has succeeded.
 */
#include "commands.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <filesystem>
#include <iterator>
#include <optional>
#include <ostream>
#include <system_error>

#include "app/filecommands.h"
#include "app/mailoptionsform.h"
#include "app/mailsend.h"
#include "app/version.h"
#include "arguments.h"
#include "clisession.h"
#include "core/moveinput.h"
#include "core/orientation.h"
#include "mail/mailtext.h"
#include "record/chessreading.h"
#include "record/play.h"
#include "record/replay.h"

namespace varnel::cli {

namespace {

// One row per subcommand; the array takes its size from the rows.
constexpr Subcommand Table[] = {
    {"new", "FILE [--title TEXT] [--flipped]",
     "write a new game file (--flipped: the board turned before the first move)", runNew},
    {"move", "FILE FROM TO [--promote Q|R|B|N] [--any]",
     "play one drag from FROM to TO (cells 0-63, 65, or squares such as e2) and save; a move "
     "chess does not allow is refused unless --any leaves it to the move rules",
     runMove},
    {"show", "FILE", "print the move list and the board picture as a mail carries them", runShow},
    {"takeback", "FILE", "take back the last half-move and save", runTakeBack},
    {"send", "FILE [--note TEXT] [--password-stdin]",
     "send the game's mail by its mail options (SMTP or file) with the user's settings", runSend},
    {"options",
     "FILE [--method smtp|clipboard|file] [--to ADDRESS] [--output PATH] [--movelist on|off] "
     "[--board on|off] [--data on|off]",
     "set the game's mail options as OK in Mail Options does, and save", runOptions},
    {"receive", "FILE MAIL [--flipped|--normal]",
     "add the half-moves of a received mail (a file, or - for standard input) to the game and "
     "save; make FILE from the mail when it does not exist",
     runReceive},
    {"fetch", "FILE [--from ADDRESS] [--title TEXT] [--password-stdin]",
     "fetch the opponent's reply from the inbox (IMAP) and add its half-moves to the game, and "
     "save; make FILE from the newest mail from ADDRESS that holds a game when it does not exist",
     runFetch},
    {"pgn", "FILE", "print the game in PGN, as File > Export PGN writes it", runPgn},
    {"import", "PGNFILE OUT.vrn [--game N] [--flipped]",
     "make game N (the first by default) of a PGN file a new game file", runImport},
    {"desk", "[--json] [--all] | add FILE | remove FILE",
     "list the games on the desk, the most urgent first (--all with the finished and archived "
     "ones), or put a game file on it or take one off it (the file stays)",
     runDesk},
    {"analyse",
     "FILE [--depth N | --movetime MS] [--lines K] [--at HALFMOVE] [--engine PATH] [--json]",
     "print a UCI engine's best lines for the game's position (--at: after that many "
     "half-moves); the engine is the settings' [engine] Path, else Debian's stockfish",
     runAnalyse},
};

// The name must match a row of the table. The assert stops on a wrong name in a debug build, but
// with NDEBUG nothing stands before the dereference of the end iterator, so a name changed in the
// table must also be changed where it is passed to argumentsFor.
const Subcommand& subcommandNamed(std::string_view name) {
    const auto it = std::find_if(std::begin(Table), std::end(Table),
                                 [name](const Subcommand& c) { return c.name == name; });
    assert(it != std::end(Table));
    return *it;
}

void complain(std::ostream& err, std::string_view command, const std::string& text) {
    err << "varnel-cli " << command << ": " << text << '\n';
    // The stream can be whatever the caller hands in, so the line is flushed here instead of
    // relying on the unbuffered habit of standard error.
    err.flush();
}

// The arguments of the subcommand named command, or a line on err that says what is wrong
// and how the subcommand is used.
std::optional<ParsedArguments> argumentsFor(std::string_view command, const Arguments& args,
                                            std::span<const KnownOption> options,
                                            std::size_t positionalCount, std::ostream& err) {
    ParseResult result = parseArguments(args, options, positionalCount);
    if (!result.arguments) {
        const Subcommand& c = subcommandNamed(command);
        complain(err, command,
                 result.error + " (usage: varnel-cli " + std::string(c.name) + " " +
                     std::string(c.usage) + ")");
    }
    // The move is written out because returning a member of a local object would copy it. After a
    // failed parse this hands back an empty optional, which the callers turn into BadInput.
    return std::move(result.arguments);
}

}  // namespace

std::span<const Subcommand> subcommands() {
    // The array lives at namespace scope, so the span stays valid for the whole run of the
    // program.
    return Table;
}

std::string usageText() {
    std::string text = "usage: varnel-cli SUBCOMMAND ...\n";
    for (const Subcommand& c : Table) {
        text += "  varnel-cli " + std::string(c.name) + " " + std::string(c.usage) + "\n      " +
                std::string(c.summary) + "\n";
    }
    // These two have no row in the table: runCommandLine answers them before it searches there, so
    // their help lines are added by hand.
    text += "  varnel-cli --help\n      print this text\n";
    text += "  varnel-cli --version\n      print the name and version of the tool\n";
    text +=
        "exit status: 0 done, 1 refused, 2 bad input or a file that cannot be read or written "
        "(analyse: 1 when the engine could not be run or failed)\n";
    return text;
}

// The output stream has no name because a successful run prints nothing on it; the exit status
// tells the result.
int runNew(const Arguments& args, std::ostream&, std::ostream& err) {
    constexpr std::array<KnownOption, 2> options{{{"--title", true}, {"--flipped", false}}};
    const auto parsed = argumentsFor("new", args, options, 1, err);
    if (!parsed) {
        return BadInput;
    }
    const std::string& path = parsed->positional[0];
    const std::string title = parsed->value("--title");
    if (const std::string problem = titleProblem(title); !problem.empty()) {
        complain(err, "new", problem);
        return BadInput;
    }
    // A game file that already holds a game is never replaced by an empty one.
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is gone also counts as
    // existing and is refused. Following the link would make that path look free.
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
        complain(err, "new", path + " already exists; new does not replace a file");
        return BadInput;
    }

    CliSession session(err);
    FileCommands commands(session.game(), session.fileView());
    commands.New();
    // Title and orientation are set after New() has run, so nothing it does to the game can
    // overwrite them.
    session.game().title = title;
    if (parsed->has("--flipped")) {
        SwitchSides(session.game().board);
    }
    return session.save(path) ? Accepted : BadInput;
}

int runMove(const Arguments& args, std::ostream& out, std::ostream& err) {
    constexpr std::array<KnownOption, 2> options{{{"--promote", true}, {"--any", false}}};
    const auto parsed = argumentsFor("move", args, options, 3, err);
    if (!parsed) {
        return BadInput;
    }
    const std::string& path = parsed->positional[0];
    const std::string& fromText = parsed->positional[1];
    const std::string& toText = parsed->positional[2];
    std::optional<PieceKind> promotion;  // the queen when nothing is said
    if (parsed->has("--promote")) {
        promotion = parsePromotionPiece(parsed->value("--promote"));
        if (!promotion) {
            complain(err, "move",
                     "--promote takes Q, R, B or N, not " + parsed->value("--promote"));
            return BadInput;
        }
    }
    // A name is a square in both orientations, so the words can be judged before the file.
    for (const std::string* text : {&fromText, &toText}) {
        // Only whether the word can be read matters here, and the cell is thrown away. A typing
        // error is thus told without opening the file.
        if (!parseCell(*text, Orientation::normal())) {
            complain(err, "move",
                     "unknown square " + *text + " (a square a1 to h8, or a cell 0 to 63 or 65)");
            return BadInput;
        }
    }

    CliSession session(err);
    if (!session.open(path)) {
        return BadInput;
    }
    Game& game = session.game();
    // The board's own orientation is known only once the file is open, and a square name can mean
    // another cell on a turned board, so the words are parsed a second time. The dereferences
    // below rely on the loop above having rejected words that name no cell.
    const Orientation orientation = game.board.position().orientation;
    const Cell from = *parseCell(fromText, orientation);
    const Cell to = *parseCell(toText, orientation);

    // Held to chess unless --any: the history is read as chess once, for this one move.
    ChessReader chess;
    // With --any a null pointer goes in place of the chess reader, which leaves the move rules as
    // the only judge.
    const MoveOutcome played =
        play(game, from, to, promotion, parsed->has("--any") ? nullptr : &chess);
    // The refusals from here on return before the save, so the file on disk stays as it was
    // whatever happened to the game in memory. The verdicts with a message of their own come
    // first; the test of historyChanged then catches the rest.
    if (played.verdict == MoveVerdict::NothingToPickUp) {
        out << "refused: nothing on " << fromText << " that the side to move can pick up\n";
        return Refused;
    }
    if (played.verdict == MoveVerdict::NotChess) {
        out << "refused: " << played.chessProblem << " (--any plays it as the move rules allow)\n";
        return Refused;
    }
    // What changed the history is kept, also the promotion of a pawn that landed on a last row
    // without moving, which the move rules store in the last record.
    if (!played.historyChanged) {
        if (played.verdict == MoveVerdict::Refused && to.isSpare()) {
            // The spare cell takes only a few pieces, by where they stand: the Help lists them.
            out << "refused: the move rules do not let the piece on " << fromText
                << " go to the spare cell\n";
            return Refused;
        }
        out << "refused: " << fromText << " to " << toText << " is not a move\n";
        return Refused;
    }
    const std::string text = played.half.MoveText.str();
    // The session has already told a failed save on err, so only the status is left to return.
    if (!session.save(path)) {
        return BadInput;
    }
    out << "accepted: " << text << '\n';
    return Accepted;
}

int runShow(const Arguments& args, std::ostream& out, std::ostream& err) {
    const auto parsed = argumentsFor("show", args, {}, 1, err);
    if (!parsed) {
        return BadInput;
    }
    CliSession session(err);
    if (!session.open(parsed->positional[0])) {
        return BadInput;
    }
    Game& game = session.game();
    // The user's settings decide whether the moves are listed in SAN, so the same game file can
    // print differently under other settings.
    const std::string text =
        OutputMoveList(mailMoveListLines(game, mailMoveListInSan(session.session().settings()))) +
        OutputBoard(game.board.position());
    // Unformatted output passes the bytes on as they are, so no field width or fill set on the
    // stream can shift the board picture.
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    return Accepted;
}

int runTakeBack(const Arguments& args, std::ostream& out, std::ostream& err) {
    const auto parsed = argumentsFor("takeback", args, {}, 1, err);
    if (!parsed) {
        return BadInput;
    }
    const std::string& path = parsed->positional[0];
    CliSession session(err);
    if (!session.open(path)) {
        return BadInput;
    }
    Game& game = session.game();
    // Take back changes the last record alone: it goes, or Black's half of it is blanked.
    const int lastBefore = game.history.lastIndex();
    // This must be a copy: the take back can drop or blank the record, and a reference would then
    // dangle or show the new state.
    const MoveRecord recordBefore = game.history.records().back();
    // Take back removes White's half of the last record when Black is to move, else Black's.
    const std::size_t half = game.board.position().sideToMove == Side::Black ? 0 : 1;
    const std::string text = recordBefore.Half[half].MoveText.str();

    // Success is judged by comparing the history before and after. With records 1 and 2, where
    // record 2 holds only White's half, that record goes, the last index falls from 2 to 1 and the
    // change is seen. If record 2 holds both halves, the index stays 2, but the record differs
    // from the copy. With no move played the index is 0 before and after, and the comparison of
    // records is switched off, so the command refuses.
    TakeBack(game);
    // Record 0 holds no move, whatever a take back wrote there.
    const bool changed = game.history.lastIndex() != lastBefore ||
                         (lastBefore > 0 && !(game.history.records().back() == recordBefore));
    if (!changed) {
        out << "refused: no half-move to take back\n";
        return Refused;
    }
    // The text of the half-move was read before the take back, since the record may no longer hold
    // it by now.
    if (!session.save(path)) {
        return BadInput;
    }
    out << "taken back: " << text << '\n';
    return Accepted;
}

int runCommandLine(const Arguments& args, std::ostream& out, std::ostream& err) {
    // A bare call is an error told on err with BadInput, while asking for help prints on out and
    // counts as success. The check also guards the access to args[0] below.
    if (args.empty()) {
        err << "varnel-cli: no subcommand given (try varnel-cli --help)\n";
        return BadInput;
    }
    const std::string& name = args[0];
    // These words are tested before the table is searched, so a row named "help" would never be
    // reached.
    if (name == "--help" || name == "-h" || name == "help") {
        out << usageText();
        return Accepted;
    }
    if (name == "--version" || name == "-v") {
        out << "varnel-cli " << VersionText << '\n';
        return Accepted;
    }
    const auto it = std::find_if(std::begin(Table), std::end(Table),
                                 [&name](const Subcommand& c) { return c.name == name; });
    if (it == std::end(Table)) {
        // A leading dash only changes the wording, so that a mistyped --versoin is called an
        // option and not a subcommand.
        const char* what = name.starts_with('-') ? "option" : "subcommand";
        err << "varnel-cli: unknown " << what << " " << name << " (try varnel-cli --help)\n";
        return BadInput;
    }
    // The name is dropped before the call: "move game.vrn e2 e4" reaches runMove as three words,
    // with the file as its first positional. The list is not empty here, so begin() + 1 is valid.
    return it->run(Arguments(args.begin() + 1, args.end()), out, err);
}

}  // namespace varnel::cli
