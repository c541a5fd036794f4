// Reading the inbox over IMAP through libcurl: the mails of one sender about one game, fetched
// without deleting or moving anything, and the \Seen flag of the mail that was applied. Each
// call is one session (connect, encrypt as the account asks, log in, SELECT INBOX, the
// commands, LOGOUT) that runs on the calling thread, any thread: it touches no window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mail/mailaccount.h"
#include "mail/mailresult.h"

namespace varnel {

struct ImapRequest {
    // The name the user gave: in the URL and for the certificate check, never looked up again
    // once lookUpImapServer has pinned the connection to `address`.
    std::string server;
    // The dotted IPv4 address the look-up found.
    std::string address;
    int port = 993;
    MailSecurity security = MailSecurity::StartTls;
    // Empty: no login. The password is only ever handed to libcurl.
    std::string login;
    std::string password;
    // Empty: the system's trusted certificates.
    std::string caFile;
    long connectTimeoutSeconds = 30;
    // The whole session, from the connection to the end.
    long sessionTimeoutSeconds = 120;
};

struct ImapSearch {
    // The address of From. The server searches for it and for the subject when they are
    // printable ASCII (of a subject with other characters, for its longest part that is); the
    // caller judges what the mails really say, since a server's search is a coarse one.
    std::string from;
    // Text the Subject holds; empty: any subject.
    std::string subject;
    // Mails not to fetch, by UID, when the inbox still has this UIDVALIDITY: the ones handled
    // already, and the ones whose bytes the caller still has.
    std::uint32_t uidValidity = 0;
    std::vector<std::uint32_t> handled;
    std::vector<std::uint32_t> known;
    // Of the mails found and not handled, the newest this many (by arrival) are looked at.
    std::size_t maxMails = 25;
    // Only mails of UIDs below this one, when the inbox still has uidValidity: where the
    // reading before left off, so that a caller looks further back one reading at a time.
    // 0: no bound.
    std::uint32_t below = 0;
};

struct InboxMail {
    std::uint32_t uid = 0;
    // The whole message as the server keeps it; at most MaxMailBytes.
    std::string bytes;
};

struct InboxReading {
    // errorNumber 0 when the inbox was read; else the failure as a send tells one, with the
    // server's reply where it gave one, or `cancelled`.
    MailResult result;
    std::uint32_t uidValidity = 0;
    // The UIDs the search found that were not handled, newest arrival first, at most maxMails.
    std::vector<std::uint32_t> found;
    // Older mails than the oldest of `found` may match too: a reading with `below` that UID
    // looks at them.
    bool more = false;
    // The mails of `found` that were fetched: all but the known ones and those larger than
    // MaxMailBytes. Newest arrival first.
    std::vector<InboxMail> mails;
    // How many of `found` were left unread for their size.
    std::size_t tooLarge = 0;
};

// Looks up request.server and sets request.address, polling progress.cancelled() and the
// connection time limit; reports MailStep::LookingUp. The failure (a table error such as
// "1001 - Host not found.", a time-out, a cancel), or nullopt when the address is set.
std::optional<MailResult> lookUpImapServer(ImapRequest& request, MailProgress& progress);

// Searches INBOX for undeleted mails from search.from whose subject holds search.subject, and
// fetches the newest ones not handled. Reports MailStep::Connecting, Checking and Fetching.
// The search asks first for the UIDs after the highest handled one, where a reply usually
// stands, then for the older ones as far as needed; an answer longer than the IMAP library
// takes is asked for again in parts of a few thousand mails each (by message number), so that
// no inbox is too large to search.
// Fetching a mail makes the server flag it \Seen; the flag of every mail that was unseen before
// is taken back before the session ends, so that nothing in the mailbox changes. A STARTTLS
// setup requires encryption (never falls back to clear text); a login goes over an unencrypted
// connection only when security is None. It stops soon after progress.cancelled() turns true,
// and at the time limits.
InboxReading readInbox(const ImapRequest& request, const ImapSearch& search,
                       MailProgress& progress);

// Flags the mail `uid` of INBOX \Seen, provided the inbox still has `uidValidity`. Reports
// MailStep::Connecting and Marking. errorNumber 0 when done.
MailResult markMailSeen(const ImapRequest& request, std::uint32_t uidValidity, std::uint32_t uid,
                        MailProgress& progress);

// The incoming side of an account as a MailAccount of its own: ImapServer (or Server when empty)
// as its Server, ImapPort as its Port, ImapSecurity as its Security and ImapLogin (or Login when
// empty) as its Login; the rest as the account has it. Its password is the one of its login and
// server, so that one password serves both sides when they are the same.
MailAccount incomingAccount(const MailAccount& account);

// The port of an incoming account (see incomingAccount): its Port, or for an empty Port 993 for
// SSL/TLS and 143 otherwise. nullopt when Port holds no number from 1 to 65535.
std::optional<int> imapPort(const MailAccount& incoming);

// The text shown for a fetch the user cancelled.
inline constexpr const char* FetchCancelledText = "Fetching was cancelled. Nothing was changed.";

}  // namespace varnel
