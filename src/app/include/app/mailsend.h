// Mail Send: make sure the game has mail options, ask for a note, build the body and dispatch it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/settingsfile.h"
#include "mail/mailaccount.h"
#include "mail/mailsessionui.h"
#include "record/game.h"

namespace varnel {

class MailSendUi : public MailSessionUi {
  public:
    // Opens the Mail Options window modally; true when it was closed with OK.
    virtual bool openMailOptions() = 0;
    // Opens the note window modally: the note as typed (see typedNote), or nullopt for Cancel
    // Mail and for the close box.
    virtual std::optional<std::string> openNote() = 0;
    // Clears the clipboard and puts text on it; false when the clipboard could not take it.
    virtual bool setClipboardText(const std::string& text) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool confirm(const std::string& question) = 0;
    // Starts argv[0] with the arguments argv[1..] directly (no shell), detached, without
    // waiting for it; false when it could not be started. argv is never empty.
    virtual bool startProgram(const std::vector<std::string>& argv) = 0;
};

// The note typed as exactly this cancels the mail as Cancel Mail does: the note window once
// gave this very text for Cancel Mail, and a note that says it keeps that meaning.
inline constexpr const char* CancelMailMarker = "cancel mail";
// The note as typed, or nullopt when it is the cancel marker.
std::optional<std::string> typedNote(std::string text);

// What the game block says of the sender besides the moves.
struct GameBlockSender {
    std::string title;     // the game's title, also the mail's subject
    std::string answerTo;  // the sender's own address (UserAddress of Mail Setup)
};

// The body: note, LineBreak, then the move list text and the board picture as the options ask,
// and last, when IncludeData asks, one LineBreak and the game block (see mail/gameblock.h) with
// the sender's title and address. The note's own line ends, whatever they are, become CR LF.
// The move list is in coordinates, or in SAN (letters: a mail is plain text) with inSan; the
// game block carries the half-moves as ever.
std::string mailBody(Game& game, const std::string& note, const GameBlockSender& sender,
                     bool inSan = false);

// The lines of the mail's move list: the history's own, or in SAN with inSan.
std::vector<std::string> mailMoveListLines(const Game& game, bool inSan);

struct MailContext {
    Game& game;
    MailAccount& account;
    SettingsFile& settings;
    // The last note, nullopt once a mail was cancelled.
    std::optional<std::string>& MailNote;
    // Whether the program the mail options name may be started afterwards; a tool without a
    // desktop starts none, and asks nothing about it.
    bool launchPrograms = true;
};

enum class MailOutcome {
    Cancelled,     // Mail Options asked for first, or the note, was cancelled: nothing was sent
    Delivered,     // sent by SMTP, put on the clipboard or written to the output file
    NotDelivered,  // the server, the clipboard or the file refused it; the user was told
    Withheld,      // a program or output file was refused at its question, or no file is named
    NoMethod,      // a send method no option button stands for, and none was chosen instead
};

// The Mail Send command: options (asked for when not set, and when the game names a send method
// outside 0 to 2), the questions, note, body, dispatch by the game's send method, then the
// program named by AppPath when LaunchApp asks, whatever the dispatch did. A program or output
// file the user has not confirmed on this machine (TrustList) is asked about before the note
// window; a No to either, like a method still unknown after Mail Options, ends the command with
// MailNotSentText and nothing sent. Cancel in the Mail Options asked for first ends it at once,
// Cancelled. Failures of the dispatch are told as warnings and do not keep the program from
// starting. Returns what became of the mail.
MailOutcome MailSend(MailContext& context, MailSendUi& ui);

// The bytes of the file of send method 2: a double quote, the body, a double quote, CR LF.
std::string mailFileText(const std::string& body);
// Replaces the file at path by one that holds mailFileText(body), written beside it and renamed
// over it, so that a failure leaves the old file whole. On failure returns
// false and sets error to the warning to show, which names the file.
bool writeMailFile(const std::string& path, const std::string& body, std::string& error);

// The texts the dispatch and the launch show.
inline constexpr const char* SetOptionsFirstText = "Set your mail options before sending mail.";
inline constexpr const char* ClipboardFailedText =
    "The mail could not be put on the clipboard. Nothing was copied.";
inline constexpr const char* NoOutputFileText =
    "No output file is named in the mail options, so the mail was not written.";
inline constexpr const char* NoProgramText = "No program to start is named in the mail options.";
inline constexpr const char* MailNotSentText = "The mail was not sent.";
std::string unknownMethodText(MailMethod method);
std::string unreadableCommandText(const std::string& command);
std::string programNotStartedText(const std::string& program);

}  // namespace varnel
