// fetch FILE [--from ADDRESS] [--title TEXT] [--password-stdin]: the opponent's reply fetched
// from the inbox over IMAP, as Fetch Reply fetches it, and saved into the game file; a game file
// that does not exist yet is made from the newest mail from ADDRESS that holds a game.
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>

#include "app/fetchreply.h"
#include "app/filecommands.h"
#include "app/mailsetup.h"
#include "arguments.h"
#include "clisession.h"
#include "commands.h"
#include "mail/imapclient.h"
#include "mail/mailaddress.h"
#include "mailcommandsetup.h"

namespace varnel::cli {

namespace {

constexpr std::array<KnownOption, 3> FetchOptions{{
    {"--from", true},
    {"--title", true},
    {"--password-stdin", false},
}};

constexpr const char* FetchUsage = "FILE [--from ADDRESS] [--title TEXT] [--password-stdin]";

void complain(std::ostream& err, const std::string& text) {
    err << "varnel-cli fetch: " << text << '\n';
    err.flush();
}

// The windows of Fetch Reply as a tool without a desktop sees them: the question before several
// half-moves is answered Yes, as receive answers it. What the command shows is told by the
// command itself from the result, so the boxes only keep their texts.
class HeadlessFetchUi : public HeadlessSessionUi<FetchReplyUi> {
  public:
    using HeadlessSessionUi::HeadlessSessionUi;

    void showInformation(const std::string&) override {}
    void showWarning(const std::string&) override {}
    bool confirm(const std::string&) override { return true; }
};

// What the command prints of a fetch, and its exit status: the moves a reply added, a refusal,
// no reply, or why nothing was fetched. A reply applied but not saved is bad input.
int toldOutcome(const FetchResult& result, bool saved, std::ostream& out, std::ostream& err) {
    switch (result.outcome) {
        case FetchOutcome::Applied:
            if (!saved) {
                return BadInput;
            }
            for (const std::string& text : result.received.added) {
                out << "received: " << text << '\n';
            }
            out.flush();
            for (const std::string& note : result.received.notes) {
                complain(err, note);
            }
            if (result.message != result.received.message) {
                // The reply is in the game; only its flag in the inbox could not be set.
                complain(err, result.message);
            }
            return Accepted;
        case FetchOutcome::NoReply:
            out << result.message << '\n';
            out.flush();
            return Refused;
        case FetchOutcome::Refused:
            out << "refused: " << result.message << '\n';
            out.flush();
            return Refused;
        case FetchOutcome::Declined:
            return Refused;
        case FetchOutcome::NotReady:
        case FetchOutcome::NotKept:
            complain(err, result.message);
            return BadInput;
        case FetchOutcome::NotFetched:
            (result.cancelled ? out : err) << result.message << '\n';
            out.flush();
            err.flush();
            return Refused;
    }
    return Refused;
}

}  // namespace

int runFetch(const Arguments& args, std::ostream& out, std::ostream& err) {
    ParseResult parsed = parseArguments(args, FetchOptions, 1);
    if (!parsed.arguments) {
        complain(err, parsed.error + " (usage: varnel-cli fetch " + FetchUsage + ")");
        return BadInput;
    }
    const ParsedArguments& a = *parsed.arguments;
    const std::string& path = a.positional[0];
    std::optional<std::string> from;
    std::optional<std::string> title;
    if (a.has("--from")) {
        from = a.value("--from");
        const MailAddressReading reading = readMailAddress(*from);
        if (!reading.address) {
            complain(err, "--from takes one mail address, and \"" + *from +
                              "\" is none: " + reading.problem);
            return BadInput;
        }
    }
    if (a.has("--title")) {
        title = a.value("--title");
        if (const std::string problem = titleProblem(*title); !problem.empty()) {
            complain(err, problem);
            return BadInput;
        }
    }

    CliSession session(err);
    std::error_code ec;
    const bool exists = std::filesystem::exists(std::filesystem::symlink_status(path, ec));
    if (exists) {
        if (!session.open(path)) {
            return BadInput;
        }
    } else {
        if (!from) {
            complain(err, path +
                              " does not exist; --from ADDRESS names the player whose mail it "
                              "is to be made from");
            return BadInput;
        }
        FileCommands commands(session.game(), session.fileView());
        commands.New();
        // Any subject unless --title narrows it.
        title = title.value_or(std::string());
    }

    SettingsFile& settings = session.session().settings();
    MailAccount& account = loadSessionAccount(session);
    LoginPassword login = loginPassword(session, path, incomingAccount(account).Login,
                                        a.has("--password-stdin"), "fetched");
    if (!login.available) {
        return BadInput;
    }
    HeadlessFetchUi ui(err, login.password);
    bool saved = false;
    FetchContext context{
        session.game(), session.fileView(), settings, account, from, title, {}, {}};
    // The reply counts as handled only once it is in the file.
    context.keep = [&] {
        saved = session.save(path);
        return saved;
    };
    const FetchResult result = FetchReply(context, ui);
    return toldOutcome(result, saved, out, err);
}

}  // namespace varnel::cli
