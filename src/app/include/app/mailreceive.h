// Open Mail and Paste Mail: a received mail read for its game and applied to the open game, so
// that nobody retypes the opponent's move. The desktop program and varnel-cli both run it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/settingsfile.h"
#include "core/types.h"
#include "mail/receivedmail.h"
#include "record/game.h"
#include "record/gamefileview.h"

namespace varnel {

// The question and the messages of receiving a mail. The shell shows boxes; the command-line
// tool answers Yes and prints its own lines.
class MailReceiveUi {
  public:
    virtual ~MailReceiveUi() = default;
    // A question with Yes and No, asked before more than one half-move is added; true for Yes.
    virtual bool confirm(const std::string& question) = 0;
    // What was added (information box).
    virtual void showInformation(const std::string& text) = 0;
    // Why the mail was refused; nothing was changed (warning box).
    virtual void showWarning(const std::string& text) = 0;
};

struct ReceiveContext {
    Game& game;
    // The title box: set for a game made from a mail, otherwise left as it is.
    GameFileView& view;
    // The user's default mail options (section "default"), for a game made from a mail.
    const SettingsFile& settings;
    // For a game made from a mail: its orientation, instead of the side to move at the bottom.
    std::optional<Orientation> newGameOrientation;
    // The title the mail's game must have, instead of the game's own (a fetch's --title).
    std::optional<std::string> title = std::nullopt;
    // A game block of another title is asked about (Apply it anyway?) rather than refused: the
    // window, where the user sees both titles; a tool and a fetch refuse it.
    bool askAboutOtherTitle = false;
};

enum class ReceiveOutcome {
    Added,     // the new half-moves were played; the game is marked changed
    Refused,   // the mail holds nothing this game can take; the user was told why
    Declined,  // the user answered No to the question
};

struct ReceiveResult {
    ReceiveOutcome outcome = ReceiveOutcome::Refused;
    bool newGame = false;            // the open game was made from the mail
    std::vector<std::string> added;  // the move texts of the half-moves added, as listed
    std::vector<std::string> notes;  // what the mail left open and how it was settled
    std::string message;             // the text shown (information or warning)
};

// Reads bytes (a saved mail, an mbox file, a pasted text; see readReceivedMail) and applies its
// game to the open game:
// - The open game is new (no moves and no file): it is made from the mail. Title from the game
//   block, else the mail's Subject; the side to move at the bottom (or newGameOrientation);
//   mail options method 0 to the block's address to answer to, else the mail's Reply-To or
//   From, the include boxes from the user's defaults, no launch, no output file, no program;
//   MailOptionsSet only when an address is known.
// - Otherwise every half-move of the game must equal the mail's at the same place, compared as
//   squares, and the mail must hold more. The new ones are played by the move rules as a replay
//   plays them, in the game's own orientation; title, orientation and mail options stay. A game
//   block whose title is not the game's (both as receivedTitle makes them) is another game's,
//   however well its moves fit, and is refused naming both titles (or asked about, see
//   askAboutOtherTitle); an untitled game, and a mail without a block, have no title to compare.
// All new half-moves are checked on a copy of the game before anything changes, and more than
// one is asked about first. A refusal changes nothing and is told with its reason.
ReceiveResult receiveMail(ReceiveContext& context, MailReceiveUi& ui, std::string_view bytes);

// What receiveMail would make of a mail already read, without asking anything or changing the
// game: whether its half-moves would be added (all the checks receiveMail makes before its
// question), how many, and otherwise why not.
struct MailJudgement {
    bool takes = false;
    bool newGame = false;   // the open game would be made from the mail
    std::size_t added = 0;  // the half-moves that would be added
    std::string refusal;    // the warning receiveMail would show
};
MailJudgement judgeMail(const ReceiveContext& context, const ReceivedMail& mail);

// A title read from a mail (a game block's, a Subject) as the title box and the game file keep
// it: UTF-8 (else read as Windows-1252), on one line, without double quotes, control
// characters, whole terminal escape sequences or the marks that turn the direction of text,
// and at most 1,024 bytes.
std::string receivedTitle(std::string_view bytes);

// A Subject as a title: without the marks that replies and forwards put before it ("Re:",
// "Fwd:", "AW:", ...), then as receivedTitle makes it.
std::string subjectTitle(std::string_view subject);

// The bytes of the file at path, at most one more than a mail may have (so that a larger one is
// refused as such, unread). On failure returns nullopt and sets error to a sentence naming the
// file.
std::optional<std::string> readMailFile(const std::string& path, std::string& error);

}  // namespace varnel
