// receive FILE MAIL [--flipped|--normal]: the opponent's half-moves read from a mail, as Open
// Mail reads it, and saved into the game file; a game file that does not exist yet is made
// from the mail.
#include <array>
#include <filesystem>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>

#include "app/filecommands.h"
#include "app/mailreceive.h"
#include "arguments.h"
#include "clisession.h"
#include "commands.h"
#include "mail/receivedmail.h"

namespace varnel::cli {

namespace {

constexpr std::array<KnownOption, 2> ReceiveOptions{{{"--flipped", false}, {"--normal", false}}};
constexpr const char* ReceiveUsage = "FILE MAIL [--flipped|--normal]";

void complain(std::ostream& err, const std::string& text) {
    err << "varnel-cli receive: " << text << '\n';
    err.flush();
}

// Nobody is here to answer: the tool adds what the mail holds and tells it line by line. A
// refusal is one line on the output, as a refused move is.
class HeadlessReceiveUi : public MailReceiveUi {
  public:
    explicit HeadlessReceiveUi(std::ostream& out) : m_out(out) {}
    bool confirm(const std::string&) override { return true; }
    void showInformation(const std::string&) override {}
    void showWarning(const std::string& text) override {
        m_out << "refused: " << text << '\n';
        m_out.flush();
    }

  private:
    std::ostream& m_out;
};

// Standard input, at most one byte more than a mail may have.
std::string standardInput() {
    std::string bytes;
    char buffer[65536];
    while (bytes.size() <= MaxMailBytes && std::cin.read(buffer, sizeof buffer).gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(std::cin.gcount()));
    }
    if (bytes.size() > MaxMailBytes + 1) {
        bytes.resize(MaxMailBytes + 1);
    }
    return bytes;
}

}  // namespace

int runReceive(const Arguments& args, std::ostream& out, std::ostream& err) {
    ParseResult parsed = parseArguments(args, ReceiveOptions, 2);
    if (!parsed.arguments) {
        complain(err, parsed.error + " (usage: varnel-cli receive " + ReceiveUsage + ")");
        return BadInput;
    }
    const ParsedArguments& a = *parsed.arguments;
    const std::string& path = a.positional[0];
    const std::string& mailPath = a.positional[1];
    if (a.has("--flipped") && a.has("--normal")) {
        complain(err, "--flipped and --normal cannot both be given");
        return BadInput;
    }
    std::optional<Orientation> orientation;
    if (a.has("--flipped")) {
        orientation = Orientation::flipped();
    } else if (a.has("--normal")) {
        orientation = Orientation::normal();
    }

    std::string bytes;
    if (mailPath == "-") {
        bytes = standardInput();
    } else {
        std::string error;
        std::optional<std::string> read = readMailFile(mailPath, error);
        if (!read) {
            complain(err, error);
            return BadInput;
        }
        bytes = std::move(*read);
    }

    CliSession session(err);
    std::error_code ec;
    const bool exists = std::filesystem::exists(std::filesystem::symlink_status(path, ec));
    if (exists) {
        if (orientation) {
            complain(err, "--flipped and --normal choose the orientation of a new game; " + path +
                              " exists already and keeps its own");
            return BadInput;
        }
        if (!session.open(path)) {
            return BadInput;
        }
    } else {
        FileCommands commands(session.game(), session.fileView());
        commands.New();
    }

    HeadlessReceiveUi ui(out);
    ReceiveContext context{session.game(), session.fileView(), session.session().settings(),
                           orientation};
    const ReceiveResult result = receiveMail(context, ui, bytes);
    if (result.outcome != ReceiveOutcome::Added) {
        return Refused;
    }
    if (!session.save(path)) {
        return BadInput;
    }
    for (const std::string& text : result.added) {
        out << "received: " << text << '\n';
    }
    out.flush();
    for (const std::string& note : result.notes) {
        complain(err, note);
    }
    return Accepted;
}

}  // namespace varnel::cli
