/*
 * Remembers which mails of an inbox were handled, as one settings line per inbox: the UIDVALIDITY,
 * then the UIDs in the order they were remembered. The line "77 5 9" means UIDs 5 and 9 under
 * validity 77. Remembering a mail loads the line, changes the list and writes it back, with at
 * most MaxHandledMails UIDs kept.
 */
#include "app/handledmails.h"

#include <algorithm>
#include <cctype>

#include "mail/imapresponse.h"

namespace varnel {

namespace {

constexpr const char* Section = "fetched";

// Everything but letters, digits and "-._" as %XX, so that no login or server can end the key
// early or look like another inbox's.
std::string percentEncoded(std::string_view text, bool lower) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // A plain char may be negative, which isalnum and tolower do not accept and which would
        // spoil the index into Hex. As an example, '@' is 0x40 and becomes "%40".
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) != 0 || c == '-' || c == '.' || c == '_') {
            out += lower ? static_cast<char>(std::tolower(u)) : c;
        } else {
            out += '%';
            out += Hex[u >> 4];
            out += Hex[u & 15];
        }
    }
    return out;
}

}  // namespace

// The server is put in lower case because host names ignore case, so two spellings share one key;
// the login keeps its case.
std::string inboxKey(const std::string& login, const std::string& server, int port) {
    return "imap://" + percentEncoded(login, false) + "@" + percentEncoded(server, true) + ":" +
           std::to_string(port) + "/INBOX";
}

// Reads as far as the line makes sense: "77 5 x 9" gives validity 77 with UID 5 alone, and a first
// word that is no number gives an empty list. Repeated blanks are skipped.
HandledMails readHandledMails(std::string_view value) {
    HandledMails mails;
    std::vector<std::string_view> words;
    while (!value.empty()) {
        const std::size_t blank = value.find(' ');
        const std::string_view word = value.substr(0, blank);
        if (!word.empty()) {
            words.push_back(word);
        }
        // The last word ends here; npos + 1 wraps to 0, so going on would remove nothing and never
        // finish.
        if (blank == std::string_view::npos) {
            break;
        }
        value.remove_prefix(blank + 1);
    }
    if (words.empty()) {
        return mails;
    }
    const std::optional<std::uint32_t> validity = imapNumber(words.front());
    if (!validity) {
        return mails;
    }
    mails.uidValidity = *validity;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::optional<std::uint32_t> uid = imapNumber(words[i]);
        if (!uid) {
            break;
        }
        mails.uids.push_back(*uid);
    }
    // The newest are the ones that matter; a line made longer by hand keeps them.
    if (mails.uids.size() > MaxHandledMails) {
        mails.uids.erase(
            mails.uids.begin(),
            mails.uids.begin() + static_cast<std::ptrdiff_t>(mails.uids.size() - MaxHandledMails));
    }
    return mails;
}

std::string handledMailsText(const HandledMails& mails) {
    if (mails.uidValidity == 0) {
        return std::string();
    }
    std::string text = std::to_string(mails.uidValidity);
    for (const std::uint32_t uid : mails.uids) {
        text += " " + std::to_string(uid);
    }
    return text;
}

HandledMails loadHandledMails(const SettingsFile& settings, const std::string& key) {
    return readHandledMails(settings.GetProfile(Section, key));
}

void rememberHandledMail(SettingsFile& settings, const std::string& key, std::uint32_t uidValidity,
                         std::uint32_t uid) {
    const SettingsFile::Command oneReading(settings);
    HandledMails mails = loadHandledMails(settings, key);
    // UIDs hold only under the UIDVALIDITY they were given with, so a new one makes the old list
    // meaningless and it starts afresh.
    if (mails.uidValidity != uidValidity) {
        mails = HandledMails{uidValidity, {}};
    }
    // A UID already there keeps its place, so the list gains no duplicate.
    if (std::find(mails.uids.begin(), mails.uids.end(), uid) == mails.uids.end()) {
        mails.uids.push_back(uid);
    }
    if (mails.uids.size() > MaxHandledMails) {
        mails.uids.erase(
            mails.uids.begin(),
            mails.uids.begin() + static_cast<std::ptrdiff_t>(mails.uids.size() - MaxHandledMails));
    }
    settings.WriteProfile(Section, key, handledMailsText(mails));
}

}  // namespace varnel
