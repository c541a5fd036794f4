#include "app/mailsend.h"

#include <cstddef>
#include <string_view>

#include "app/commandwords.h"
#include "app/gamemoves.h"
#include "app/mailoptionsform.h"
#include "app/trustlist.h"
#include "mail/gameblock.h"
#include "mail/mailtext.h"
#include "mail/sendinternetmail.h"
#include "record/atomicfile.h"
#include "record/chessreading.h"
#include "record/sanmovelist.h"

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

std::vector<std::string> mailMoveListLines(const Game& game, bool inSan) {
    if (!inSan) {
        return game.history.lines();
    }
    SanMoveList san;
    ChessReader chess;
    return san.lines(game.history, game.board.position().orientation, chess, MoveNotation::San);
}

std::string mailBody(Game& game, const std::string& note, const GameBlockSender& sender,
                     bool inSan) {
    std::string body = withMailLineEnds(note) + LineBreak;
    if (game.MailOptions.IncludeMoveList) {
        body += OutputMoveList(mailMoveListLines(game, inSan));
    }
    if (game.MailOptions.IncludeBoard) {
        body += OutputBoard(game.board.position());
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

namespace {

// Options the mail can go out with: asked for when the game has none, and chosen again when
// they name a method no option button stands for (a hand-edited game file), which is told by
// its number. Cancelled when the options asked for first were cancelled, NoMethod when no method
// was chosen (the user was told); nullopt when the mail may go on.
std::optional<MailOutcome> settleOptions(Game& game, MailSendUi& ui) {
    if (!game.MailOptionsSet) {
        ui.showInformation(SetOptionsFirstText);
        // Cancel there is the player's no to the whole send: the game still has no options.
        if (!ui.openMailOptions()) {
            return MailOutcome::Cancelled;
        }
    }
    if (!isKnownMethod(game.MailOptions.SendMethod)) {
        ui.showWarning(unknownMethodText(game.MailOptions.SendMethod));
        ui.openMailOptions();
        if (!isKnownMethod(game.MailOptions.SendMethod)) {
            ui.showInformation(MailNotSentText);
            return MailOutcome::NoMethod;
        }
    }
    return std::nullopt;
}

// A game file from someone else names the program and the file; both are asked about before
// the note is written. False after a No; the user was told that nothing was sent.
bool confirmedFileAndProgram(const MailOptions& asked, bool launch,
                             const std::optional<std::vector<std::string>>& command,
                             SettingsFile& settings, MailSendUi& ui) {
    TrustList trust(settings);
    const bool fileConfirmed = asked.SendMethod != MailMethod::File || asked.OutputFile.empty() ||
                               confirmedForUse(trust, TrustKind::OutputFile, asked.OutputFile,
                                               outputFileQuestion(asked.OutputFile), ui);
    const bool programConfirmed =
        fileConfirmed && (!launch || !command || command->empty() ||
                          confirmedForUse(trust, TrustKind::Program, asked.AppPath,
                                          programQuestion(asked.AppPath), ui));
    if (!programConfirmed) {
        ui.showInformation(MailNotSentText);
    }
    return programConfirmed;
}

// The body sent by the options' method; each failure is told.
MailOutcome dispatch(const MailOptions& options, const std::string& body, MailContext& context,
                     MailSendUi& ui) {
    switch (options.SendMethod) {
        case MailMethod::Smtp: {
            // It tells the outcome itself, success or error.
            const bool sent =
                SendInternetMail(body, context.account, options.Recipient, context.game.title, ui,
                                 &context.game.board.errors());
            return sent ? MailOutcome::Delivered : MailOutcome::NotDelivered;
        }
        case MailMethod::Clipboard:
            if (!ui.setClipboardText(body)) {
                ui.showWarning(ClipboardFailedText);
                return MailOutcome::NotDelivered;
            }
            return MailOutcome::Delivered;
        case MailMethod::File: {
            std::string error;
            if (!writeMailFile(options.OutputFile, body, error)) {
                ui.showWarning(error);
                return options.OutputFile.empty() ? MailOutcome::Withheld
                                                  : MailOutcome::NotDelivered;
            }
            return MailOutcome::Delivered;
        }
    }
    // Told and chosen before the note; the note window cannot change the method.
    return MailOutcome::NoMethod;
}

void startProgram(const std::optional<std::vector<std::string>>& command,
                  const std::string& appPath, MailSendUi& ui) {
    if (!command) {
        ui.showWarning(unreadableCommandText(appPath));
    } else if (command->empty()) {
        ui.showWarning(NoProgramText);
    } else if (!ui.startProgram(*command)) {
        ui.showWarning(programNotStartedText(command->front()));
    }
}

}  // namespace

MailOutcome MailSend(MailContext& context, MailSendUi& ui) {
    Game& game = context.game;
    if (const std::optional<MailOutcome> ended = settleOptions(game, ui)) {
        return *ended;
    }
    const bool launch = context.launchPrograms && game.MailOptions.LaunchApp;
    std::optional<std::vector<std::string>> command;
    if (launch) {
        command = splitCommandWords(game.MailOptions.AppPath);
    }
    if (!confirmedFileAndProgram(game.MailOptions, launch, command, context.settings, ui)) {
        return MailOutcome::Withheld;
    }

    context.MailNote = ui.openNote();
    if (!context.MailNote) {
        return MailOutcome::Cancelled;
    }

    // Read once: nothing below may change them, and the questions were about what is used.
    const MailOptions options = game.MailOptions;
    const std::string body =
        mailBody(game, *context.MailNote, {game.title, context.account.UserAddress},
                 mailMoveListInSan(context.settings));
    const MailOutcome outcome = dispatch(options, body, context, ui);
    // The launch follows whatever the dispatch did, an SMTP error included.
    if (launch) {
        startProgram(command, options.AppPath, ui);
    }
    return outcome;
}

}  // namespace varnel
