// Mail Send: make sure the game has mail options, ask for a note, build the body and dispatch it.
#pragma once

#include <optional>
#include <string>

#include "mail/mailaccount.h"
#include "mail/settingsfile.h"
#include "mail/smtpui.h"
#include "record/game.h"

namespace varnel {

class MailSendUi : public SmtpUi {
public:
    // Opens the Mail Options window modally; true when it was closed with OK.
    virtual bool openMailOptions() = 0;
    // Opens the note window modally: the note as typed, or "cancel mail" for Cancel Mail and
    // for the close box.
    virtual std::string openNote() = 0;
    // Clears the clipboard and puts text on it; false when the clipboard could not take it.
    virtual bool setClipboardText(const std::string& text) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool confirm(const std::string& question) = 0;
    // The title box's text: the subject of the mail.
    virtual std::string titleText() const = 0;
};

// The text of the note window's Cancel Mail.
inline constexpr const char* CancelMailMarker = "cancel mail";

// The body: note, LineBreak, then the move list text and the board picture as the options ask.
std::string mailBody(Game& game, const std::string& note);

struct MailContext {
    Game& game;
    MailAccount& account;
    SettingsFile& settings;
    std::string& MailNote;
};

void MailSend(MailContext& context, MailSendUi& ui);

}  // namespace varnel
