#include "imap/imapsession.h"

#include <algorithm>
#include <cctype>

#include "curl/sessiontext.h"
#include "mail/receivedmail.h"
#include "mail/smtpreply.h"

namespace varnel {

namespace {

// A line longer than this is no response this program asks for; libcurl's own buffer for a
// line is set larger.
constexpr std::size_t LineLimit = 1024 * 1024;
// The most UIDs kept of the SEARCH responses of one transfer, and of FETCH responses.
constexpr std::size_t MaxSearchNumbers = 1'000'000;
constexpr std::size_t MaxItems = 10'000;
// How much of a server line stands in a message.
constexpr std::size_t QuoteLimit = 200;
// The most characters kept of a command's words.
constexpr std::size_t VerbLimit = 12;

}  // namespace

ImapSession::ImapSession(const ImapRequest& request, MailProgress& progress, MailStep afterLogin)
    : m_request(request),
      m_progress(progress),
      m_afterLogin(afterLogin),
      m_deadline(Clock::now() + std::chrono::seconds(request.sessionTimeoutSeconds)) {}

void ImapSession::beginTransfer(ImapTransfer transfer, std::string* body) {
    if (m_stop == ImapStop::TooLarge) {
        // One mail too large ends its own transfer, not the session.
        m_stop = ImapStop::None;
    }
    if (m_phase == ImapPhase::Logout) {
        // The connection ended with LOGOUT: libcurl makes a new one, whose greeting comes next.
        m_phase = ImapPhase::Greeting;
        m_greeted = false;
    }
    m_transfer = transfer;
    m_body = body;
    m_transferRefused = false;
    if (transfer == ImapTransfer::Search) {
        m_search.clear();
    } else if (transfer == ImapTransfer::Items) {
        m_items.clear();
        m_unreadItems = 0;
    } else if (transfer == ImapTransfer::Body) {
        m_bodySeen = false;
    }
}

size_t ImapSession::onWrite(char* data, size_t size, size_t count, void* self) {
    const size_t length = size * count;
    auto* session = static_cast<ImapSession*>(self);
    if (session->m_transfer != ImapTransfer::Body || session->m_body == nullptr) {
        // The untagged responses of a command libcurl hands on as its data: read as header
        // lines already.
        return length;
    }
    if (session->m_body->size() + length > MaxMailBytes) {
        session->stopFor(ImapStop::TooLarge);
        return 0;
    }
    session->m_body->append(data, length);
    return length;
}

void ImapSession::takeTraceText(std::string_view text) {
    if (text.rfind("Excessive server response line", 0) == 0) {
        // libcurl keeps the start of a line longer than half its buffer and drops the rest
        // without failing: the numbers of a SEARCH would be lost unseen.
        stopFor(ImapStop::LineTooLong);
    }
}

bool ImapSession::shouldStop() {
    if (m_leaving || m_stop != ImapStop::None) {
        return true;
    }
    const auto now = Clock::now();
    if (m_phase == ImapPhase::Logout &&
        (now - m_logoutSentAt >= LogoutWait || m_progress.cancelled() || now >= m_deadline)) {
        // Whatever the session came to, it has come to it; a server that keeps the reply to
        // LOGOUT, a cancel or the time limit now change nothing.
        stopFor(ImapStop::LogoutUnanswered);
        return true;
    }
    if (m_progress.cancelled()) {
        stopFor(ImapStop::Cancelled);
        return true;
    }
    if (now >= m_deadline) {
        stopFor(ImapStop::TimedOut);
        return true;
    }
    return false;
}

void ImapSession::stopFor(ImapStop why) {
    if (m_stop == ImapStop::None) {
        m_stop = why;
    }
}

bool ImapSession::takeServerBytes(std::string_view bytes) {
    m_anythingReceived = true;
    m_partial.append(bytes);
    std::size_t end;
    while ((end = m_partial.find('\n')) != std::string::npos) {
        const std::string line = m_partial.substr(0, end + 1);
        m_partial.erase(0, end + 1);
        if (!takeLine(withoutLineEnd(line))) {
            return false;
        }
    }
    if (m_partial.size() > LineLimit) {
        stopFor(ImapStop::LineTooLong);
        return false;
    }
    return true;
}

bool ImapSession::takeLine(std::string_view text) {
    const ImapLine line = readImapLine(text);
    if (!m_greeted) {
        m_greeted = true;
        m_greeting = quotableText(text, QuoteLimit);
        if (line.kind != ImapLineKind::Untagged ||
            (line.status != ImapStatus::Ok && line.status != ImapStatus::Preauth &&
             line.status != ImapStatus::Bye)) {
            // Whatever listens there, it is no IMAP server: libcurl would wait for a greeting
            // to the time limit.
            stopFor(ImapStop::NotImap);
            return false;
        }
        if (line.status == ImapStatus::Bye) {
            m_bye = m_greeting;
        }
        m_startTlsOffered = hasCapability(line.code, "STARTTLS");
        return true;
    }
    switch (line.kind) {
        case ImapLineKind::Untagged:
            if (line.status == ImapStatus::Bye) {
                m_bye = quotableText(text, QuoteLimit);
            } else if (line.status != ImapStatus::None) {
                const bool opening =
                    m_phase == ImapPhase::Select ||
                    (m_phase == ImapPhase::Command && m_transfer == ImapTransfer::Examine);
                if (const std::optional<std::uint32_t> validity = uidValidityOf(line.code);
                    validity && opening) {
                    m_uidValidity = *validity;
                }
                if (asciiUpper(line.code).rfind("CAPABILITY ", 0) == 0) {
                    m_startTlsOffered = m_startTlsOffered || hasCapability(line.code, "STARTTLS");
                }
            } else if (asciiUpper(line.keyword) == "EXISTS" && line.number &&
                       (m_phase == ImapPhase::Select ||
                        (m_phase == ImapPhase::Command && m_transfer == ImapTransfer::Examine))) {
                m_exists = *line.number;
            } else if (asciiUpper(line.keyword) == "CAPABILITY") {
                m_startTlsOffered = m_startTlsOffered || hasCapability(line.text, "STARTTLS");
                m_loginDisabled = hasCapability(line.text, "LOGINDISABLED");
            } else if (asciiUpper(line.keyword) == "SEARCH" && m_phase == ImapPhase::Command &&
                       m_transfer == ImapTransfer::Search) {
                const std::vector<std::uint32_t> numbers =
                    searchNumbers(line.text, MaxSearchNumbers - m_search.size());
                m_search.insert(m_search.end(), numbers.begin(), numbers.end());
            } else if (asciiUpper(line.keyword) == "FETCH" && m_phase == ImapPhase::Command) {
                const ImapFetchItems items = readFetchItems(line.text);
                if (m_transfer == ImapTransfer::Items && !items.uid) {
                    ++m_unreadItems;
                } else if (m_transfer == ImapTransfer::Items && m_items.size() < MaxItems) {
                    m_items[*items.uid] = items;
                } else if (m_transfer == ImapTransfer::Body && items.seen) {
                    m_bodySeen = true;
                }
            }
            return true;
        case ImapLineKind::Tagged:
            if (line.status == ImapStatus::No || line.status == ImapStatus::Bad) {
                m_transferRefused = true;
                m_refusal.phase = m_phase;
                m_refusal.transfer = m_transfer;
                m_refusal.status = line.status;
                m_refusal.text = quotableText(text.substr(line.tag.size() + 1), QuoteLimit);
            }
            return true;
        case ImapLineKind::Continuation:
        case ImapLineKind::Other:
            // The rest of a FETCH response after its literal, or what a server adds: passed
            // over, as libcurl passes over it.
            return true;
    }
    return true;
}

void ImapSession::enterPhase(ImapPhase phase) {
    m_phase = phase;
    if ((phase == ImapPhase::Select || phase == ImapPhase::Command) && !m_afterLoginReported) {
        m_afterLoginReported = true;
        m_progress.step(m_afterLogin);
    }
    if (phase == ImapPhase::Logout) {
        m_logoutSentAt = Clock::now();
    }
}

void ImapSession::takeCommandBytes(std::string_view bytes) {
    for (const char c : bytes) {
        if (c == '\n' || c == '\r') {
            if (c == '\n') {
                takeCommand();
                m_atCommandStart = true;
            }
            continue;
        }
        if (m_atCommandStart) {
            m_verb.clear();
            m_word = 0;
            m_atCommandStart = false;
        }
        if (c == ' ') {
            ++m_word;
            continue;
        }
        // Word 0 is the tag (or, in a login's exchange, the credentials) and is never kept,
        // word 1 the command; nothing after it.
        if (m_word == 1 && m_verb.size() < VerbLimit) {
            m_verb += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
}

void ImapSession::takeCommand() {
    if (m_verb.empty()) {
        // A line of a login's exchange: it stays part of the login.
        return;
    }
    if (m_verb == "CAPABILITY") {
        enterPhase(ImapPhase::Capability);
    } else if (m_verb == "STARTTLS") {
        enterPhase(ImapPhase::StartTls);
    } else if (m_verb == "AUTHENTICATE" || m_verb == "LOGIN") {
        enterPhase(ImapPhase::Login);
    } else if (m_verb == "SELECT" || m_verb == "EXAMINE") {
        // An EXAMINE of this program's own is its command; libcurl's SELECT opens the mailbox.
        enterPhase(m_transfer == ImapTransfer::Examine ? ImapPhase::Command : ImapPhase::Select);
    } else if (m_verb == "UID" || m_verb == "NOOP") {
        enterPhase(ImapPhase::Command);
    } else if (m_verb == "LOGOUT") {
        enterPhase(ImapPhase::Logout);
    } else {
        enterPhase(ImapPhase::Other);
    }
    m_verb.clear();
}

}  // namespace varnel
