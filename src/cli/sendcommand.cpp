// send FILE [--note TEXT] [--password-stdin]: the game's mail, built as Mail Send builds it once
// the note window has closed, sent by the game's method with the user's settings file.
#include <array>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "app/mailsend.h"
#include "app/mailsetup.h"
#include "app/settingsfile.h"
#include "app/trustlist.h"
#include "arguments.h"
#include "clisession.h"
#include "commands.h"
#include "mail/mailaddress.h"
#include "mail/mailsessionui.h"
#include "mail/secrets.h"
#include "mail/sendinternetmail.h"
#include "mailcommandsetup.h"

namespace varnel::cli {

namespace {

constexpr std::array<KnownOption, 2> SendOptions{{
    {"--note", true},
    {"--password-stdin", false},
}};

constexpr const char* SendUsage = "FILE [--note TEXT] [--password-stdin]";

// The windows of Mail Send as a tool without a desktop sees them: messages are lines,
// information on the output and warnings on the error stream; the note is the one given on the
// command line. Nobody is here to answer a question, so every question is answered No; the
// clipboard and other programs are out of reach.
class HeadlessMailSendUi : public HeadlessSessionUi<MailSendUi> {
  public:
    HeadlessMailSendUi(std::ostream& out, std::ostream& err, std::string note,
                       std::optional<std::string>& password)
        : HeadlessSessionUi(err, password), m_out(out), m_note(std::move(note)) {}

    void showInformation(const std::string& text) override {
        m_out << text << '\n';
        m_out.flush();
    }
    void showWarning(const std::string& text) override {
        m_err << text << '\n';
        m_err.flush();
    }

    bool openMailOptions() override { return false; }
    std::optional<std::string> openNote() override { return m_note; }
    bool setClipboardText(const std::string&) override { return false; }
    bool confirm(const std::string&) override { return false; }
    bool startProgram(const std::vector<std::string>&) override { return false; }

  private:
    std::ostream& m_out;
    std::string m_note;
};

void complain(std::ostream& err, const std::string& text) {
    err << "varnel-cli send: " << text << '\n';
    err.flush();
}

// What a run without a desktop cannot do by the game's method, in words, refused before
// anything is built; nullopt when the mail can go through Mail Send as the program's does.
std::optional<std::string> whatCannotBeSent(const MailOptions& options, SettingsFile& settings) {
    switch (options.SendMethod) {
        case MailMethod::Smtp:
            return std::nullopt;
        case MailMethod::Clipboard:
            return std::string(
                "the game's mail options copy the mail to the clipboard, which the command line "
                "cannot reach; nothing was sent");
        case MailMethod::File:
            if (options.OutputFile.empty()) {
                return std::string(NoOutputFileText);
            }
            // Nobody is here to confirm a file that came with the game file.
            if (!TrustList(settings).isTrusted(TrustKind::OutputFile, options.OutputFile)) {
                return "the game's mail options write the mail to the file \"" +
                       options.OutputFile +
                       "\", which you have not confirmed on this computer; send the game once "
                       "from Varnel to confirm it. Nothing was written";
            }
            return std::nullopt;
    }
    return "the game's send method " + std::to_string(static_cast<int>(options.SendMethod)) +
           " is none of 0 (SMTP), 1 (clipboard) and 2 (file); nothing was sent";
}

}  // namespace

int runSend(const Arguments& args, std::ostream& out, std::ostream& err) {
    ParseResult parsed = parseArguments(args, SendOptions, 1);
    if (!parsed.arguments) {
        complain(err, parsed.error + " (usage: varnel-cli send " + SendUsage + ")");
        return BadInput;
    }
    const ParsedArguments& a = *parsed.arguments;
    const std::string& path = a.positional[0];
    const std::string note = a.value("--note");

    CliSession session(err);
    if (!session.open(path)) {
        return BadInput;
    }
    Game& game = session.game();
    // Read once, as Mail Send reads them after the note window.
    const MailOptions options = game.MailOptions;

    if (note == CancelMailMarker) {
        session.tell(path, std::string("the note \"") + CancelMailMarker +
                               "\" cancels the mail, as in the note window; nothing was sent");
        return BadInput;
    }

    MailAccount& account = loadSessionAccount(session);
    if (const std::optional<std::string> refusal =
            whatCannotBeSent(options, session.session().settings())) {
        session.tell(path, *refusal);
        return BadInput;
    }
    std::optional<std::string> password;
    if (options.SendMethod == MailMethod::Smtp) {
        // An address that is none is bad input, told before anything else is asked.
        if (const std::optional<MailResult> problem =
                envelopeProblem(account.UserAddress, options.Recipient)) {
            err << problem->message << '\n';
            err.flush();
            return BadInput;
        }
        LoginPassword login =
            loginPassword(session, path, account.Login, a.has("--password-stdin"), "sent");
        if (!login.available) {
            return BadInput;
        }
        password = std::move(login.password);
        if (login.password) {
            wipeSecret(*login.password);
        }
    }

    HeadlessMailSendUi ui(out, err, note, password);
    MailContext context{game, account, session.session().settings(), session.session().MailNote,
                        /*launchPrograms=*/false};
    return MailSend(context, ui) == MailOutcome::Delivered ? Accepted : Refused;
}

}  // namespace varnel::cli
