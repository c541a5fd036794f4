#include "smtp/smtpsession.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "curl/sessiontext.h"
#include "mail/smtpreply.h"

namespace varnel {

namespace {

// A server line longer than this without a line end is no SMTP reply (RFC 5321 allows 512).
constexpr std::size_t LineLimit = 4096;
// How much of a line that is no reply is shown.
constexpr std::size_t GarbageQuoteLimit = 100;
// The lines of one reply that are kept (the extensions of an EHLO reply); a server that sends
// more gets the rest passed over.
constexpr std::size_t KeptReplyLines = 256;

}  // namespace

SmtpSession::SmtpSession(const SmtpRequest& request, MailProgress& progress, bool needsSmtpUtf8)
    : m_request(request),
      m_progress(progress),
      m_needsSmtpUtf8(needsSmtpUtf8),
      m_deadline(Clock::now() + std::chrono::seconds(request.sendTimeoutSeconds)),
      m_tlsUp(request.security == MailSecurity::SslTls) {}

size_t SmtpSession::onRead(char* buffer, size_t size, size_t count, void* self) {
    auto* session = static_cast<SmtpSession*>(self);
    const std::string& message = session->m_request.message;
    const size_t room = size * count;
    const size_t left = message.size() - session->m_readOffset;
    const size_t n = std::min(room, left);
    std::memcpy(buffer, message.data() + session->m_readOffset, n);
    session->m_readOffset += n;
    return n;
}

bool SmtpSession::shouldStop() {
    const auto now = Clock::now();
    if (m_leaving || m_stop != SmtpStop::None) {
        return true;
    }
    if (m_phase == SmtpPhase::Quit && now - m_quitSentAt >= QuitWait) {
        // Whatever the session came to, it has come to it; a server that keeps the reply to
        // QUIT changes nothing.
        stopFor(SmtpStop::QuitUnanswered);
        return true;
    }
    if (accepted()) {
        // The mail is out: a cancel or the time limit now only ends the wait for QUIT.
        return m_progress.cancelled() || now >= m_deadline;
    }
    if (m_progress.cancelled()) {
        stopFor(SmtpStop::Cancelled);
        return true;
    }
    if (now >= m_deadline) {
        stopFor(SmtpStop::TimedOut);
        return true;
    }
    if (m_implicitTls) {
        stopFor(SmtpStop::ImplicitTls);
        return true;
    }
    if (!m_connected && m_easy != nullptr) {
        curl_off_t connectTime = 0;
        if (curl_easy_getinfo(m_easy, CURLINFO_CONNECT_TIME_T, &connectTime) == CURLE_OK &&
            connectTime > 0) {
            m_connected = true;
            m_connectedAt = now;
        }
    }
    return false;
}

bool SmtpSession::wantsTlsProbe() {
    if (m_probeAsked || !m_connected || m_anythingReceived || m_phase != SmtpPhase::Greeting ||
        m_request.security == MailSecurity::SslTls ||
        Clock::now() - m_connectedAt < GreetingPatience) {
        return false;
    }
    m_probeAsked = true;
    return true;
}

bool SmtpSession::allSent() const {
    // libcurl counts what it has written to the connection (the points it doubles included),
    // and writes the end of the data as soon as the whole message is out.
    curl_off_t sent = 0;
    return m_easy != nullptr &&
           curl_easy_getinfo(m_easy, CURLINFO_SIZE_UPLOAD_T, &sent) == CURLE_OK &&
           sent >= static_cast<curl_off_t>(m_request.message.size());
}

bool SmtpSession::accepted() const {
    if (m_body.code != 250 || !allSent()) {
        return false;
    }
    // libcurl keeps the code of the last reply it read (never that of QUIT): the end of the
    // data counts as taken only when libcurl read the same 250.
    long code = 0;
    return curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK && code == 250;
}

bool SmtpSession::awaitingEndOfDataReply() const {
    // libcurl sends QUIT after it has given up waiting, so the phase no longer tells.
    return m_data.code == 354 && m_body.code == 0 && allSent();
}

void SmtpSession::stopFor(SmtpStop why) {
    if (m_stop == SmtpStop::None) {
        m_stop = why;
    }
}

bool SmtpSession::takeServerBytes(std::string_view bytes) {
    m_anythingReceived = true;
    m_partial.append(bytes);
    std::size_t end;
    while ((end = m_partial.find('\n')) != std::string::npos) {
        const std::string line = m_partial.substr(0, end + 1);
        m_partial.erase(0, end + 1);
        if (!takeLine(line)) {
            return false;
        }
    }
    if (m_partial.size() > LineLimit) {
        m_garbage = SmtpReply{0, quotableText(m_partial, GarbageQuoteLimit), m_partial};
        stopFor(SmtpStop::Garbage);
        return false;
    }
    return true;
}

bool SmtpSession::takeLine(std::string_view line) {
    const ReplyLine read = readReplyLine(line);
    const std::string_view text = withoutLineEnd(line);
    switch (read.kind) {
        case ReplyLineKind::Garbage:
            m_garbage = SmtpReply{0, quotableText(text, GarbageQuoteLimit), std::string(text)};
            stopFor(SmtpStop::Garbage);
            return false;
        case ReplyLineKind::Malformed:
            // libcurl passes over such a line as well; the reply that follows still counts.
            return true;
        case ReplyLineKind::Continued:
            if (m_lines.size() < KeptReplyLines) {
                m_lines.emplace_back(text.size() > 4 ? text.substr(4) : std::string_view());
            }
            return true;
        case ReplyLineKind::Last:
            break;
    }
    SmtpReply reply;
    reply.code = read.code;
    reply.text = quotableText(text);
    reply.rest = text.size() > 4 ? std::string(text.substr(4)) : std::string();
    m_lines.push_back(reply.rest);
    const bool goOn = takeReply(reply);
    m_lines.clear();
    return goOn;
}

bool SmtpSession::takeReply(const SmtpReply& reply) {
    m_last = reply;
    switch (m_phase) {
        case SmtpPhase::Greeting:
            m_greeting = reply;
            return true;
        case SmtpPhase::Ehlo:
            m_ehlo = reply;
            return reply.code == 250 ? takeEhloReply(reply) : true;
        case SmtpPhase::Helo:
            m_helo = reply;
            // A server that answers only HELO offers no extensions at all.
            return reply.code / 100 == 2 ? decideOnCapabilities() : true;
        case SmtpPhase::StartTls:
            m_starttls = reply;
            m_tlsUp = m_tlsUp || reply.code == 220;
            return true;
        case SmtpPhase::Auth:
            if (reply.code != 334) {
                m_auth = reply;
            }
            return true;
        case SmtpPhase::Mail:
            m_mail = reply;
            return true;
        case SmtpPhase::Rcpt:
            m_rcpt = reply;
            return true;
        case SmtpPhase::Data:
            m_data = reply;
            if (reply.code == 354) {
                m_phase = SmtpPhase::Body;
            }
            return true;
        case SmtpPhase::Body:
            m_body = reply;
            return true;
        case SmtpPhase::Quit:
        case SmtpPhase::Other:
            return true;
    }
    return true;
}

bool SmtpSession::takeEhloReply(const SmtpReply&) {
    // The first line names the server; each further line starts with an extension keyword.
    m_authOffered = false;
    m_smtpUtf8Offered = false;
    for (std::size_t i = 1; i < m_lines.size(); ++i) {
        const std::string keyword =
            asciiUpper(std::string_view(m_lines[i])
                           .substr(0, std::min(m_lines[i].find(' '), m_lines[i].size())));
        m_starttlsOffered = m_starttlsOffered || keyword == "STARTTLS";
        m_authOffered = m_authOffered || keyword == "AUTH" || keyword.rfind("AUTH=", 0) == 0;
        m_smtpUtf8Offered = m_smtpUtf8Offered || keyword == "SMTPUTF8";
    }
    if (m_request.security == MailSecurity::StartTls && !m_tlsUp) {
        // libcurl starts encryption next, or refuses to go on when STARTTLS is missing.
        return true;
    }
    return decideOnCapabilities();
}

// This is the reply libcurl decides the rest of the session on: without AUTH it would send the
// mail without the login the user asked for, and without SMTPUTF8 an address the server cannot
// take.
bool SmtpSession::decideOnCapabilities() {
    if (!m_request.login.empty() && !m_authOffered) {
        stopFor(SmtpStop::NoAuth);
        return false;
    }
    if (m_needsSmtpUtf8 && !m_smtpUtf8Offered) {
        stopFor(SmtpStop::NoSmtpUtf8);
        return false;
    }
    return true;
}

void SmtpSession::takeCommandBytes(std::string_view bytes) {
    for (const char c : bytes) {
        if (c == '\n') {
            takeCommand();
            m_atCommandStart = true;
            continue;
        }
        if (m_atCommandStart) {
            m_verbLength = 0;
            m_atCommandStart = false;
        }
        if (m_verbLength < sizeof m_verb) {
            m_verb[m_verbLength++] = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
}

void SmtpSession::takeCommand() {
    const std::string_view verb(m_verb, m_verbLength);
    // A line sent while the server waits for the next step of a login is part of the login.
    const bool loginLine = m_phase == SmtpPhase::Auth && m_last.code == 334;
    if (!loginLine) {
        if (verb == "EHLO") {
            m_phase = SmtpPhase::Ehlo;
        } else if (verb == "HELO") {
            m_phase = SmtpPhase::Helo;
        } else if (verb == "STAR") {
            m_phase = SmtpPhase::StartTls;
        } else if (verb == "AUTH") {
            m_phase = SmtpPhase::Auth;
        } else if (verb == "MAIL") {
            m_phase = SmtpPhase::Mail;
            if (!m_sendingReported) {
                m_sendingReported = true;
                m_progress.step(MailStep::Sending);
            }
        } else if (verb == "RCPT") {
            m_phase = SmtpPhase::Rcpt;
        } else if (verb == "DATA") {
            m_phase = SmtpPhase::Data;
        } else if (verb == "QUIT") {
            m_phase = SmtpPhase::Quit;
            m_quitSentAt = Clock::now();
        } else {
            m_phase = SmtpPhase::Other;
        }
    }
    std::fill(std::begin(m_verb), std::end(m_verb), '\0');
    m_verbLength = 0;
}

}  // namespace varnel
