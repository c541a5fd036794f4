#include "app/fetchreply.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <string_view>

#include "app/handledmails.h"
#include "app/mailsetup.h"
#include "core/errorlog.h"
#include "mail/mailaddress.h"
#include "mail/mailerrors.h"
#include "mail/receivedmail.h"
#include "mail/secrets.h"
#include "mail/smtpclient.h"

namespace varnel {

namespace {

// The mails of one reading, newest first, and the readings a fetch looks back through at most:
// a thousand mails of the opponent about one game that do not continue it.
constexpr std::size_t FetchMailsAtOnce = 25;

void wipe(std::string& secret) {
    wipeSecret(secret);
}

// Changes A to Z only, whatever the locale, so the bytes of UTF-8 characters pass through
// untouched.
char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), lowerAscii);
    return out;
}

// The address as mail addresses are compared here: read as one address (a non-ASCII domain in
// its IDNA form), in lower case; "" for a text that is none.
std::string comparableAddress(const std::string& text) {
    const MailAddressReading reading = readMailAddress(text);
    return reading.address ? lowered(reading.address->text()) : std::string();
}

// Whether the Subject names the game: the whole title once the marks of replies and forwards
// are gone, without regard to ASCII case. "Club game 2" is another game than "Club game".
bool subjectNames(const std::string& subject, const std::string& title) {
    return title.empty() || lowered(subjectTitle(subject)) == lowered(receivedTitle(title));
}

// Sets the busy pointer for the length of the command, whatever way it ends.
class BusyPointer {
  public:
    explicit BusyPointer(MailSessionUi& ui) : m_ui(ui) { m_ui.setBusyPointer(true); }
    ~BusyPointer() {
        try {
            m_ui.setBusyPointer(false);
        } catch (...) {
            // Nothing is left to tell it to.
        }
    }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

  private:
    MailSessionUi& m_ui;
};

FetchResult told(FetchOutcome outcome, const std::string& message, bool cancelled = false) {
    FetchResult result;
    result.outcome = outcome;
    result.message = message;
    result.cancelled = cancelled;
    return result;
}

}  // namespace

std::variant<FetchPlan, std::string> planFetch(const FetchContext& context) {
    FetchPlan plan;
    plan.incoming = incomingAccount(context.account);
    const MailAccount& incoming = plan.incoming;
    const std::optional<int> port = imapPort(incoming);
    if (!port) {
        return "The incoming port \"" + incoming.Port.text() +
               "\" of the mail setup is not a number from 1 to 65535, so nothing was fetched.";
    }
    const std::optional<long> connectLimit = incoming.ConnectTimeout.orUsual(DefaultConnectSeconds);
    const std::optional<long> sessionLimit = incoming.SendTimeout.orUsual(DefaultSessionSeconds);
    if (!connectLimit || !sessionLimit) {
        return "The time limit \"" +
               (!connectLimit ? incoming.ConnectTimeout : incoming.SendTimeout).text() +
               "\" of the mail setup is not a number of seconds from 1 to 86400, so nothing was "
               "fetched.";
    }
    if (incoming.Server.empty()) {
        return std::string(
            "No mail server is named in Mail Setup, so there is no inbox to fetch the reply "
            "from.");
    }

    const std::string from = context.from.value_or(context.game.MailOptions.Recipient);
    if (from.empty()) {
        return std::string(
            "This game names no opponent to fetch a reply from: give the other player's address "
            "as the recipient in Mail Options.");
    }
    const MailAddressReading address = readMailAddress(from);
    if (!address.address) {
        return "The opponent's address \"" + from +
               "\" is not one mail address: " + address.problem + " Nothing was fetched.";
    }

    plan.request.server = incoming.Server;
    plan.request.port = *port;
    plan.request.security = incoming.Security;
    plan.request.login = incoming.Login;
    plan.request.caFile = incoming.CAFile;
    plan.request.connectTimeoutSeconds = *connectLimit;
    plan.request.sessionTimeoutSeconds = *sessionLimit;
    plan.search.from = address.address->text();
    plan.search.subject = context.title.value_or(context.game.title);
    plan.inboxKey = inboxKey(incoming.Login, incoming.Server, *port);
    HandledMails handled = loadHandledMails(context.settings, plan.inboxKey);
    if (context.unsaved != nullptr) {
        context.unsaved->addTo(plan.inboxKey, handled);
    }
    plan.search.uidValidity = handled.uidValidity;
    plan.search.handled = handled.uids;
    plan.handledIds = handled.ids;
    plan.search.maxMails = FetchMailsAtOnce;
    return plan;
}

InboxReading runFetch(const FetchPlan& plan, MailProgress& progress) {
    ImapRequest request = plan.request;
    InboxReading reading;
    std::optional<MailResult> failure;
    if (request.address.empty()) {
        failure = lookUpImapServer(request, progress);
    }
    if (failure) {
        reading.result = *failure;
    } else {
        reading = readInbox(request, plan.search, progress);
    }
    wipe(request.password);
    if (reading.result.errorNumber != 0 && !reading.result.cancelled) {
        reading.result.message = withMailServer(reading.result.message, MailServerUse::ReadingInbox,
                                                request.server, request.port);
    }
    return reading;
}

std::optional<ReplyChoice> chooseReply(const FetchContext& context, const FetchPlan& plan,
                                       const std::vector<InboxMail>& mails, std::size_t* judged) {
    struct Candidate {
        ReplyChoice choice;
        std::int64_t written = 0;
    };
    const std::string opponent = comparableAddress(plan.search.from);
    const ReceiveContext receiving{context.game, context.view, context.settings, std::nullopt,
                                   plan.search.subject};
    std::vector<Candidate> candidates;
    for (const InboxMail& mail : mails) {
        const ReceivedMail read = readReceivedMail(mail.bytes);
        if (comparableAddress(read.from) != opponent ||
            !subjectNames(read.subject, plan.search.subject)) {
            continue;
        }
        std::string id = mailIdentity(mail.bytes, read);
        if (std::find(plan.handledIds.begin(), plan.handledIds.end(), id) !=
            plan.handledIds.end()) {
            // Applied once already, under another UID or in a mailbox since renumbered.
            continue;
        }
        if (judged != nullptr) {
            ++*judged;
        }
        const MailJudgement judgement = judgeMail(receiving, read);
        if (!judgement.takes) {
            continue;
        }
        // A mail without a date counts as the oldest.
        candidates.push_back({{mail.uid, std::move(id), &mail.bytes, judgement.added},
                              read.date.value_or(std::numeric_limits<std::int64_t>::min())});
    }
    if (candidates.empty()) {
        return std::nullopt;
    }
    const auto newest = std::min_element(
        candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
            return a.written != b.written ? a.written > b.written : a.choice.uid > b.choice.uid;
        });
    return newest->choice;
}

// Lists the UIDs whose bytes are held for the plan's inbox, and none for another inbox or while no
// UIDVALIDITY is known. Whether the server still uses that UIDVALIDITY shows only in the next
// reading, which take() compares.
std::vector<std::uint32_t> FetchedMailCache::known(const FetchPlan& plan) const {
    std::vector<std::uint32_t> uids;
    if (m_inbox != plan.inboxKey || m_uidValidity == 0) {
        return uids;
    }
    for (const auto& [uid, bytes] : m_bytes) {
        uids.push_back(uid);
    }
    return uids;
}

// Adds the newly read mails to the cache and answers with the found ones, in the order of
// reading.found, whether they were read now or earlier. Found UIDs without bytes are left out.
std::vector<InboxMail> FetchedMailCache::take(const FetchPlan& plan, const InboxReading& reading) {
    // With another inbox or a new UIDVALIDITY the same UIDs can name other mails, so everything
    // held is dropped before the new mails go in.
    if (m_inbox != plan.inboxKey || m_uidValidity != reading.uidValidity) {
        m_inbox = plan.inboxKey;
        m_uidValidity = reading.uidValidity;
        m_bytes.clear();
        m_size = 0;
    }
    for (const InboxMail& mail : reading.mails) {
        // A mail already held must not be counted again, or m_size would no longer be the sum of
        // the bytes held.
        if (m_bytes.count(mail.uid) == 0) {
            m_size += mail.bytes.size();
            m_bytes.emplace(mail.uid, mail.bytes);
        }
    }
    // The answer is put together before the trimming below, so a mail that the cache has no room
    // for is still given this time.
    std::vector<InboxMail> mails;
    for (const std::uint32_t uid : reading.found) {
        if (const auto it = m_bytes.find(uid); it != m_bytes.end()) {
            mails.push_back({uid, it->second});
        }
    }
    // The lowest UIDs arrived first and go first.
    while (!m_bytes.empty() && (m_bytes.size() > MaxMails || m_size > MaxBytes)) {
        // The size is read before the entry is erased. If a single mail is larger than MaxBytes,
        // the loop ends with an empty cache.
        m_size -= m_bytes.begin()->second.size();
        m_bytes.erase(m_bytes.begin());
    }
    return mails;
}

std::string fetchLoginInClearQuestion(const MailAccount& incoming) {
    return loginInClearWarning(incoming).value_or(std::string()) +
           " Fetch the reply this way all the same?";
}

namespace {

// The password of the incoming login, asked for once the plan stands, into plan.request; the
// refusal when the login is not to cross the network in the clear or no password was given.
std::optional<FetchResult> withPassword(FetchPlan& plan, FetchReplyUi& ui) {
    const MailAccount& incoming = plan.incoming;
    if (incoming.Login.empty()) {
        return std::nullopt;
    }
    if (incoming.Security == MailSecurity::None && !ui.allowLoginInClear(incoming)) {
        const std::string text =
            "Nothing was fetched, since the password of the login would have crossed the network "
            "unencrypted.";
        ui.showInformation(text);
        return told(FetchOutcome::NotReady, text);
    }
    std::optional<std::string> password = ui.password(incoming);
    if (!password) {
        const std::string text = "No password was given for the login \"" + incoming.Login +
                                 "\", so nothing was fetched.";
        ui.showWarning(text);
        return told(FetchOutcome::NotReady, text);
    }
    plan.request.password = *password;
    wipe(*password);
    return std::nullopt;
}

// What a fetch that found no reply says: how many of the opponent's mails about the game were
// looked at, whether older ones were left, and how many were too large to read.
std::string noReplyText(std::size_t lookedAt, bool leftOver, std::size_t tooLarge) {
    std::string text = NoReplyText;
    if (lookedAt > 0) {
        text += " " + std::to_string(lookedAt) +
                (lookedAt == 1 ? " mail of the opponent about this game was"
                               : " mails of the opponent about this game were") +
                " looked at, and " +
                (lookedAt == 1 ? "it does not continue it." : "none of them continues it.");
    }
    if (leftOver) {
        text += " Older mails than these were not looked at.";
    }
    if (tooLarge > 0) {
        text += " (" + std::to_string(tooLarge) + (tooLarge == 1 ? " mail" : " mails") +
                " of the opponent about this game " + (tooLarge == 1 ? "is" : "are") +
                " larger than 10 MB and " + (tooLarge == 1 ? "was" : "were") + " not read.)";
    }
    return text;
}

// The applied mail flagged \Seen in a session of its own, the server named in a failure.
MailResult markSeen(const FetchPlan& plan, std::uint32_t uidValidity, std::uint32_t uid,
                    FetchReplyUi& ui) {
    MailResult marked;
    ui.runWithProgress([&](MailProgress& progress) {
        ImapRequest request = plan.request;
        std::optional<MailResult> failure;
        if (request.address.empty()) {
            failure = lookUpImapServer(request, progress);
        }
        if (failure) {
            marked = *failure;
        } else {
            marked = markMailSeen(request, uidValidity, uid, progress);
        }
        wipe(request.password);
        if (marked.errorNumber != 0 && !marked.cancelled) {
            marked.message = withMailServer(marked.message, MailServerUse::MarkingRead,
                                            request.server, request.port);
        }
        return marked;
    });
    return marked;
}

// The added reply remembered as handled and the game kept, in the order that lets neither
// happen without the other, then the mail flagged \Seen; what went wrong is told and set in
// `result`.
void keepReply(FetchContext& context, const FetchPlan& plan, std::uint32_t uidValidity,
               const ReplyChoice& choice, FetchReplyUi& ui, FetchResult& result) {
    result.outcome = FetchOutcome::Applied;
    // The game has the reply's moves now: no later take back may bring them in a
    // second time, nor a reopening of the file that holds them. So the reply is
    // remembered before the game is kept, and forgotten again when it is not.
    if (context.unsaved != nullptr) {
        if (context.keep && !context.keep()) {
            return;
        }
        context.unsaved->add(plan.inboxKey, uidValidity, choice.uid, choice.id);
    } else {
        const HandledMails before = loadHandledMails(context.settings, plan.inboxKey);
        if (const std::string failure = rememberHandledMail(context.settings, plan.inboxKey,
                                                            uidValidity, choice.uid, choice.id);
            !failure.empty()) {
            result.outcome = FetchOutcome::NotKept;
            result.message =
                "The reply was not added: it could not be remembered as fetched in "
                "the settings (" +
                failure +
                "), and without that a take back would let it be added a second "
                "time. Nothing was changed.";
            ui.showWarning(result.message);
            return;
        }
        if (context.keep && !context.keep()) {
            restoreHandledMails(context.settings, plan.inboxKey, before);
            return;
        }
    }
    const MailResult marked = markSeen(plan, uidValidity, choice.uid, ui);
    if (marked.errorNumber != 0 || marked.cancelled) {
        // The own texts of a failure say what failed; a number of the table does
        // not.
        const std::string text =
            marked.cancelled || marked.errorNumber < 0
                ? "The reply was added to the game. " + marked.message
                : "The reply was added to the game, but it could not be marked as "
                  "read in the inbox: " +
                      marked.message;
        if (marked.cancelled) {
            ui.showInformation(text);
        } else {
            ui.showWarning(text);
        }
        result.message = text;
    }
}

}  // namespace

FetchResult FetchReply(FetchContext& context, FetchReplyUi& ui) {
    try {
        const BusyPointer busy(ui);
        std::variant<FetchPlan, std::string> planned = planFetch(context);
        if (const std::string* warning = std::get_if<std::string>(&planned)) {
            ui.showWarning(*warning);
            return told(FetchOutcome::NotReady, *warning);
        }
        FetchPlan& plan = std::get<FetchPlan>(planned);
        if (std::optional<FetchResult> refused = withPassword(plan, ui)) {
            return *refused;
        }

        // The newest unhandled mails first, then further back a reading at a time, until one
        // continues the game or none is left: a few chatty mails must not hide the reply.
        InboxReading reading;
        std::optional<ReplyChoice> choice;
        std::size_t lookedAt = 0;
        std::size_t tooLarge = 0;
        bool leftOver = false;
        for (std::size_t round = 0;; ++round) {
            ui.runWithProgress([&plan, &reading](MailProgress& progress) {
                // Looked up once: every later session of this fetch goes to the same address.
                if (plan.request.address.empty()) {
                    if (std::optional<MailResult> failure =
                            lookUpImapServer(plan.request, progress)) {
                        reading = InboxReading();
                        reading.result = *failure;
                        if (!failure->cancelled) {
                            reading.result.message =
                                withMailServer(failure->message, MailServerUse::ReadingInbox,
                                               plan.request.server, plan.request.port);
                        }
                        return reading.result;
                    }
                }
                reading = runFetch(plan, progress);
                return reading.result;
            });
            if (reading.result.cancelled) {
                wipe(plan.request.password);
                ui.showInformation(reading.result.message);
                return told(FetchOutcome::NotFetched, reading.result.message, true);
            }
            if (reading.result.errorNumber != 0) {
                wipe(plan.request.password);
                ui.showWarning(reading.result.message);
                return told(FetchOutcome::NotFetched, reading.result.message);
            }
            tooLarge += reading.tooLarge;
            choice = chooseReply(context, plan, reading.mails, &lookedAt);
            if (choice || !reading.more || reading.found.empty()) {
                break;
            }
            if (round + 1 == MaxFetchRounds) {
                leftOver = true;
                break;
            }
            if (plan.search.uidValidity != reading.uidValidity) {
                // Renumbered since the mails were handled: their UIDs name nothing here.
                plan.search.uidValidity = reading.uidValidity;
                plan.search.handled.clear();
            }
            plan.search.below = reading.found.back();
        }
        if (!choice) {
            wipe(plan.request.password);
            const std::string text = noReplyText(lookedAt, leftOver, tooLarge);
            ui.showInformation(text);
            return told(FetchOutcome::NoReply, text);
        }

        ReceiveContext receiving{context.game, context.view, context.settings, std::nullopt,
                                 plan.search.subject};
        FetchResult result;
        result.received = receiveMail(receiving, ui, *choice->bytes);
        result.message = result.received.message;
        switch (result.received.outcome) {
            case ReceiveOutcome::Refused:
                result.outcome = FetchOutcome::Refused;
                break;
            case ReceiveOutcome::Declined:
                result.outcome = FetchOutcome::Declined;
                break;
            case ReceiveOutcome::Added:
                keepReply(context, plan, reading.uidValidity, *choice, ui, result);
                break;
        }
        wipe(plan.request.password);
        return result;
    } catch (...) {
        const std::string text =
            "The reply could not be fetched: " + describe(std::current_exception()) + ".";
        try {
            ui.showWarning(text);
        } catch (...) {
            // The window that would tell it failed too.
        }
        return told(FetchOutcome::NotFetched, text);
    }
}

}  // namespace varnel
