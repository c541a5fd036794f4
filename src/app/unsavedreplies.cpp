/*
 * Keeps replied mails in memory until commit writes them to the settings, and lets addTo merge
 * those of one inbox into its handled mails meanwhile.
 */
#include "app/unsavedreplies.h"

#include <algorithm>

namespace varnel {

void UnsavedReplies::add(const std::string& inboxKey, std::uint32_t uidValidity, std::uint32_t uid,
                         const std::string& id) {
    m_replies.push_back({inboxKey, uidValidity, uid, id});
}

void UnsavedReplies::addTo(const std::string& inboxKey, HandledMails& mails) const {
    for (const Reply& reply : m_replies) {
        if (reply.inboxKey != inboxKey) {
            continue;
        }
        // Zero stands for no validity yet, so the first matching reply sets it.
        if (mails.uidValidity == 0) {
            mails.uidValidity = reply.uidValidity;
        }
        // A UID holds only under its own validity: with 7 in mails and 8 in the reply, the UID is
        // left out but the id is still added.
        if (reply.uidValidity == mails.uidValidity &&
            std::find(mails.uids.begin(), mails.uids.end(), reply.uid) == mails.uids.end()) {
            mails.uids.push_back(reply.uid);
        }
        if (!reply.id.empty() &&
            std::find(mails.ids.begin(), mails.ids.end(), reply.id) == mails.ids.end()) {
            mails.ids.push_back(reply.id);
        }
    }
}

std::string UnsavedReplies::commit(SettingsFile& settings) {
    std::string failure;
    for (const Reply& reply : m_replies) {
        const std::string why =
            rememberHandledMail(settings, reply.inboxKey, reply.uidValidity, reply.uid, reply.id);
        // Later replies are still tried after a failure; the first reason is returned.
        if (failure.empty()) {
            failure = why;
        }
    }
    m_replies.clear();
    return failure;
}

}  // namespace varnel
