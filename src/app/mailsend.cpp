#include "app/mailsend.h"

#include <cstddef>
#include <string_view>

#include "app/commandwords.h"
#include "app/gamemoves.h"
#include "app/trustlist.h"
#include "mail/gameblock.h"
#include "mail/mailtext.h"
#include "mail/sendinternetmail.h"
#include "record/atomicfile.h"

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
    if (game.MailOptions.IncludeMoveList) {
        body += OutputMoveList(game.history.lines());
    }
    if (game.MailOptions.IncludeBoard) {
        body += OutputBoard(game.board);
    }
    if (game.MailOptions.IncludeData) {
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
    if (path.empty()) {
        error = NoOutputFileText;
        return false;
    }
    // Through the same replace as a game file: a full disk or a failed write leaves the file
    // as it was, never cut short.
    AtomicFile file(path);
    file.write(mailFileText(body));
    if (!file.commit()) {
        error =
            "The mail could not be written to the file \"" + path + "\": " + file.reason() + ".";
        return false;
    }
    return true;
}

std::string unreadableCommandText(const std::string& command) {
    return "The program to start cannot be read, since a quotation mark is not closed or it "
           "ends in a backslash: " +
           command;
}

std::optional<std::string> typedNote(std::string text) {
    if (text == CancelMailMarker) {
        return std::nullopt;
    }
    return text;
}

std::string programNotStartedText(const std::string& program) {
    return "The program \"" + program + "\" could not be started.";
}

std::string unknownMethodText(MailMethod method) {
    return "This game's mail options name send method " + std::to_string(static_cast<int>(method)) +
           ", which is none of Internet mail, the clipboard and a file. Choose how to send the "
           "mail in Mail Options.";
}

MailOutcome MailSend(MailContext& context, MailSendUi& ui) {
    Game& game = context.game;

    if (!game.MailOptionsSet) {
        ui.showInformation(SetOptionsFirstText);
        // Closed with OK or not, the mail goes out with the options as they now stand.
        ui.openMailOptions();
    }
    // A method no option button stands for (a hand-edited game file) is told by its number,
    // and the user chooses one; without a choice nothing is sent.
    if (!isKnownMethod(game.MailOptions.SendMethod)) {
        ui.showWarning(unknownMethodText(game.MailOptions.SendMethod));
        ui.openMailOptions();
        if (!isKnownMethod(game.MailOptions.SendMethod)) {
            ui.showInformation(MailNotSentText);
            return MailOutcome::NoMethod;
        }
    }

    // A game file from someone else names the program and the file; both are asked about
    // before the note is written, and a No ends the command before anything happens.
    const MailOptions& asked = game.MailOptions;
    TrustList trust(context.settings);
    if (asked.SendMethod == MailMethod::File && !asked.OutputFile.empty() &&
        !confirmedForUse(trust, TrustKind::OutputFile, asked.OutputFile,
                         outputFileQuestion(asked.OutputFile), ui)) {
        ui.showInformation(MailNotSentText);
        return MailOutcome::Withheld;
    }
    std::optional<std::vector<std::string>> command;
    const bool launch = context.launchPrograms && asked.LaunchApp;
    if (launch) {
        command = splitCommandWords(asked.AppPath);
        if (command && !command->empty() &&
            !confirmedForUse(trust, TrustKind::Program, asked.AppPath,
                             programQuestion(asked.AppPath), ui)) {
            ui.showInformation(MailNotSentText);
            return MailOutcome::Withheld;
        }
    }

    context.MailNote = ui.openNote();
    if (!context.MailNote) {
        return MailOutcome::Cancelled;
    }

    // Read once: nothing below may change them, and the questions were about what is used.
    const MailOptions options = game.MailOptions;
    const std::string body =
        mailBody(game, *context.MailNote, {ui.titleText(), context.account.UserAddress});

    MailOutcome outcome = MailOutcome::NoMethod;
    switch (options.SendMethod) {
        case MailMethod::Smtp: {
            // It tells the outcome itself, success or error.
            const bool sent = SendInternetMail(body, context.account, options.Recipient,
                                               ui.titleText(), ui, &game.board.errors());
            outcome = sent ? MailOutcome::Delivered : MailOutcome::NotDelivered;
            break;
        }
        case MailMethod::Clipboard:
            outcome = MailOutcome::Delivered;
            if (!ui.setClipboardText(body)) {
                ui.showWarning(ClipboardFailedText);
                outcome = MailOutcome::NotDelivered;
            }
            break;
        case MailMethod::File: {
            std::string error;
            outcome = MailOutcome::Delivered;
            if (!writeMailFile(options.OutputFile, body, error)) {
                ui.showWarning(error);
                outcome =
                    options.OutputFile.empty() ? MailOutcome::Withheld : MailOutcome::NotDelivered;
            }
            break;
        }
        default:
            // Told and chosen above; the note window cannot change the method.
            break;
    }

    // The launch follows whatever the dispatch did, an SMTP error included.
    if (launch) {
        if (!command) {
            ui.showWarning(unreadableCommandText(options.AppPath));
        } else if (command->empty()) {
            ui.showWarning(NoProgramText);
        } else if (!ui.startProgram(*command)) {
            ui.showWarning(programNotStartedText(command->front()));
        }
    }
    return outcome;
}

}  // namespace varnel
