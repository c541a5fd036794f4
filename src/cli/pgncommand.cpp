// pgn FILE and import PGNFILE OUT.vrn [--game N] [--flipped]: a game out to and in from the
// notation every chess program reads, by the program's own Export PGN and Import PGN code.
#include <array>
#include <charconv>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>

#include "app/filecommands.h"
#include "app/gamepgn.h"
#include "app/mailsetup.h"
#include "arguments.h"
#include "clisession.h"
#include "commands.h"

namespace varnel::cli {

namespace {

void complain(std::ostream& err, std::string_view command, const std::string& text) {
    err << "varnel-cli " << command << ": " << text << '\n';
    err.flush();
}

// Looks the usage up in the table of subcommands, so the messages here follow a change made there.
// A name that is not in the table gives an empty text.
std::string usageOf(std::string_view command) {
    for (const Subcommand& c : subcommands()) {
        if (c.name == command) {
            return "usage: varnel-cli " + std::string(c.name) + " " + std::string(c.usage);
        }
    }
    return {};
}

// A game number: a whole number from 1 on.
std::optional<std::size_t> gameNumberOf(const std::string& text) {
    std::size_t n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The whole text must be the number: "2x" stops before its end, "-1" does not parse into an
    // unsigned type, and a value too large for size_t is an error instead of wrapping round.
    if (error != std::errc() || end != text.data() + text.size() || n == 0) {
        return std::nullopt;
    }
    return n;
}

}  // namespace

// The PGN text is all that goes to the output, so it can be redirected into a file; complaints go
// to the error stream. The game is opened for reading and not saved back.
int runPgn(const Arguments& args, std::ostream& out, std::ostream& err) {
    const ParseResult parsed = parseArguments(args, {}, 1);
    if (!parsed.arguments) {
        complain(err, "pgn", parsed.error + " (" + usageOf("pgn") + ")");
        return BadInput;
    }
    CliSession session(err);
    if (!session.open(parsed.arguments->positional[0])) {
        return BadInput;
    }
    // White and Black name the player from the settings' mail account, as in the program.
    const MailAccount account = loadMailAccount(session.session().settings());
    const std::string text = gamePgn(session.game(), session.game().title, account);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    return Accepted;
}

// Works from the cheapest check to the only write: arguments, target path, PGN file, and last the
// session that saves. Every earlier return therefore leaves the target path untouched.
int runImport(const Arguments& args, std::ostream& out, std::ostream& err) {
    constexpr std::array<KnownOption, 2> options{{{"--game", true}, {"--flipped", false}}};
    const ParseResult parsed = parseArguments(args, options, 2);
    if (!parsed.arguments) {
        complain(err, "import", parsed.error + " (" + usageOf("import") + ")");
        return BadInput;
    }
    const ParsedArguments& a = *parsed.arguments;
    const std::string& pgnPath = a.positional[0];
    const std::string& outPath = a.positional[1];
    std::size_t number = 1;
    if (a.has("--game")) {
        const std::optional<std::size_t> n = gameNumberOf(a.value("--game"));
        if (!n) {
            complain(err, "import",
                     "--game takes a game number from 1 on, not " + a.value("--game"));
            return BadInput;
        }
        number = *n;
    }
    // As new does: a file that holds a game is never replaced.
    std::error_code ec;
    // symlink_status does not follow a link, so even a link that points nowhere counts as
    // existing. With the error code a failed lookup does not throw but counts as no file, and the
    // run goes on to the save.
    if (std::filesystem::exists(std::filesystem::symlink_status(outPath, ec))) {
        complain(err, "import", outPath + " already exists; import does not replace a file");
        return BadInput;
    }
    const Orientation orientation =
        a.has("--flipped") ? Orientation::flipped() : Orientation::normal();

    const PgnFileImport imported = importPgnFile(pgnPath, number, orientation);
    if (!imported.error.empty()) {
        complain(err, "import", pgnPath + ": " + imported.error);
        return BadInput;
    }
    // A problem with the chosen game is a refusal told on the output, while an error of the import
    // above is bad input told on the error stream; scripts can tell the two by the exit code.
    if (!imported.game.problem.empty()) {
        out << "refused: game " << number << ": " << imported.game.problem << '\n';
        return Refused;
    }

    CliSession session(err);
    FileCommands commands(session.game(), session.fileView());
    // The new game comes first, and the imported one is then put into it with the same orientation
    // the import was given.
    commands.New();
    takeImportedGame(session.game(), session.fileView(), imported.game, orientation);
    if (!session.save(outPath)) {
        return BadInput;
    }
    // The list holds one entry more than the records counted here, so a single entry means no
    // moves. It must not be empty, since the size is unsigned.
    const std::size_t records = imported.game.records.size() - 1;
    std::size_t halfMoves = 0;
    if (records > 0) {
        // Two half-moves a record, less one when the last record has no second half: four entries
        // are three records, which make 6 half-moves, or 5 when the last Half[1] is empty.
        halfMoves = 2 * records - (imported.game.records.back().Half[1].isEmpty() ? 1 : 0);
    }
    out << "imported: game " << number << ", " << halfMoves
        << (halfMoves == 1 ? " half-move" : " half-moves") << ", into " << outPath << '\n';
    return Accepted;
}

}  // namespace varnel::cli
