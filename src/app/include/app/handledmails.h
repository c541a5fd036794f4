// The mails of an inbox that Fetch Reply applied to a game, so that no reply is ever applied
// twice: not after a take back, not after the game was saved and opened again, not in another
// game. They are kept by the inbox and not by the game, since a UID means something only in its
// mailbox, and the game's file may be renamed, moved or saved under another name.
//
// Section "fetched" of varnel.ini holds one key per inbox, "imap://LOGIN@SERVER:PORT/INBOX"
// (login and server percent-encoded, the server in lower case), whose value is the mailbox's
// UIDVALIDITY followed by the UIDs of the mails applied, oldest first: "3857529045 12 15 19".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/settingsfile.h"

namespace varnel {

// The most UIDs kept for one inbox; beyond them the oldest are forgotten, so that the settings
// file stays small however long one plays (a game of a hundred moves takes fifty).
inline constexpr std::size_t MaxHandledMails = 5000;

struct HandledMails {
    std::uint32_t uidValidity = 0;
    std::vector<std::uint32_t> uids;
};

// The key of an inbox in section "fetched".
std::string inboxKey(const std::string& login, const std::string& server, int port);

// The value as the section keeps it, and back. A value that does not read (no UIDVALIDITY, a
// word that is no UID) gives what was read before it: a damaged line forgets, it never invents.
HandledMails readHandledMails(std::string_view value);
std::string handledMailsText(const HandledMails& mails);

// The mails handled in the inbox of `key`; none when the file or the key has none.
HandledMails loadHandledMails(const SettingsFile& settings, const std::string& key);

// Adds `uid` to the inbox's mails. A UIDVALIDITY other than the one kept starts the list
// afresh: the mailbox was renumbered, and the old UIDs name nothing any more.
void rememberHandledMail(SettingsFile& settings, const std::string& key, std::uint32_t uidValidity,
                         std::uint32_t uid);

}  // namespace varnel
