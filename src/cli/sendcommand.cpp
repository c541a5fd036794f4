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
#include "interruptcancel.h"
#include "mail/mailaddress.h"
#include "mail/sendinternetmail.h"
#include "mail/smtpui.h"
#include "passwordinput.h"

namespace varnel::cli {

namespace {

constexpr std::array<KnownOption, 2> SendOptions{{
    {"--note", true},
    {"--password-stdin", false},
}};

constexpr const char* SendUsage = "FILE [--note TEXT] [--password-stdin]";

// The windows of Mail Send as a tool without a desktop sees them: messages are lines,
// information on the output and warnings on the error stream; the note is the one given on the
// command line; the password comes from standard input, read before the send begins. Nobody is
// here to answer a question, so every question is answered No; the clipboard and other programs
// are out of reach.
class HeadlessMailSendUi : public MailSendUi {
  public:
    HeadlessMailSendUi(std::ostream& out, std::ostream& err, std::string note, std::string title,
                       std::optional<std::string> password)
        : m_out(out),
          m_err(err),
          m_note(std::move(note)),
          m_title(std::move(title)),
          m_password(std::move(password)) {}

    void showInformation(const std::string& text) override {
        m_out << text << '\n';
        m_out.flush();
    }
    void showWarning(const std::string& text) override {
        m_err << text << '\n';
        m_err.flush();
    }
    void setBusyPointer(bool) override {}
    std::optional<std::string> password(const MailAccount&) override { return m_password; }
    // Nobody is here to answer the question, and whoever runs the tool has given the password
    // for this very send: the warning is told, and the send goes on.
    bool allowLoginInClear(const MailAccount& account) override {
        if (const std::optional<std::string> warning = loginInClearWarning(account)) {
            showWarning(*warning);
        }
        return true;
    }
    SmtpResult runWithProgress(const std::function<SmtpResult(SmtpProgress&)>& task) override {
        // Ctrl+C during a send is the Cancel button of the progress window.
        InterruptCancel cancelOnCtrlC;
        InterruptProgress progress;
        return task(progress);
    }

    bool openMailOptions() override { return false; }
    std::optional<std::string> openNote() override { return m_note; }
    bool setClipboardText(const std::string&) override { return false; }
    bool confirm(const std::string&) override { return false; }
    std::string titleText() const override { return m_title; }
    bool startProgram(const std::vector<std::string>&) override { return false; }

  private:
    std::ostream& m_out;
    std::ostream& m_err;
    std::string m_note;
    std::string m_title;
    std::optional<std::string> m_password;
};

void complain(std::ostream& err, const std::string& text) {
    err << "varnel-cli send: " << text << '\n';
    err.flush();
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

    SettingsFile& settings = session.session().settings();
    MailAccount& account = session.session().MailAccount;
    account = loadMailAccount(settings);

    // What a run without a desktop cannot do is refused before anything is built, each with
    // its reason; what it can do goes through Mail Send as the program's does.
    std::optional<std::string> password;
    switch (options.SendMethod) {
        case MailMethod::Smtp:
            // An address that is none is bad input, told before anything else is asked.
            if (const std::optional<SmtpResult> problem =
                    envelopeProblem(account.UserAddress, options.Recipient)) {
                err << problem->message << '\n';
                err.flush();
                return BadInput;
            }
            if (!account.Login.empty()) {
                if (!a.has("--password-stdin")) {
                    session.tell(path,
                                 "the mail account logs in as \"" + account.Login +
                                     "\", and the command line cannot reach the desktop keyring "
                                     "that holds its password; give the password on standard "
                                     "input with --password-stdin");
                    return BadInput;
                }
                password = passwordFromStdin();
                if (!password) {
                    session.tell(path, "no password arrived on standard input; nothing was sent");
                    return BadInput;
                }
            }
            break;
        case MailMethod::Clipboard:
            session.tell(
                path,
                "the game's mail options copy the mail to the clipboard, which the command "
                "line cannot reach; nothing was sent");
            return BadInput;
        case MailMethod::File:
            if (options.OutputFile.empty()) {
                session.tell(path, NoOutputFileText);
                return BadInput;
            }
            // Nobody is here to confirm a file that came with the game file.
            if (!TrustList(settings).isTrusted(TrustKind::OutputFile, options.OutputFile)) {
                session.tell(path, "the game's mail options write the mail to the file \"" +
                                       options.OutputFile +
                                       "\", which you have not confirmed on this computer; send "
                                       "the game once from Varnel to confirm it. Nothing was "
                                       "written");
                return BadInput;
            }
            break;
        default:
            session.tell(path, "the game's send method " +
                                   std::to_string(static_cast<int>(options.SendMethod)) +
                                   " is none of 0 (SMTP), 1 (clipboard) and 2 (file); nothing was "
                                   "sent");
            return BadInput;
    }

    HeadlessMailSendUi ui(out, err, note, session.fileView().titleText(), std::move(password));
    MailContext context{game, account, settings, session.session().MailNote,
                        /*launchPrograms=*/false};
    return MailSend(context, ui) == MailOutcome::Delivered ? Accepted : Refused;
}

}  // namespace varnel::cli
