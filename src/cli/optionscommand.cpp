// options FILE [--method ...] [--to ADDRESS] [--output PATH] [--movelist ...] [--board ...]
// [--data ...]: the game's mail options set as OK in the Mail Options window sets them.
#include <array>
#include <optional>
#include <ostream>
#include <string>

#include "app/mailoptionsform.h"
#include "app/trustlist.h"
#include "arguments.h"
#include "clisession.h"
#include "commands.h"

namespace varnel::cli {

namespace {

// True marks an option that is followed by a value, as each one is here.
constexpr std::array<KnownOption, 6> Options{{
    {"--method", true},
    {"--to", true},
    {"--output", true},
    {"--movelist", true},
    {"--board", true},
    {"--data", true},
}};

constexpr const char* OptionsUsage =
    "FILE [--method smtp|clipboard|file] [--to ADDRESS] [--output PATH] [--movelist on|off] "
    "[--board on|off] [--data on|off]";

// The position of a word is its method number: runOptions stores the index in optMail and prints
// the word found at methodNumber(), so "file" stands for 2. The order must not change, and the
// search loop in runOptions stops at 3, so a further word needs that bound raised too.
constexpr const char* MethodWords[] = {"smtp", "clipboard", "file"};

void complain(std::ostream& err, const std::string& text) {
    err << "varnel-cli options: " << text << '\n';
    err.flush();
}

// Matches the exact lower-case words. Anything else, such as "On", "1" or an empty text, gives
// nullopt, which runOptions reports as bad input instead of taking it for off.
std::optional<bool> onOff(const std::string& word) {
    if (word == "on") {
        return true;
    }
    if (word == "off") {
        return false;
    }
    return std::nullopt;
}

// Why a text cannot be a mail option, or empty when it can: the game file keeps each option
// between double quotes on one line.
std::string optionProblem(const std::string& option, const std::string& text) {
    for (const char c : text) {
        // Plain char may be signed, and then a UTF-8 byte such as 0xC3 would be negative and fall
        // under the 0x20 test. The cast keeps accented letters allowed.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"') {
            return option + " cannot hold a double quote";
        }
        if (u < 0x20 || u == 0x7F) {
            return option + " is one line of text without control characters";
        }
    }
    return {};
}

const char* word(bool on) {
    return on ? "on" : "off";
}

// A method none of the three stands for (a hand-edited game file) is told by its number.
std::string methodWord(MailMethod method) {
    const auto number = static_cast<int>(method);
    return isKnownMethod(method) ? std::string(MethodWords[number]) : std::to_string(number);
}

}  // namespace

int runOptions(const Arguments& args, std::ostream& out, std::ostream& err) {
    ParseResult parsed = parseArguments(args, Options, 1);
    if (!parsed.arguments) {
        complain(err, parsed.error + " (usage: varnel-cli options " + OptionsUsage + ")");
        return BadInput;
    }
    const ParsedArguments& a = *parsed.arguments;
    const std::string& path = a.positional[0];

    // Every word is judged before the file is touched.
    std::optional<MailMethod> method;
    if (a.has("--method")) {
        for (int i = 0; i < 3; ++i) {
            if (a.value("--method") == MethodWords[i]) {
                method = static_cast<MailMethod>(i);
            }
        }
        if (!method) {
            complain(err, "--method takes smtp, clipboard or file, not " + a.value("--method"));
            return BadInput;
        }
    }
    std::array<std::optional<bool>, 3> boxes;
    const std::array<const char*, 3> boxOptions = {"--movelist", "--board", "--data"};
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (a.has(boxOptions[i])) {
            boxes[i] = onOff(a.value(boxOptions[i]));
            if (!boxes[i]) {
                complain(err, std::string(boxOptions[i]) + " takes on or off, not " +
                                  a.value(boxOptions[i]));
                return BadInput;
            }
        }
    }
    for (const char* option : {"--to", "--output"}) {
        if (const std::string problem = optionProblem(option, a.value(option)); !problem.empty()) {
            complain(err, problem);
            return BadInput;
        }
    }

    CliSession session(err);
    if (!session.open(path)) {
        return BadInput;
    }
    Game& game = session.game();
    SettingsFile& settings = session.session().settings();
    MailOptionsForm form = MailOptionsForm::Load(game, settings);
    if (method) {
        form.values.SendMethod = *method;
    }
    if (a.has("--to")) {
        form.values.Recipient = a.value("--to");
    }
    if (a.has("--output")) {
        form.values.OutputFile = a.value("--output");
    }
    if (boxes[0]) {
        form.values.IncludeMoveList = *boxes[0];
    }
    if (boxes[1]) {
        form.values.IncludeBoard = *boxes[1];
    }
    if (boxes[2]) {
        form.values.IncludeData = *boxes[2];
    }
    form.OK(game, settings);
    // Typed here by this user, so theirs even when it is what the game file already named.
    if (a.has("--output")) {
        TrustList(settings).trust(TrustKind::OutputFile, game.MailOptions.OutputFile);
    }
    if (!session.save(path)) {
        return BadInput;
    }
    const MailOptions& o = game.MailOptions;
    out << "options: " << methodWord(o.SendMethod) << ", to \"" << o.Recipient << "\", output \""
        << o.OutputFile << "\", move list " << word(o.IncludeMoveList) << ", board "
        << word(o.IncludeBoard) << ", data " << word(o.IncludeData) << '\n';
    return Accepted;
}

}  // namespace varnel::cli
