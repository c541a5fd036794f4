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

#include "curl/curlsecurity.h"
#include "curl/curlsession.h"
#include "mail/hostlookup.h"
#include "mail/mailaddress.h"
#include "mail/mailerrors.h"
#include "smtp/smtpoutcome.h"
#include "smtp/smtpsession.h"

namespace varnel {

namespace {

constexpr int HostNotFound = 1001;
constexpr int DomainRefused = 213;

// How long the session waits for the network before it looks at the Cancel request again.
constexpr int PollMilliseconds = 100;
// The time limit of the try of the port with TLS.
constexpr long TlsProbeSeconds = 5;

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

MailResult tableError(int number) {
    return MailResult{number, mailErrorMessage(number), false};
}

// The settings both connections to the server share: pinned to the address already found,
// never through a proxy, never kept for later.
void connectTo(CURL* h, const std::string& url, curl_slist* pin) {
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    pinConnection(h, "smtp,smtps", pin);
    // The connection ends with its handle, so that its QUIT still runs under the callbacks
    // (a kept connection would be closed later, waiting on a silent server unchecked).
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
}

// A second connection to a server that keeps silent after the connection: it tries the port
// with TLS, which a server expecting TLS from the first byte answers at once. It sends nothing
// but the TLS greeting and checks no certificate, since it carries nothing.
class TlsProbe {
  public:
    TlsProbe(const std::string& url, curl_slist* pin, long connectSeconds)
        : m_easy(curl_easy_init()) {
        if (!m_easy) {
            return;
        }
        CURL* h = m_easy.get();
        connectTo(h, url, pin);
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, std::min(connectSeconds, TlsProbeSeconds));
        curl_easy_setopt(h, CURLOPT_TIMEOUT, TlsProbeSeconds);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 0L);
        // Whatever the server says over TLS ends the try: nothing is sent after the greeting.
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &TlsProbe::onHeader);
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &TlsProbe::onProgress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
    }

    CURL* handle() const { return m_easy.get(); }

    // True once the TLS handshake with the server is done.
    bool spokeTls() const {
        curl_off_t done = 0;
        return m_easy &&
               curl_easy_getinfo(m_easy.get(), CURLINFO_APPCONNECT_TIME_T, &done) == CURLE_OK &&
               done > 0;
    }

    void end() { m_ended = true; }

  private:
    static size_t onHeader(char*, size_t, size_t, void*) { return 0; }
    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<TlsProbe*>(self)->m_ended ? 1 : 0;
    }

    CurlEasy m_easy;
    bool m_ended = false;
};

// Why the request cannot be sent as it stands, before any connection; nullopt when it can.
std::optional<MailResult> requestProblem(const SmtpRequest& request) {
    if (!plausibleHostName(request.server)) {
        return tableError(HostNotFound);
    }
    if (std::optional<MailResult> problem = envelopeProblem(request.sender, request.recipient)) {
        return problem;
    }
    if (!usableDomain(request.domain)) {
        return tableError(DomainRefused);
    }
    if (request.port < 1 || request.port > 65535) {
        return MailResult{-1,
                          "The port " + std::to_string(request.port) +
                              " is not a number from 1 to 65535, so the mail was not sent.",
                          false};
    }
    return std::nullopt;
}

MailResult libraryFailure() {
    return MailResult{-1, "The mail could not be sent: the SMTP library could not start.", false};
}

// What the sending handle needs besides its connection: the session's callbacks, the security
// and login, the envelope and the message.
void setUpSending(CURL* h, const SmtpRequest& request, SmtpSession& session, char* errorBuffer,
                  const std::string& envelopeSender, curl_slist* recipients) {
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    // The trace goes to the session, which reads the verbs of the commands from it and passes
    // over the rest.
    followSession(h, session);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, request.connectTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, request.sendTimeoutSeconds);
    secureMailSession(h, request.security, request.caFile, request.login, request.password);
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, envelopeSender.c_str());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(request.message.size()));
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &SmtpSession::onRead);
    curl_easy_setopt(h, CURLOPT_READDATA, &session);
    // libcurl waits for some replies outside the overall limit (the one to QUIT); this bounds
    // each wait, and the progress callback ends it sooner where the session says so.
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, request.sendTimeoutSeconds);
}

// Drives the sending handle `h`, already added to `multi`, until it is done or the session says
// to stop; a server silent after the connection gets the try of its port with TLS beside it.
// The multi interface lets the session be left at any point, even while the server keeps
// silent, as soon as the user asks.
void runTransfer(CURLM* multi, CURL* h, SmtpSession& session, SmtpEnd& end,
                 const std::string& probeUrl, curl_slist* pin, long connectSeconds) {
    std::optional<TlsProbe> probe;
    bool probing = false;
    while (!end.finished) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            break;
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            if (message->easy_handle == h) {
                end.code = message->data.result;
                end.finished = true;
            } else if (probing && message->easy_handle == probe->handle()) {
                // The try is over: what it found stays readable on its handle.
                curl_multi_remove_handle(multi, probe->handle());
                probing = false;
            }
        }
        if (probe && probe->spokeTls()) {
            session.tlsProbeSucceeded();
        }
        if (end.finished || session.shouldStop()) {
            break;
        }
        if (!probe && session.wantsTlsProbe()) {
            probe.emplace(probeUrl, pin, connectSeconds);
            probing = probe->handle() != nullptr &&
                      curl_multi_add_handle(multi, probe->handle()) == CURLM_OK;
        }
        curl_multi_poll(multi, nullptr, 0, PollMilliseconds, nullptr);
    }
    session.leave();
    if (probe) {
        probe->end();
        if (probing) {
            curl_multi_remove_handle(multi, probe->handle());
        }
    }
}

}  // namespace

MailResult sendSmtpWithCurl(const SmtpRequest& request, MailProgress& progress) {
    if (std::optional<MailResult> problem = requestProblem(request)) {
        return *problem;
    }
    // The addresses as the envelope carries them: a non-ASCII domain in its IDNA form.
    const MailAddress sender = *readMailAddress(request.sender).address;
    const MailAddress recipient = *readMailAddress(request.recipient).address;
    const bool needsSmtpUtf8 = !sender.asciiLocalPart() || !recipient.asciiLocalPart();

    progress.step(MailStep::Connecting);
    initialiseCurl();

    const std::string port = std::to_string(request.port);
    const std::string hostPort = request.server + ":" + port;
    const char* scheme = request.security == MailSecurity::SslTls ? "smtps://" : "smtp://";
    const std::string url = scheme + hostPort + "/" + percentEncoded(request.domain);
    const std::string envelopeSender = sender.text();
    // The connection goes to the address already found; the URL keeps the name, against which
    // the server's certificate is checked.
    CurlList pin(curl_slist_append(nullptr, (hostPort + ":" + request.address).c_str()));
    CurlList recipients(curl_slist_append(nullptr, recipient.text().c_str()));
    // Declared before the handles: libcurl may still call back into the session while the
    // handles are cleaned up (the reply to QUIT), so it must outlive them.
    SmtpSession session(request, progress, needsSmtpUtf8);
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CurlMulti multi(curl_multi_init());
    CurlEasy easy(curl_easy_init());
    if (!easy || !multi || !pin || !recipients) {
        return libraryFailure();
    }
    CURL* h = easy.get();
    session.attach(h);
    connectTo(h, url, pin.get());
    setUpSending(h, request, session, errorBuffer, envelopeSender, recipients.get());
    if (curl_multi_add_handle(multi.get(), h) != CURLM_OK) {
        return libraryFailure();
    }
    SmtpEnd end;
    end.errorText = errorBuffer;
    runTransfer(multi.get(), h, session, end, "smtps://" + hostPort + "/", pin.get(),
                request.connectTimeoutSeconds);
    curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &end.osErrno);
    curl_multi_remove_handle(multi.get(), h);
    return smtpOutcome(request, session, end);
}

std::string curlVersionText() {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    return info != nullptr && info->version != nullptr ? info->version : "";
}

}  // namespace varnel
