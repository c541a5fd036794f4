#include "imap/curlimap.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "core/errorlog.h"
#include "curl/curlsecurity.h"
#include "curl/curlsession.h"
#include "imap/imapoutcome.h"
#include "imap/imapsession.h"
#include "mail/hostlookup.h"
#include "mail/mailerrors.h"
#include "mail/receivedmail.h"

namespace varnel {

namespace {

constexpr int HostNotFound = 1001;

// How long the session waits for the network before it looks at the Cancel request again.
constexpr int PollMilliseconds = 100;
// libcurl's buffer for the server's lines: it keeps a line whole up to half of it (a longer one
// it cuts, which the session notices), room for a SEARCH answer of a part of the inbox.
constexpr long LineBufferBytes = 256 * 1024;
// The mails whose sizes and flags one FETCH asks for.
constexpr std::size_t ItemsAtOnce = 25;
// The most mails one search of a part of the inbox covers: its answer stays far below the
// 300 KB libcurl takes of a command's answer lines, even with UIDs of ten digits.
constexpr std::uint32_t SearchPart = 5000;
// A subject's ASCII part shorter than this narrows the search too little to be worth sending.
constexpr std::size_t ShortestSubjectPart = 3;

bool printableAscii(char c) {
    return c >= 0x20 && c < 0x7F;
}

// An IMAP quoted string of printable ASCII.
std::string quotedString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

// The longest run of printable ASCII in `text`, without blanks at its ends: the part of a subject
// a server can search for without a charset.
std::string_view longestAsciiPart(std::string_view text) {
    std::string_view best;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || !printableAscii(text[i])) {
            std::string_view run = text.substr(start, i - start);
            while (!run.empty() && run.front() == ' ') {
                run.remove_prefix(1);
            }
            while (!run.empty() && run.back() == ' ') {
                run.remove_suffix(1);
            }
            if (run.size() > best.size()) {
                best = run;
            }
            start = i + 1;
        }
    }
    return best;
}

// libcurl decodes percent signs in a custom request; everything else of it goes to the server
// as it is.
std::string forCustomRequest(const std::string& command) {
    std::string out;
    for (const char c : command) {
        out += c == '%' ? std::string("%25") : std::string(1, c);
    }
    return out;
}

// A range of UIDs, or of message numbers, from `first` to `last`; last 0 stands for "*".
struct NumberRange {
    std::uint32_t first = 1;
    std::uint32_t last = 0;
};

std::string rangeText(const NumberRange& range) {
    return std::to_string(range.first) + ":" +
           (range.last == 0 ? std::string("*") : std::to_string(range.last));
}

// The search among the UIDs of `uids`, and when `numbers` is set among those message numbers
// alone.
std::string searchCommand(const ImapSearch& search, const NumberRange& uids,
                          const std::optional<NumberRange>& numbers = std::nullopt) {
    std::string command = "UID SEARCH ";
    if (numbers) {
        command += rangeText(*numbers) + " ";
    }
    command += "UID " + rangeText(uids) + " UNDELETED";
    if (!search.from.empty() &&
        std::all_of(search.from.begin(), search.from.end(), printableAscii)) {
        command += " FROM " + quotedString(search.from);
    }
    if (const std::string_view part = longestAsciiPart(search.subject);
        part.size() >= ShortestSubjectPart) {
        command += " SUBJECT " + quotedString(part);
    }
    return command;
}

std::string uidSet(const std::vector<std::uint32_t>& uids) {
    std::string set;
    for (const std::uint32_t uid : uids) {
        set += (set.empty() ? "" : ",") + std::to_string(uid);
    }
    return set;
}

bool contains(const std::vector<std::uint32_t>& list, std::uint32_t uid) {
    return std::find(list.begin(), list.end(), uid) != list.end();
}

// One connection to the server, kept over the transfers of a session: libcurl logs in once and
// opens INBOX once. Every transfer goes to the address already found, never through a proxy.
class ImapConnection {
  public:
    ImapConnection(const ImapRequest& request, ImapSession& session)
        : m_request(request),
          m_session(session),
          m_hostPort(request.server + ":" + std::to_string(request.port)),
          m_base((request.security == MailSecurity::SslTls ? "imaps://" : "imap://") + m_hostPort),
          m_pin(curl_slist_append(nullptr, (m_hostPort + ":" + request.address).c_str())),
          m_multi(curl_multi_init()),
          m_easy(curl_easy_init()) {
        if (!ready()) {
            return;
        }
        CURL* h = m_easy.get();
        session.attach(h);
        pinConnection(h, "imap,imaps", m_pin.get());
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, m_errorBuffer);
        // The trace goes to the session, which reads the command words from it and passes over
        // the rest.
        followSession(h, session);
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, request.connectTimeoutSeconds);
        curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, request.sessionTimeoutSeconds);
        curl_easy_setopt(h, CURLOPT_BUFFERSIZE, LineBufferBytes);
        secureMailSession(h, request.security, request.caFile, request.login, request.password);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &ImapSession::onWrite);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &session);
    }

    ImapConnection(const ImapConnection&) = delete;
    ImapConnection& operator=(const ImapConnection&) = delete;

    ~ImapConnection() {
        // Any later wait of libcurl while the handles go (a reply to LOGOUT) ends at once.
        m_session.leave();
    }

    bool ready() const { return m_easy && m_multi && m_pin; }

    // Runs one transfer to its end. `path` follows the server in the URL; `command` is sent
    // after libcurl has opened the URL's mailbox (empty: the URL's own FETCH). The last
    // transfer of a session closes the connection at its end, so that LOGOUT runs under the
    // session's watch.
    ImapEnd run(ImapTransfer transfer, const std::string& path, const std::string& command,
                bool last, std::string* body = nullptr) {
        ImapEnd end;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            m_deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            m_session.shouldStop();
            return end;
        }
        CURL* h = m_easy.get();
        m_errorBuffer[0] = '\0';
        const std::string url = m_base + path;
        const std::string custom = forCustomRequest(command);
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, command.empty() ? nullptr : custom.c_str());
        curl_easy_setopt(h, CURLOPT_FORBID_REUSE, last ? 1L : 0L);
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
        m_session.beginTransfer(transfer, body);
        if (curl_multi_add_handle(m_multi.get(), h) != CURLM_OK) {
            return end;
        }
        // The multi interface lets the session be left at any point, even while the server
        // keeps silent, as soon as the user asks.
        while (!end.finished) {
            int running = 0;
            if (curl_multi_perform(m_multi.get(), &running) != CURLM_OK) {
                break;
            }
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(m_multi.get(), &queued)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == h) {
                    end.code = message->data.result;
                    end.finished = true;
                }
            }
            if (end.finished || m_session.shouldStop()) {
                break;
            }
            curl_multi_poll(m_multi.get(), nullptr, 0, PollMilliseconds, nullptr);
        }
        end.errorText = m_errorBuffer;
        curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &end.osErrno);
        curl_multi_remove_handle(m_multi.get(), h);
        return end;
    }

  private:
    const ImapRequest& m_request;
    ImapSession& m_session;
    const std::string m_hostPort;
    const std::string m_base;
    const std::chrono::steady_clock::time_point m_deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(m_request.sessionTimeoutSeconds);
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
    // The handles go before the list they use, the multi handle (which keeps the connection)
    // after the easy one has left it.
    CurlList m_pin;
    CurlMulti m_multi;
    CurlEasy m_easy;
};

bool succeeded(const ImapEnd& end, const ImapSession& session) {
    // A LOGOUT left unanswered at the end of the last transfer undoes nothing of it.
    return end.finished && end.code == CURLE_OK &&
           (session.stop() == ImapStop::None || session.stop() == ImapStop::LogoutUnanswered);
}

std::optional<MailResult> requestProblem(const ImapRequest& request) {
    if (!plausibleHostName(request.server)) {
        return MailResult{HostNotFound, mailErrorMessage(HostNotFound), false};
    }
    if (request.port < 1 || request.port > 65535) {
        return MailResult{-1,
                          "The inbox could not be read: the port " + std::to_string(request.port) +
                              " is not a number from 1 to 65535.",
                          false};
    }
    return std::nullopt;
}

MailResult noLibrary() {
    return MailResult{-1, "The inbox could not be read: the IMAP library could not start.", false};
}

// Reading the inbox, transfer by transfer, on one connection. `inParts`: the search goes a
// part of the inbox at a time, since its whole answer was longer than libcurl takes; `tooLong`
// is set when that happened to this reading's own search.
InboxReading readInboxOn(ImapConnection& connection, ImapSession& session,
                         const ImapRequest& request, const ImapSearch& search,
                         MailProgress& progress, bool inParts, bool& tooLong) {
    InboxReading reading;
    const auto fail = [&](const ImapEnd& end) {
        reading.result = imapFailure(request, session, end, ImapPurpose::ReadInbox);
        reading.found.clear();
        reading.mails.clear();
        return reading;
    };
    // A failure of this program's own after a transfer that went well: the connection is
    // still open and is ended with LOGOUT.
    const auto refuse = [&](const char* text) {
        connection.run(ImapTransfer::Close, "/", "NOOP", true);
        reading.result = MailResult{-1, text, false};
        reading.found.clear();
        reading.mails.clear();
        return reading;
    };

    // The UIDs found so far that were not handled, newest first; `more` once a match is left
    // over, or a range is left unsearched, below the oldest of them.
    bool sameMailbox = search.uidValidity != 0;
    std::uint32_t below = search.below;
    const auto take = [&](std::vector<std::uint32_t> uids) {
        std::sort(uids.begin(), uids.end(), std::greater<>());
        uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
        for (const std::uint32_t uid : uids) {
            if (sameMailbox && ((below != 0 && uid >= below) || contains(search.handled, uid))) {
                continue;
            }
            if (reading.found.size() >= search.maxMails) {
                reading.more = true;
                return true;
            }
            reading.found.push_back(uid);
        }
        return reading.found.size() >= search.maxMails;
    };
    // After the first answer: the UIDVALIDITY it told, and whether the UIDs handled and the
    // bound below still name the same mails.
    const auto opened = [&]() -> bool {
        reading.uidValidity = session.uidValidity();
        if (reading.uidValidity == 0) {
            return false;
        }
        sameMailbox = search.uidValidity == reading.uidValidity;
        if (!sameMailbox) {
            below = 0;
        }
        return true;
    };
    const char* const NoUidValidity =
        "The inbox could not be read: the server did not name the UIDVALIDITY of INBOX, without "
        "which its mails cannot be told apart from one session to the next.";
    const auto searchFailed = [&](const ImapEnd& failed) {
        if (!inParts && (answerTooLongForCurl(failed) || session.stop() == ImapStop::LineTooLong)) {
            tooLong = true;
        }
        return fail(failed);
    };

    ImapEnd end;
    if (!inParts) {
        // The mails after the highest UID handled first: a reply stands there, and the answer
        // is short however full the inbox; then the older ones, when more are wanted.
        std::uint32_t floor = 1;
        for (const std::uint32_t uid : search.handled) {
            if (uid < std::numeric_limits<std::uint32_t>::max()) {
                floor = std::max(floor, uid + 1);
            }
        }
        const auto rangesFor = [&]() {
            std::vector<NumberRange> ranges;
            const std::uint32_t top = (sameMailbox && below != 0) ? below - 1 : 0;
            const std::uint32_t low = sameMailbox ? floor : 1;
            if (top == 0 || low <= top) {
                ranges.push_back({low, top});
            }
            if (low > 1) {
                ranges.push_back({1, top == 0 ? low - 1 : std::min(low - 1, top)});
            }
            return ranges;
        };
        std::vector<NumberRange> ranges = rangesFor();
        if (ranges.empty()) {
            ranges.push_back({1, 0});
        }
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            end = connection.run(ImapTransfer::Search, "/INBOX", searchCommand(search, ranges[i]),
                                 false);
            if (!succeeded(end, session)) {
                return searchFailed(end);
            }
            if (i == 0) {
                const bool wasSame = sameMailbox;
                if (!opened()) {
                    return refuse(NoUidValidity);
                }
                if (wasSame && !sameMailbox) {
                    // Renumbered: what was handled names nothing here; all is searched anew.
                    ranges = {NumberRange{1, 0}};
                    --i;
                    continue;
                }
            }
            if (take(session.searchResult())) {
                reading.more = reading.more || i + 1 < ranges.size();
                break;
            }
        }
    } else {
        // A part at a time, by message number from the newest: each answer at most a part's
        // UIDs, whatever the inbox holds.
        end = connection.run(ImapTransfer::Search, "/INBOX", "NOOP", false);
        if (!succeeded(end, session)) {
            return fail(end);
        }
        if (!opened()) {
            return refuse(NoUidValidity);
        }
        const NumberRange uids{1, (sameMailbox && below != 0) ? below - 1 : 0};
        for (std::uint32_t last = session.exists(); last >= 1;) {
            const std::uint32_t first = last > SearchPart ? last - SearchPart + 1 : 1;
            end = connection.run(ImapTransfer::Search, "/INBOX",
                                 searchCommand(search, uids, NumberRange{first, last}), false);
            if (!succeeded(end, session)) {
                return fail(end);
            }
            if (take(session.searchResult())) {
                reading.more = reading.more || first > 1;
                break;
            }
            last = first - 1;
        }
    }
    std::vector<std::uint32_t> wanted;
    for (const std::uint32_t uid : reading.found) {
        if (!(sameMailbox && contains(search.known, uid))) {
            wanted.push_back(uid);
        }
    }
    if (wanted.empty()) {
        connection.run(ImapTransfer::Close, "/", "NOOP", true);
        return reading;
    }

    // Read only from here on, so that fetching a mail leaves its flags as they are.
    end = connection.run(ImapTransfer::Examine, "/", "EXAMINE INBOX", false);
    if (!succeeded(end, session)) {
        return fail(end);
    }
    if (session.uidValidity() != reading.uidValidity) {
        return refuse(
            "The inbox could not be read: it was renumbered while it was read (its UIDVALIDITY "
            "changed). Try again.");
    }
    // A few mails at a time: libcurl counts an answer of many lines against its 300 KB many
    // times over, so that a FETCH of a few hundred mails' sizes would pass it.
    std::map<std::uint32_t, ImapFetchItems> items;
    for (std::size_t first = 0; first < wanted.size(); first += ItemsAtOnce) {
        const std::vector<std::uint32_t> some(
            wanted.begin() + static_cast<std::ptrdiff_t>(first),
            wanted.begin() +
                static_cast<std::ptrdiff_t>(std::min(first + ItemsAtOnce, wanted.size())));
        end = connection.run(ImapTransfer::Items, "/INBOX",
                             "UID FETCH " + uidSet(some) + " (UID FLAGS RFC822.SIZE)", false);
        if (!succeeded(end, session)) {
            return fail(end);
        }
        if (session.unreadItems() > 0) {
            // A mail whose size and flags cannot be read is not left out as if it were gone.
            return refuse(
                "The inbox could not be read: the server's answer about the mails' sizes and "
                "flags could not be read (a FETCH response without the mail's UID).");
        }
        items.insert(session.items().begin(), session.items().end());
    }

    std::vector<std::uint32_t> flaggedByUs;
    bool fetching = false;
    const std::string mailPath =
        "/INBOX;UIDVALIDITY=" + std::to_string(reading.uidValidity) + "/;UID=";
    for (const std::uint32_t uid : wanted) {
        const auto it = items.find(uid);
        if (it == items.end() || it->second.deleted) {
            // Gone, or deleted meanwhile.
            continue;
        }
        if (it->second.size && *it->second.size > MaxMailBytes) {
            ++reading.tooLarge;
            continue;
        }
        if (!fetching) {
            fetching = true;
            progress.step(MailStep::Fetching);
        }
        InboxMail mail;
        mail.uid = uid;
        end = connection.run(ImapTransfer::Body, mailPath + std::to_string(uid), std::string(),
                             false, &mail.bytes);
        if (session.stop() == ImapStop::TooLarge) {
            // Larger than its size said: one mail this program does not read.
            ++reading.tooLarge;
            continue;
        }
        if (end.finished && end.code == CURLE_REMOTE_FILE_NOT_FOUND && !session.transferRefused()) {
            // Gone meanwhile: the server had nothing to give. A refusal is told instead, so
            // that a reply is never taken for missing while the server fails.
            continue;
        }
        if (!succeeded(end, session)) {
            return fail(end);
        }
        if (session.bodyFlaggedSeen() && it->second.flagsGiven && !it->second.seen) {
            flaggedByUs.push_back(uid);
        }
        reading.mails.push_back(std::move(mail));
    }
    if (!flaggedByUs.empty()) {
        // The server opened the inbox for writing after all and flagged the mails it gave: the
        // flags go back to what they were. A refusal changes nothing of what was read.
        connection.run(ImapTransfer::Store, "/INBOX",
                       "UID STORE " + uidSet(flaggedByUs) + " -FLAGS.SILENT (\\Seen)", true);
    } else {
        connection.run(ImapTransfer::Close, "/", "NOOP", true);
    }
    return reading;
}

}  // namespace

InboxReading readInboxWithCurl(const ImapRequest& request, const ImapSearch& search,
                               MailProgress& progress) {
    InboxReading reading;
    if (std::optional<MailResult> problem = requestProblem(request)) {
        reading.result = *problem;
        return reading;
    }
    try {
        progress.step(MailStep::Connecting);
        initialiseCurl();
        // Declared before the connection: libcurl may still call back into the session while
        // the handles are cleaned up.
        bool tooLong = false;
        {
            ImapSession session(request, progress, MailStep::Checking);
            ImapConnection connection(request, session);
            if (!connection.ready()) {
                reading.result = noLibrary();
                return reading;
            }
            reading = readInboxOn(connection, session, request, search, progress, false, tooLong);
        }
        if (!tooLong) {
            return reading;
        }
        // libcurl has given the connection up: a new one searches the inbox in parts.
        ImapSession session(request, progress, MailStep::Checking);
        ImapConnection connection(request, session);
        if (!connection.ready()) {
            reading.result = noLibrary();
            return reading;
        }
        return readInboxOn(connection, session, request, search, progress, true, tooLong);
    } catch (...) {
        reading = InboxReading();
        reading.result = MailResult{
            -1, "The inbox could not be read: " + describe(std::current_exception()) + ".", false};
        return reading;
    }
}

MailResult markMailSeenWithCurl(const ImapRequest& request, std::uint32_t uidValidity,
                                std::uint32_t uid, MailProgress& progress) {
    if (std::optional<MailResult> problem = requestProblem(request)) {
        return *problem;
    }
    try {
        progress.step(MailStep::Connecting);
        initialiseCurl();
        ImapSession session(request, progress, MailStep::Marking);
        ImapConnection connection(request, session);
        if (!connection.ready()) {
            return noLibrary();
        }
        // The URL's UIDVALIDITY makes libcurl refuse an inbox renumbered since.
        const ImapEnd end =
            connection.run(ImapTransfer::Store, "/INBOX;UIDVALIDITY=" + std::to_string(uidValidity),
                           "UID STORE " + std::to_string(uid) + " +FLAGS.SILENT (\\Seen)", true);
        if (!succeeded(end, session) && session.stop() != ImapStop::LogoutUnanswered) {
            return imapFailure(request, session, end, ImapPurpose::MarkSeen);
        }
        return MailResult{0, std::string(), false};
    } catch (...) {
        return MailResult{
            -1, "The mail could not be marked as read: " + describe(std::current_exception()) + ".",
            false};
    }
}

}  // namespace varnel
