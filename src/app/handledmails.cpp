/*
 * Keeps one record per inbox of the mails already handled, as a single settings line: the
 * UIDVALIDITY, then UIDs, then mail names, parted by blanks. Reading and writing mirror each
 * other, and remembering a mail loads the record, changes it and writes it whole. A UID counts
 * only under its UIDVALIDITY, while a name outlasts a renumbering of the mailbox. Both lists run
 * from oldest to newest, so trimming cuts at the front.
 */
#include "app/handledmails.h"

#include <algorithm>
#include <cctype>

#include "mail/imapresponse.h"
#include "mail/mailmove.h"
#include "mail/sha256.h"

namespace varnel {

namespace {

constexpr const char* Section = "fetched";

// Everything but letters, digits and "-._" as %XX, so that no login or server can end the key
// early or look like another inbox's.
std::string percentEncoded(std::string_view text, bool lower) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // std::isalnum and std::tolower are undefined for negative values, which a plain char
        // above 0x7F can have.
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

// The login keeps its case and the server is lowered, as host names ignore case: login "A:b" gives
// "A%3Ab", server "MX" gives "mx".
std::string inboxKey(const std::string& login, const std::string& server, int port) {
    return "imap://" + percentEncoded(login, false) + "@" + percentEncoded(server, true) + ":" +
           std::to_string(port) + "/INBOX";
}

// Reads as far as the text makes sense and reports no error: "7 12 15 #ab x" gives validity 7,
// UIDs 12 and 15 and the name "#ab", and stops at "x". A first word that is no number gives an
// empty record.
HandledMails readHandledMails(std::string_view value) {
    HandledMails mails;
    std::vector<std::string_view> words;
    while (!value.empty()) {
        const std::size_t blank = value.find(' ');
        const std::string_view word = value.substr(0, blank);
        if (!word.empty()) {
            words.push_back(word);
        }
        // Must come before the step below: npos + 1 wraps to 0, so the last word would be read
        // forever.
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
    std::size_t i = 1;
    // The first word that is no number ends the UIDs, and i stays on it for the names to start
    // there.
    for (; i < words.size(); ++i) {
        const std::optional<std::uint32_t> uid = imapNumber(words[i]);
        if (!uid) {
            break;
        }
        mails.uids.push_back(*uid);
    }
    for (; i < words.size() && (words[i].front() == '<' || words[i].front() == '#'); ++i) {
        mails.ids.emplace_back(words[i]);
    }
    if (mails.ids.size() > MaxHandledIds) {
        mails.ids.erase(
            mails.ids.begin(),
            mails.ids.begin() + static_cast<std::ptrdiff_t>(mails.ids.size() - MaxHandledIds));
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
    // Without a validity the UIDs mean nothing, so the whole record, names included, becomes the
    // empty text.
    if (mails.uidValidity == 0) {
        return std::string();
    }
    std::string text = std::to_string(mails.uidValidity);
    for (const std::uint32_t uid : mails.uids) {
        text += " " + std::to_string(uid);
    }
    for (const std::string& id : mails.ids) {
        text += " " + id;
    }
    return text;
}

HandledMails loadHandledMails(const SettingsFile& settings, const std::string& key) {
    return readHandledMails(settings.GetProfile(Section, key));
}

// A usable Message-ID names the mail; otherwise a hash of its game content does, so two such mails
// with the same title, answer and moves share a name. Neither form holds a blank, which would
// split it in the stored line.
std::string mailIdentity(std::string_view bytes, const ReceivedMail& mail) {
    // The Message-ID of the header, unfolded; the header ends at the first empty line.
    std::string_view rest = bytes;
    std::string value;
    bool inValue = false;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            break;
        }
        // The leading blank is kept: an id folded onto the next line is trimmed below, but one
        // broken in its middle fails the character check.
        if (inValue && (line.front() == ' ' || line.front() == '\t')) {
            value += line;
            continue;
        }
        inValue = false;
        constexpr std::string_view Name = "message-id:";
        // The first Message-ID with text wins; later ones are passed over.
        if (value.empty() && line.size() >= Name.size() &&
            std::equal(Name.begin(), Name.end(), line.begin(), [](char a, char b) {
                return a == static_cast<char>(std::tolower(static_cast<unsigned char>(b)));
            })) {
            value = line.substr(Name.size());
            inValue = true;
        }
    }
    const std::size_t first = value.find_first_not_of(" \t");
    const std::size_t last = value.find_last_not_of(" \t");
    const std::string id =
        first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
    if (id.size() >= 3 && id.size() <= 200 && id.front() == '<' && id.back() == '>' &&
        std::all_of(id.begin(), id.end(), [](char c) { return c > 0x20 && c < 0x7F; })) {
        return id;
    }
    // The line feeds keep the fields apart: title "a" without an answer gives "a\n\n", the reverse
    // "\na\n".
    std::string game = mail.game.title.value_or(std::string()) + "\n" +
                       mail.game.answerTo.value_or(std::string()) + "\n";
    for (const MailMove& move : mail.game.moves) {
        game +=
            mailMoveText(move) + (move.promotion != 0 ? std::string(1, move.promotion) : "") + " ";
    }
    // The "#" sets a hash apart from a Message-ID's "<"; readHandledMails takes names with these
    // two starts only.
    return "#" + sha256Hex(game).substr(0, 16);
}

std::string rememberHandledMail(SettingsFile& settings, const std::string& key,
                                std::uint32_t uidValidity, std::uint32_t uid,
                                const std::string& id) {
    const SettingsFile::Command oneReading(settings);
    HandledMails mails = loadHandledMails(settings, key);
    // A new validity voids the old UIDs but not the names: "7 12 15 #ab" with validity 8 and UID 3
    // becomes "8 3 #ab", plus the new name.
    if (mails.uidValidity != uidValidity) {
        mails.uidValidity = uidValidity;
        mails.uids.clear();
    }
    // A UID already present keeps its place and does not count as newer.
    if (std::find(mails.uids.begin(), mails.uids.end(), uid) == mails.uids.end()) {
        mails.uids.push_back(uid);
    }
    if (mails.uids.size() > MaxHandledMails) {
        mails.uids.erase(
            mails.uids.begin(),
            mails.uids.begin() + static_cast<std::ptrdiff_t>(mails.uids.size() - MaxHandledMails));
    }
    if (!id.empty() && std::find(mails.ids.begin(), mails.ids.end(), id) == mails.ids.end()) {
        mails.ids.push_back(id);
    }
    if (mails.ids.size() > MaxHandledIds) {
        mails.ids.erase(
            mails.ids.begin(),
            mails.ids.begin() + static_cast<std::ptrdiff_t>(mails.ids.size() - MaxHandledIds));
    }
    return settings.writeProfileOrSay(Section, key, handledMailsText(mails));
}

// Replaces the stored record outright, without merging, so mails remembered since the given one
// was loaded are forgotten.
std::string restoreHandledMails(SettingsFile& settings, const std::string& key,
                                const HandledMails& mails) {
    return settings.writeProfileOrSay(Section, key, handledMailsText(mails));
}

}  // namespace varnel
