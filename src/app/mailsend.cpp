#include "app/mailsend.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "app/commandwords.h"
#include "app/gamemoves.h"
#include "app/trustlist.h"
#include "mail/gameblock.h"
#include "mail/mailtext.h"
#include "mail/sendinternetmail.h"

namespace varnel {

namespace {

// Asks about a program or file the user has not confirmed on this machine; a Yes is
// remembered so that it is asked once.
bool confirmedForUse(TrustList& trust, TrustKind kind, const std::string& text,
                     const std::string& question, MailSendUi& ui) {
    if (trust.isTrusted(kind, text)) {
        return true;
    }
    if (!ui.confirm(question)) {
        return false;
    }
    trust.trust(kind, text);
    return true;
}

// The note with CR LF line ends, the line end of every mail text. The note window of a desktop
// toolkit gives lines ended by a line feed alone.
std::string withMailLineEnds(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out += LineBreak;
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else if (c == '\n') {
            out += LineBreak;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string mailBody(Game& game, const std::string& note, const GameBlockSender& sender) {
    std::string body = withMailLineEnds(note) + LineBreak;
    if (game.MailOptions.IncludeMoveList != 0) {
        body += OutputMoveList(game.history.lines());
    }
    if (game.MailOptions.IncludeBoard != 0) {
        body += OutputBoard(game.board);
    }
    if (game.MailOptions.IncludeData != 0) {
        // Only what the other copy needs to go on: the recipient, the output file and the
        // program of these options stay on this machine.
        GameBlockContent block;
        block.title = sender.title;
        block.answerTo = sender.answerTo;
        block.moves = mailMovesOf(game);
        body += LineBreak;
        body += gameBlockText(block);
    }
    return body;
}

std::string mailFileText(const std::string& body) {
    return "\"" + body + "\"" + LineBreak;
}

bool writeMailFile(const std::string& path, const std::string& body, std::string& error) {
    auto fail = [&](int err) {
        error = "The mail could not be written to the file \"" + path +
                "\": " + std::strerror(err) + ".";
        return false;
    };
    if (path.empty()) {
        error = NoOutputFileText;
        return false;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return fail(errno);
    }
    const std::string text = mailFileText(body);
    std::string_view rest = text;
    while (!rest.empty()) {
        const ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int err = errno;
            ::close(fd);
            return fail(err);
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    if (::close(fd) != 0) {
        return fail(errno);
    }
    return true;
}

std::string unreadableCommandText(const std::string& command) {
    return "The program to start cannot be read, since a quotation mark is not closed or it "
           "ends in a backslash: " +
           command;
}

std::string programNotStartedText(const std::string& program) {
    return "The program \"" + program + "\" could not be started.";
}

MailOutcome MailSend(MailContext& context, MailSendUi& ui) {
    Game& game = context.game;

    if (!game.MailOptionsSet) {
        ui.showInformation(SetOptionsFirstText);
        // Closed with OK or not, the mail goes out with the options as they now stand.
        ui.openMailOptions();
    }

    context.MailNote = ui.openNote();
    if (context.MailNote == CancelMailMarker) {
        return MailOutcome::Cancelled;
    }

    // Read once: nothing below may change them, and the questions must be about what is used.
    const MailOptions options = game.MailOptions;

    // A game file from someone else names the program and the file; both are asked about before
    // anything is sent, so the user decides before any of it happens.
    TrustList trust(context.settings);
    bool mayWriteFile = true;
    if (options.SendMethod == 2 && !options.OutputFile.empty()) {
        mayWriteFile = confirmedForUse(trust, TrustKind::OutputFile, options.OutputFile,
                                       outputFileQuestion(options.OutputFile), ui);
    }
    std::optional<std::vector<std::string>> command;
    bool mayLaunch = false;
    const bool launch = context.launchPrograms && options.LaunchApp != 0;
    if (launch) {
        command = splitCommandWords(options.AppPath);
        if (command && !command->empty()) {
            mayLaunch = confirmedForUse(trust, TrustKind::Program, options.AppPath,
                                        programQuestion(options.AppPath), ui);
        }
    }

    const std::string body =
        mailBody(game, context.MailNote, {ui.titleText(), context.account.UserAddress});

    MailOutcome outcome = MailOutcome::NoMethod;
    switch (options.SendMethod) {
        case 0: {
            // It tells the outcome itself, success or error.
            ErrorSink& errors = game.board.errors();
            const bool sent = SendInternetMail(
                body, context.account, options.Recipient, ui.titleText(), ui,
                [&errors](const std::string& description, const std::string& procedure) {
                    errors.ReportError(description, procedure);
                });
            outcome = sent ? MailOutcome::Delivered : MailOutcome::NotDelivered;
            break;
        }
        case 1:
            outcome = MailOutcome::Delivered;
            if (!ui.setClipboardText(body)) {
                ui.showWarning(ClipboardFailedText);
                outcome = MailOutcome::NotDelivered;
            }
            break;
        case 2:
            outcome = MailOutcome::Withheld;
            if (mayWriteFile) {
                std::string error;
                outcome = MailOutcome::Delivered;
                if (!writeMailFile(options.OutputFile, body, error)) {
                    ui.showWarning(error);
                    outcome = options.OutputFile.empty() ? MailOutcome::Withheld
                                                         : MailOutcome::NotDelivered;
                }
            }
            break;
        default:
            // A method no option button stands for (a hand-edited game file) sends nothing.
            break;
    }

    // The launch follows whatever the dispatch did, an SMTP error included.
    if (launch) {
        if (!command) {
            ui.showWarning(unreadableCommandText(options.AppPath));
        } else if (command->empty()) {
            ui.showWarning(NoProgramText);
        } else if (mayLaunch && !ui.startProgram(*command)) {
            ui.showWarning(programNotStartedText(command->front()));
        }
    }
    return outcome;
}

}  // namespace varnel
