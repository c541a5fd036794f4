// The subcommands of varnel-cli. Each takes the words after its name and returns the exit
// status; results go to out, problems to err as one line each.
//
// To add a subcommand: declare its function here, define it in a file of its own (a command
// that sends mail belongs in sendcommand.cpp), and add one row to the table in commands.cpp.
#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varnel::cli {

enum ExitStatus : int {
    Accepted = 0,      // done: the move was recorded, the file written, the game shown
    Refused = 1,       // the game is fine but the rules or the game refused: nothing written
    EngineFailed = 1,  // analyse: the engine could not be started or failed in its search
    BadInput = 2,      // wrong arguments, a file that cannot be read or written, not a game file
};

using Arguments = std::vector<std::string>;
using SubcommandFunction = int (*)(const Arguments& args, std::ostream& out, std::ostream& err);

struct Subcommand {
    std::string_view name;
    std::string_view usage;  // the words after the name, e.g. "FILE [--title TEXT] [--flipped]"
    std::string_view summary;
    SubcommandFunction run;
};

// Every subcommand, in the order the usage text lists them.
std::span<const Subcommand> subcommands();

// new FILE [--title TEXT] [--flipped]: writes a new game file; refuses to replace a file.
int runNew(const Arguments& args, std::ostream& out, std::ostream& err);
// move FILE FROM TO [--promote Q|R|B|N]: plays one drag and saves when it was recorded.
int runMove(const Arguments& args, std::ostream& out, std::ostream& err);
// show FILE: the move-list text followed by the board picture, exactly as a mail carries them.
int runShow(const Arguments& args, std::ostream& out, std::ostream& err);
// takeback FILE: takes back the last half-move and saves.
int runTakeBack(const Arguments& args, std::ostream& out, std::ostream& err);
// send FILE [--note TEXT] [--password-stdin]: sends the game's mail by its mail options.
int runSend(const Arguments& args, std::ostream& out, std::ostream& err);
// options FILE [--method ...] [--to ...] [--output ...] [--movelist|--board|--data on|off]: sets
// the game's mail options as OK in Mail Options does, and saves.
int runOptions(const Arguments& args, std::ostream& out, std::ostream& err);
// receive FILE MAIL [--flipped|--normal]: applies the half-moves a mail adds, and saves; makes
// FILE from the mail when it does not exist.
int runReceive(const Arguments& args, std::ostream& out, std::ostream& err);
// fetch FILE [--from ADDRESS] [--title TEXT] [--password-stdin]: fetches the opponent's reply
// from the inbox over IMAP and applies it as receive does, and saves; makes FILE from the newest
// mail from ADDRESS that holds a game when it does not exist.
int runFetch(const Arguments& args, std::ostream& out, std::ostream& err);
// pgn FILE: the game in PGN, as File > Export PGN writes it.
int runPgn(const Arguments& args, std::ostream& out, std::ostream& err);
// import PGNFILE OUT.vrn [--game N] [--flipped]: a game of a PGN file into a new game file.
int runImport(const Arguments& args, std::ostream& out, std::ostream& err);
// desk [--json] [--all] | desk add FILE | desk remove FILE: the games on the user's desk,
// sorted by urgency; a game file put on it or taken off it (the file stays).
int runDesk(const Arguments& args, std::ostream& out, std::ostream& err);

// analyse FILE [--depth N | --movetime MS] [--lines K] [--at HALFMOVE] [--engine PATH] [--json]:
// the best lines of a UCI engine for the game's position (or the position at a half-move).
int runAnalyse(const Arguments& args, std::ostream& out, std::ostream& err);

// The full usage text, one line per subcommand.
std::string usageText();

// Looks the subcommand up by args[0] and runs it with the rest.
int runCommandLine(const Arguments& args, std::ostream& out, std::ostream& err);

}  // namespace varnel::cli
