/*
 * Holds handled replies in memory until commit() passes them to the settings and empties the list;
 * addTo() merges those of one inbox into a HandledMails without removing them.
 */
#include "app/unsavedreplies.h"

#include <algorithm>

namespace varnel {

void UnsavedReplies::add(const std::string& inboxKey, std::uint32_t uidValidity,
                         std::uint32_t uid) {
    m_replies.push_back({inboxKey, uidValidity, uid});
}

void UnsavedReplies::addTo(const std::string& inboxKey, HandledMails& mails) const {
    for (const Reply& reply : m_replies) {
        if (reply.inboxKey != inboxKey) {
            continue;
        }
        // A zero uidValidity takes that of the first matching reply. With replies (7, 12) and (9,
        // 3) it becomes 7, UID 12 is added and 3 is skipped.
        if (mails.uidValidity == 0) {
            mails.uidValidity = reply.uidValidity;
        }
        if (reply.uidValidity == mails.uidValidity &&
            std::find(mails.uids.begin(), mails.uids.end(), reply.uid) == mails.uids.end()) {
            mails.uids.push_back(reply.uid);
        }
    }
}

void UnsavedReplies::commit(SettingsFile& settings) {
    for (const Reply& reply : m_replies) {
        rememberHandledMail(settings, reply.inboxKey, reply.uidValidity, reply.uid);
    }
    m_replies.clear();
}

}  // namespace varnel
