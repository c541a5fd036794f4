#include "smtp/curlsmtp.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "mail/hostlookup.h"
#include "mail/mailerrors.h"

namespace varnel {

namespace {

constexpr int TimedOut = 60;
constexpr int Refused = 61;
constexpr int NetworkUnreachable = 51;
constexpr int ConnectionReset = 54;
constexpr int HostUnreachable = 65;
constexpr int ConnectionShutdown = 58;
constexpr int HostNotFound = 1001;
constexpr int CannotConnect = 1013;
constexpr int SenderRefused = 211;
constexpr int RecipientRefused = 212;
constexpr int DomainRefused = 213;
constexpr int DataRefused = 214;

// How long the session waits for the network before it looks at the Cancel request again.
constexpr int PollMilliseconds = 100;
// A server reply quoted in a message is cut at this length.
constexpr std::size_t ReplyQuoteLimit = 300;

void initialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Where the session stands, told from the server's replies alone: the client's commands are
// never looked at, since the protocol trace holds the encoded credentials.
enum class Phase { Greeting, Ehlo, StartTls, Auth, Mail, Rcpt, Data, Body, Done };

struct Reply {
    int code = 0;
    std::string text;  // the last line, without its line end
};

class Session {
  public:
    Session(const SmtpRequest& request, SmtpProgress& progress)
        : m_request(request),
          m_progress(progress),
          m_deadline(std::chrono::steady_clock::now() +
                     std::chrono::seconds(request.sendTimeoutSeconds)) {
        m_tlsUp = request.security == MailSecurity::SslTls;
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* self) {
        const size_t length = size * count;
        return static_cast<Session*>(self)->takeReplyBytes(std::string_view(data, length)) ? length
                                                                                           : 0;
    }

    static size_t onRead(char* buffer, size_t size, size_t count, void* self) {
        auto* session = static_cast<Session*>(self);
        const std::string& message = session->m_request.message;
        const size_t room = size * count;
        const size_t left = message.size() - session->m_readOffset;
        const size_t n = std::min(room, left);
        std::memcpy(buffer, message.data() + session->m_readOffset, n);
        session->m_readOffset += n;
        return n;
    }

    // Called by libcurl about once a second, also while it waits for a reply inside one of its
    // blocking steps (the reply to the end of the data, the reply to QUIT), and by the loop that
    // drives it: true makes it stop.
    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<Session*>(self)->shouldStop() ? 1 : 0;
    }

    bool shouldStop() {
        const bool late = std::chrono::steady_clock::now() >= m_deadline;
        if (accepted()) {
            // The mail is out: only a server that will not let go can still hold the session.
            return late;
        }
        if (m_cancelled || m_progress.cancelled()) {
            m_cancelled = true;
            return true;
        }
        if (late) {
            m_timedOut = true;
        }
        return late;
    }

    bool cancelled() const { return m_cancelled; }
    bool timedOut() const { return m_timedOut; }
    bool accepted() const { return m_body.code == 250; }
    bool leftForWantOfAuth() const { return m_noAuth; }
    bool starttlsOffered() const { return m_starttlsOffered; }
    Phase phase() const { return m_phase; }
    const Reply& lastReply() const { return m_last; }
    const Reply& greeting() const { return m_greeting; }
    const Reply& authReply() const { return m_auth; }
    const Reply& mailReply() const { return m_mail; }
    const Reply& rcptReply() const { return m_rcpt; }
    const Reply& dataReply() const { return m_data; }
    const Reply& bodyReply() const { return m_body; }

  private:
    // Returns false to make libcurl stop at once.
    bool takeReplyBytes(std::string_view bytes) {
        m_partial.append(bytes);
        std::size_t end;
        while ((end = m_partial.find('\n')) != std::string::npos) {
            std::string line = m_partial.substr(0, end);
            m_partial.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            if (!takeLine(line)) {
                return false;
            }
        }
        return true;
    }

    bool takeLine(const std::string& line) {
        int code = 0;
        if (line.size() < 3 ||
            std::from_chars(line.data(), line.data() + 3, code).ptr != line.data() + 3) {
            return true;  // not a reply line; libcurl judges the reply itself
        }
        const bool last = line.size() == 3 || line[3] != '-';
        m_lines.push_back(line.size() > 4 ? line.substr(4) : std::string());
        if (!last) {
            return true;
        }
        Reply reply{code, quotable(line)};
        std::vector<std::string> lines;
        lines.swap(m_lines);
        m_last = reply;
        return takeReply(reply, lines);
    }

    bool takeReply(const Reply& reply, const std::vector<std::string>& lines) {
        switch (m_phase) {
            case Phase::Greeting:
                m_greeting = reply;
                m_phase = Phase::Ehlo;
                return true;
            case Phase::Ehlo:
                return takeEhloReply(reply, lines);
            case Phase::StartTls:
                if (reply.code == 220) {
                    m_tlsUp = true;
                    m_phase = Phase::Ehlo;
                }
                return true;
            case Phase::Auth:
                if (reply.code == 235) {
                    startEnvelope();
                } else if (reply.code != 334) {
                    m_auth = reply;
                }
                return true;
            case Phase::Mail:
                m_mail = reply;
                m_phase = Phase::Rcpt;
                return true;
            case Phase::Rcpt:
                m_rcpt = reply;
                m_phase = Phase::Data;
                return true;
            case Phase::Data:
                m_data = reply;
                m_phase = Phase::Body;
                return true;
            case Phase::Body:
                m_body = reply;
                m_phase = Phase::Done;
                return true;
            case Phase::Done:
                return true;
        }
        return true;
    }

    bool takeEhloReply(const Reply& reply, const std::vector<std::string>& lines) {
        if (reply.code != 250) {
            return true;  // libcurl may try HELO next, whose reply comes here as well
        }
        // The first line names the server; each further line starts with an extension keyword.
        bool starttls = false;
        bool auth = false;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            std::string keyword = lines[i].substr(0, lines[i].find(' '));
            std::transform(keyword.begin(), keyword.end(), keyword.begin(), [](char c) {
                return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            });
            starttls = starttls || keyword == "STARTTLS";
            auth = auth || keyword == "AUTH" || keyword.rfind("AUTH=", 0) == 0;
        }
        if (m_request.security == MailSecurity::StartTls && !m_tlsUp) {
            // libcurl itself refuses to go on when STARTTLS is missing.
            m_starttlsOffered = starttls;
            m_phase = Phase::StartTls;
            return true;
        }
        // This is the reply libcurl decides the login on: without AUTH it would go on to send
        // the mail without the login the user asked for.
        if (!m_request.login.empty()) {
            if (!auth) {
                m_noAuth = true;
                return false;
            }
            m_phase = Phase::Auth;
            return true;
        }
        startEnvelope();
        return true;
    }

    void startEnvelope() {
        m_phase = Phase::Mail;
        m_progress.step(SmtpStep::Sending);
    }

    // The reply as it can stand in a message: printable characters only, not too long.
    static std::string quotable(const std::string& line) {
        std::string out;
        for (const char c : line) {
            const auto u = static_cast<unsigned char>(c);
            out += (u < 32 || u == 127) ? ' ' : c;
            if (out.size() >= ReplyQuoteLimit) {
                out += "...";
                break;
            }
        }
        return out;
    }

    const SmtpRequest& m_request;
    SmtpProgress& m_progress;
    std::string m_partial;
    std::vector<std::string> m_lines;
    std::chrono::steady_clock::time_point m_deadline;
    std::size_t m_readOffset = 0;
    bool m_cancelled = false;
    bool m_timedOut = false;
    Phase m_phase = Phase::Greeting;
    bool m_tlsUp = false;
    bool m_starttlsOffered = false;
    bool m_noAuth = false;
    Reply m_last, m_greeting, m_auth, m_mail, m_rcpt, m_data, m_body;
};

bool isControl(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 32 || u == 127;
}

// An address libcurl can put between angle brackets without changing the command.
bool usableAddress(const std::string& address) {
    if (address.empty() || address.size() > 254) {
        return false;
    }
    return std::none_of(address.begin(), address.end(),
                        [](char c) { return isControl(c) || c == ' ' || c == '<' || c == '>'; });
}

bool usableDomain(const std::string& domain) {
    if (domain.size() > 255) {
        return false;
    }
    return std::all_of(domain.begin(), domain.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > 32 && u < 127;
    });
}

// libcurl takes the EHLO name from the URL's path and decodes it there.
std::string percentEncoded(const std::string& text) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += Hex[u >> 4];
            out += Hex[u & 15];
        }
    }
    return out;
}

SmtpResult tableError(int number) {
    return SmtpResult{number, mailErrorMessage(number), false};
}

SmtpResult ownError(std::string text, const Reply& reply) {
    if (!reply.text.empty()) {
        text += " The server's reply: " + reply.text;
    }
    return SmtpResult{-1, std::move(text), false};
}

std::string detail(const char* errorBuffer, CURLcode code) {
    std::string text = errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(code);
    while (!text.empty() && (text.back() == '\n' || text.back() == '.')) {
        text.pop_back();
    }
    return text;
}

SmtpResult failure(const SmtpRequest& request, const Session& session, CURLcode code, long osErrno,
                   const char* errorBuffer) {
    if (session.leftForWantOfAuth()) {
        return ownError(
            "The mail was not sent: the server offers no login (AUTH), so the login \"" +
                request.login + "\" could not be used.",
            session.lastReply());
    }
    // A refusal of the envelope or the data is known from the reply that came in its place.
    // A server that wants a login or encryption first refuses MAIL or RCPT for that reason,
    // not for the address.
    for (const Reply* reply : {&session.mailReply(), &session.rcptReply()}) {
        if (reply->code == 530 || reply->code == 534 || reply->code == 538) {
            return ownError(
                "The mail was not sent: the server asks for a login or for "
                "encryption first, which the mail setup does not give.",
                *reply);
        }
    }
    if (session.mailReply().code != 0 && session.mailReply().code / 100 != 2) {
        return tableError(SenderRefused);
    }
    if (session.rcptReply().code != 0 && session.rcptReply().code / 100 != 2) {
        return tableError(RecipientRefused);
    }
    if ((session.dataReply().code != 0 && session.dataReply().code != 354) ||
        (session.bodyReply().code != 0 && session.bodyReply().code != 250)) {
        return tableError(DataRefused);
    }
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return tableError(TimedOut);
        case CURLE_COULDNT_CONNECT:
            switch (osErrno) {
                case ECONNREFUSED:
                    return tableError(Refused);
                case ETIMEDOUT:
                    return tableError(TimedOut);
                case ENETUNREACH:
                    return tableError(NetworkUnreachable);
                case EHOSTUNREACH:
                    return tableError(HostUnreachable);
                default:
                    return tableError(CannotConnect);
            }
        case CURLE_COULDNT_RESOLVE_HOST:
            return tableError(HostNotFound);
        case CURLE_USE_SSL_FAILED:
            return ownError(
                "The mail was not sent: the server does not offer encryption (STARTTLS), and "
                "the mail setup asks for it.",
                session.lastReply());
        case CURLE_PEER_FAILED_VERIFICATION:
            return ownError(
                "The mail was not sent: the server's certificate could not be "
                "verified (" +
                    detail(errorBuffer, code) + ").",
                Reply{});
        case CURLE_SSL_CACERT_BADFILE:
            return ownError("The mail was not sent: the file of trusted certificates \"" +
                                request.caFile + "\" could not be read.",
                            Reply{});
        case CURLE_SSL_CONNECT_ERROR:
            return ownError(
                "The mail was not sent: no encrypted connection could be set up "
                "with the server (" +
                    detail(errorBuffer, code) + ").",
                Reply{});
        case CURLE_LOGIN_DENIED:
            if (session.authReply().code != 0) {
                return ownError("The mail was not sent: the server refused the login \"" +
                                    request.login + "\".",
                                session.authReply());
            }
            return ownError(
                "The mail was not sent: the server offers no way of logging in "
                "that this program knows.",
                session.lastReply());
        case CURLE_REMOTE_ACCESS_DENIED:
            if (session.phase() == Phase::Ehlo) {
                return tableError(DomainRefused);
            }
            break;
        case CURLE_WEIRD_SERVER_REPLY:
            if (session.phase() == Phase::Ehlo && session.greeting().code != 220) {
                return ownError("The mail was not sent: the server refused the session.",
                                session.greeting());
            }
            break;
        case CURLE_GOT_NOTHING:
            return tableError(ConnectionShutdown);
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
            if (osErrno == ECONNRESET) {
                return tableError(ConnectionReset);
            }
            break;
        default:
            break;
    }
    return ownError("The mail could not be sent: " + detail(errorBuffer, code) + ".",
                    session.lastReply());
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

SmtpResult sendSmtpWithCurl(const SmtpRequest& request, SmtpProgress& progress) {
    if (!plausibleHostName(request.server)) {
        return tableError(HostNotFound);
    }
    if (!usableAddress(request.sender)) {
        return tableError(SenderRefused);
    }
    if (!usableAddress(request.recipient)) {
        return tableError(RecipientRefused);
    }
    if (!usableDomain(request.domain)) {
        return tableError(DomainRefused);
    }
    if (request.port < 1 || request.port > 65535) {
        return SmtpResult{-1,
                          "The port " + std::to_string(request.port) +
                              " is not a number from 1 to 65535, so the mail was not sent.",
                          false};
    }

    progress.step(SmtpStep::Connecting);
    initialiseCurl();

    const std::string port = std::to_string(request.port);
    const char* scheme = request.security == MailSecurity::SslTls ? "smtps://" : "smtp://";
    const std::string url =
        scheme + request.server + ":" + port + "/" + percentEncoded(request.domain);
    // The connection goes to the address already found; the URL keeps the name, against which
    // the server's certificate is checked.
    std::unique_ptr<curl_slist, ListDeleter> pin(
        curl_slist_append(nullptr, (request.server + ":" + port + ":" + request.address).c_str()));
    std::unique_ptr<curl_slist, ListDeleter> recipients(
        curl_slist_append(nullptr, request.recipient.c_str()));
    // Declared before the handles: libcurl may still call back into the session while the
    // handles are cleaned up (the reply to QUIT), so it must outlive them.
    Session session(request, progress);
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy || !multi || !pin || !recipients) {
        return SmtpResult{-1, "The mail could not be sent: the SMTP library could not start.",
                          false};
    }
    CURL* h = easy.get();
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(h, CURLOPT_RESOLVE, pin.get());
    // No proxy from the environment may stand between the program and the server it named.
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // The connection ends with this handle, so that its QUIT still runs under the callbacks
    // below (a kept connection would be closed later, waiting on a silent server unchecked).
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(h, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, request.connectTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, request.sendTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (request.security == MailSecurity::StartTls) {
        // Encryption or nothing: the "try" level would fall back to clear text.
        curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    } else if (request.security == MailSecurity::None) {
        curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_NONE));
    }
    if (!request.caFile.empty()) {
        curl_easy_setopt(h, CURLOPT_CAINFO, request.caFile.c_str());
    }
    if (!request.login.empty()) {
        curl_easy_setopt(h, CURLOPT_USERNAME, request.login.c_str());
        curl_easy_setopt(h, CURLOPT_PASSWORD, request.password.c_str());
    }
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, request.sender.c_str());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(request.message.size()));
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &Session::onRead);
    curl_easy_setopt(h, CURLOPT_READDATA, &session);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &Session::onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &session);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Session::onProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &session);
    // libcurl waits for some replies outside the overall limit (the one to QUIT); this bounds
    // each wait, and the progress callback ends it once the overall limit has passed.
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, request.sendTimeoutSeconds);

    if (curl_multi_add_handle(multi.get(), h) != CURLM_OK) {
        return SmtpResult{-1, "The mail could not be sent: the SMTP library could not start.",
                          false};
    }
    // The multi interface lets the session be left at any point, even while the server keeps
    // silent, as soon as the user asks.
    int running = 1;
    while (running != 0) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            break;
        }
        if (running == 0 || session.shouldStop()) {
            break;
        }
        curl_multi_poll(multi.get(), nullptr, 0, PollMilliseconds, nullptr);
    }

    CURLcode code = CURLE_OK;
    bool finished = false;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == h) {
            code = message->data.result;
            finished = true;
        }
    }
    long osErrno = 0;
    curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &osErrno);
    curl_multi_remove_handle(multi.get(), h);

    if (session.accepted() || (finished && code == CURLE_OK)) {
        // The server took the mail; whatever went wrong while leaving does not undo that.
        return SmtpResult{0, MailSentText, false};
    }
    if (session.cancelled()) {
        return SmtpResult{-1, CancelledText, true};
    }
    if (session.timedOut()) {
        return tableError(TimedOut);
    }
    if (!finished) {
        return SmtpResult{-1, "The mail could not be sent: the SMTP library stopped.", false};
    }
    return failure(request, session, code, osErrno, errorBuffer);
}

std::string curlVersionText() {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    return info != nullptr && info->version != nullptr ? info->version : "";
}

}  // namespace varnel
