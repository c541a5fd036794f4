// The mails of an inbox that Fetch Reply applied to a game, so that no reply is ever applied
// twice: not after a take back, not after the game was saved and opened again, not in another
// game. They are kept by the inbox and not by the game, since a UID means something only in its
// mailbox, and the game's file may be renamed, moved or saved under another name.
//
// Section "fetched" of varnel.ini holds one key per inbox, "imap://LOGIN@SERVER:PORT/INBOX"
// (login and server percent-encoded, the server in lower case), whose value is the mailbox's
// UIDVALIDITY followed by the UIDs of the mails applied, oldest first, and then what names each
// of them whatever the mailbox's numbering (see mailIdentity):
// "3857529045 12 15 19 <a1@example.org> <b2@example.org> #3f9a0c1d2e4b5a69". A version that
// knows only UIDs reads the UIDs and stops at the first name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/settingsfile.h"
#include "mail/receivedmail.h"

namespace varnel {

// The most UIDs, and names, kept for one inbox; beyond them the oldest are forgotten, so that
// the settings file stays small however long one plays (a game of a hundred moves takes fifty).
inline constexpr std::size_t MaxHandledMails = 5000;
inline constexpr std::size_t MaxHandledIds = 2000;

struct HandledMails {
    std::uint32_t uidValidity = 0;
    std::vector<std::uint32_t> uids;
    // The names of the mails applied (mailIdentity), oldest first; they outlast a renumbering
    // of the mailbox, which makes every UID name another mail.
    std::vector<std::string> ids;
};

// What names a mail whatever mailbox holds it: its Message-ID ("<...>", when it is one word of
// printable ASCII of at most 200 bytes), else "#" and 16 hexadecimal digits of SHA-256 over the
// game it holds (title, address to answer to, half-moves), so that the same game block is
// known again.
std::string mailIdentity(std::string_view bytes, const ReceivedMail& mail);

// The key of an inbox in section "fetched".
std::string inboxKey(const std::string& login, const std::string& server, int port);

// The value as the section keeps it, and back. A value that does not read (no UIDVALIDITY, a
// word that is no UID) gives what was read before it: a damaged line forgets, it never invents.
HandledMails readHandledMails(std::string_view value);
std::string handledMailsText(const HandledMails& mails);

// The mails handled in the inbox of `key`; none when the file or the key has none.
HandledMails loadHandledMails(const SettingsFile& settings, const std::string& key);

// Adds `uid` and `id` (mailIdentity; empty: none) to the inbox's mails. A UIDVALIDITY other
// than the one kept starts the list of UIDs afresh: the mailbox was renumbered, and the old UIDs
// name nothing any more; the names stay. "" once the settings file holds it, else why not (see
// SettingsFile::writeProfileOrSay): the caller tells it.
std::string rememberHandledMail(SettingsFile& settings, const std::string& key,
                                std::uint32_t uidValidity, std::uint32_t uid,
                                const std::string& id = std::string());

// Writes the inbox's mails back as `mails` holds them (a remembering taken back); "" once done.
std::string restoreHandledMails(SettingsFile& settings, const std::string& key,
                                const HandledMails& mails);

}  // namespace varnel
