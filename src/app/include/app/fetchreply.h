// Fetch Reply: the opponent's reply fetched from the inbox over IMAP and applied to the open game
// exactly as Open Mail applies a mail, so that a whole game needs nothing but Varnel and a mail
// account. The desktop program and varnel-cli both run it; the program's periodic check runs its
// parts on their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/mailreceive.h"
#include "app/settingsfile.h"
#include "app/unsavedreplies.h"
#include "mail/imapclient.h"
#include "mail/mailaccount.h"
#include "mail/mailsessionui.h"
#include "record/game.h"
#include "record/gamefileview.h"

namespace varnel {

// What fetching needs of the windows: what sending needs (messages, busy pointer, password, the
// question about a login without encryption, the progress window with Cancel) and what receiving
// a mail needs (the question before several half-moves, what was added, why it was refused).
class FetchReplyUi : public MailSessionUi, public MailReceiveUi {
  public:
    // One box for both: an information box and a warning box titled "Varnel".
    void showInformation(const std::string& text) override = 0;
    void showWarning(const std::string& text) override = 0;
};

struct FetchContext {
    Game& game;
    // Told the title of a game made from a mail.
    GameFileView& view;
    // The user's settings: the mails handled, the defaults of a game made from a mail.
    SettingsFile& settings;
    const MailAccount& account;
    // Instead of the game's recipient and title (varnel-cli fetch --from and --title).
    std::optional<std::string> from;
    std::optional<std::string> title;
    // Called once a reply was added, before it is remembered as handled and flagged \Seen:
    // false when the game could not be kept (a save that failed), so that the reply stays to
    // be fetched again. Without it the reply is remembered at once.
    std::function<bool()> keep;
    // Where the window keeps the replies it applied until the game is saved (see
    // unsavedreplies.h); they count as handled meanwhile. nullptr: a reply is remembered as
    // handled at once, once keep agreed.
    UnsavedReplies* unsaved = nullptr;
};

// Everything a fetch needs, gathered on the window thread before it goes off it.
struct FetchPlan {
    ImapRequest request;
    ImapSearch search;
    // The inbox's key in section "fetched" (see handledmails.h).
    std::string inboxKey;
    // The names of the mails handled in that inbox (mailIdentity): passed over whatever their
    // UIDs, so that a renumbered mailbox brings none of them in again.
    std::vector<std::string> handledIds;
    // The incoming side of the account (see incomingAccount): its login and server name the
    // password.
    MailAccount incoming;
};

// The plan for the open game, with the mails handled in its inbox and without a password; or
// the warning why nothing can be fetched: a port or a time limit that is no number, a game that
// names no opponent (no recipient, or one that is no mail address).
std::variant<FetchPlan, std::string> planFetch(const FetchContext& context);

// The readings a fetch, or a periodic check, looks back through at most for a mail that
// continues the game: a thousand mails of the opponent about one game that do not continue it.
inline constexpr std::size_t MaxFetchRounds = 40;

// Looks up the server (unless plan.request names its address already) and reads the inbox:
// the task that runs off the window thread.
InboxReading runFetch(const FetchPlan& plan, MailProgress& progress);

// The reply to apply among the mails read: of those from the opponent (their From is the
// address searched for) whose Subject is the title once the marks of replies and forwards are
// gone (without regard to ASCII case; any Subject for an empty title), whose game block, if it
// names a title, names this one, and which receiveMail would take for the open game (they
// continue it; for a new game, they hold one),
// the newest by the time it was written (its Date), then by arrival. A reply that arrives late
// never goes before one written after it. A mail whose name (mailIdentity) is among the handled
// ones is passed over. nullopt when none is there.
struct ReplyChoice {
    std::uint32_t uid = 0;
    // What names it among the handled mails (mailIdentity).
    std::string id;
    const std::string* bytes = nullptr;
    // The half-moves it would add.
    std::size_t added = 0;
};
// `judged`, when given, counts up the mails of the opponent about the game that were not
// handled already, which were judged.
std::optional<ReplyChoice> chooseReply(const FetchContext& context, const FetchPlan& plan,
                                       const std::vector<InboxMail>& mails,
                                       std::size_t* judged = nullptr);

// The mails' bytes a periodic check keeps, so that it fetches each mail of an inbox once while
// the program runs. Bounded: the oldest go first beyond MaxMails or MaxBytes.
class FetchedMailCache {
  public:
    static constexpr std::size_t MaxMails = 100;
    static constexpr std::size_t MaxBytes = 32 * 1024 * 1024;

    // The UIDs whose bytes are kept for the plan's inbox, for ImapSearch::known.
    std::vector<std::uint32_t> known(const FetchPlan& plan) const;
    // Keeps what the reading fetched and returns every mail of reading.found whose bytes are
    // at hand, in its order.
    std::vector<InboxMail> take(const FetchPlan& plan, const InboxReading& reading);

  private:
    std::string m_inbox;
    std::uint32_t m_uidValidity = 0;
    std::map<std::uint32_t, std::string> m_bytes;
    std::size_t m_size = 0;
};

enum class FetchOutcome {
    Applied,     // a reply was applied to the game
    NoReply,     // nothing in the inbox continues the game: "No reply yet."
    Refused,     // the reply was refused by receiveMail's checks; the user was told why
    Declined,    // the user answered No to the question before several half-moves
    NotReady,    // the setup or the game allows no fetch (a port that is no number, no
                 // opponent, no password given): the user was told
    NotFetched,  // the server failed, or the user cancelled: the user was told
    NotKept,     // the reply was played on the game but could not be remembered as handled
                 // (the settings file cannot be written): the game must not be kept so, since a
                 // take back would let the reply in again; the user was told
};

struct FetchResult {
    FetchOutcome outcome = FetchOutcome::NotFetched;
    bool cancelled = false;
    // Of the reply that was applied, refused or declined.
    ReceiveResult received;
    // The last message shown.
    std::string message;
};

// The Fetch Reply command. Under the busy pointer: the plan (a warning when there is none), the
// question about a login without encryption and the password (a refusal of either fetches
// nothing), then the inbox read through ui.runWithProgress; the choice of the reply; "No reply
// yet." when there is none; else receiveMail with the same checks, question and messages as
// Open Mail. A reply applied is remembered as handled in its inbox before context.keep keeps
// the game (taken back again when it does not), and one that cannot be remembered is not kept
// (NotKept); it is flagged \Seen there (a failure of that is told, and changes nothing of the
// game). Never deletes or moves a mail.
FetchResult FetchReply(FetchContext& context, FetchReplyUi& ui);

// The texts the command shows.
inline constexpr const char* NoReplyText = "No reply yet.";
std::string fetchLoginInClearQuestion(const MailAccount& incoming);

}  // namespace varnel
