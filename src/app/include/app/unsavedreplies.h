// The replies Fetch Reply applied to the open game since it was last saved. The window keeps
// them here rather than among the handled mails of section "fetched" at once: a reply goes
// there only once a file holds it, so that a reply whose game was never saved (the player
// answered No to saving, or the program was killed) can be fetched again, while a take back
// before the save never brings it in a second time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/handledmails.h"
#include "app/settingsfile.h"

namespace varnel {

class UnsavedReplies {
  public:
    // `id`: the mail's name (see mailIdentity).
    void add(const std::string& inboxKey, std::uint32_t uidValidity, std::uint32_t uid,
             const std::string& id = std::string());
    // Counts the replies kept for the inbox of `inboxKey` among its handled mails, as long as
    // the mailbox was not renumbered meanwhile (the same UIDVALIDITY, or none known yet).
    void addTo(const std::string& inboxKey, HandledMails& mails) const;
    // The game was saved: the replies become handled mails of their inboxes. "" once all are in
    // the settings file, else why one is not (the others are written all the same).
    std::string commit(SettingsFile& settings);
    // Another game took the open one's place without saving it: its replies may be fetched
    // again.
    void forget() { m_replies.clear(); }
    bool empty() const { return m_replies.empty(); }

  private:
    struct Reply {
        std::string inboxKey;
        std::uint32_t uidValidity;
        std::uint32_t uid;
        std::string id;
    };
    std::vector<Reply> m_replies;
};

}  // namespace varnel
