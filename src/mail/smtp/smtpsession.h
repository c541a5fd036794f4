// What one SMTP session through libcurl said and where it stands, and when it must stop. Only
// the SMTP module (curlsmtp.cpp) uses it: it is the state behind libcurl's callbacks.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "mail/smtpclient.h"

namespace varnel {

// The command the server's next reply answers, told from the commands libcurl sends.
enum class SmtpPhase { Greeting, Ehlo, Helo, StartTls, Auth, Mail, Rcpt, Data, Body, Quit, Other };

struct SmtpReply {
    int code = 0;
    // The last line of the reply as it can stand in a message, code included.
    std::string text;
    // The text after the code and its blank, as it came (for a line that is no reply: the
    // whole line).
    std::string rest;
};

// Why the session left off before libcurl was done with it.
enum class SmtpStop {
    None,
    Cancelled,
    TimedOut,
    Garbage,         // a line that is no SMTP reply
    NoAuth,          // a login is asked for and the server offers none
    NoSmtpUtf8,      // an address needs SMTPUTF8 and the server does not offer it
    ImplicitTls,     // the port speaks TLS from the first byte, and the setup does not
    QuitUnanswered,  // the session is over but for the reply to QUIT
};

class SmtpSession {
  public:
    // How long the reply to QUIT is waited for once the session is over either way.
    static constexpr std::chrono::seconds QuitWait{2};
    // How long a silent server may keep its greeting before the port is tried with TLS.
    static constexpr std::chrono::milliseconds GreetingPatience{1000};

    // `needsSmtpUtf8`: an address of the envelope has a non-ASCII local part.
    SmtpSession(const SmtpRequest& request, MailProgress& progress, bool needsSmtpUtf8);

    // The handle whose replies this session reads; set before the transfer starts.
    void attach(CURL* easy) { m_easy = easy; }

    // What libcurl hands on (see curl/curlsession.h): the server's replies and the commands it
    // sends; onRead gives it the message (`self` the session).
    bool takeServerBytes(std::string_view bytes);
    void takeCommandBytes(std::string_view bytes);
    static size_t onRead(char* buffer, size_t size, size_t count, void* self);

    // True when the session must end now; polled by the loop that drives libcurl and by
    // libcurl itself while it waits inside one of its steps.
    bool shouldStop();
    // The loop leaves: every later wait of libcurl (the reply to QUIT while the handle is
    // cleaned up) ends at once.
    void leave() { m_leaving = true; }

    // True when the port should be tried with TLS: the server took the connection and has kept
    // silent for GreetingPatience, under a setup that does not start with TLS.
    bool wantsTlsProbe();
    // What the TLS try found: the server speaks TLS from its first byte.
    void tlsProbeSucceeded() { m_implicitTls = true; }

    // The server accepted the mail: its reply to the end of the data was 250, as libcurl read
    // it too.
    bool accepted() const;
    // The whole mail and the end of the data had been written to the connection and no reply
    // to it had come.
    bool awaitingEndOfDataReply() const;

    SmtpStop stop() const { return m_stop; }
    SmtpPhase phase() const { return m_phase; }
    bool anythingReceived() const { return m_anythingReceived; }
    bool starttlsOffered() const { return m_starttlsOffered; }
    bool tlsUp() const { return m_tlsUp; }
    const SmtpReply& lastReply() const { return m_last; }
    // The line that was no reply.
    const SmtpReply& garbage() const { return m_garbage; }
    // The reply each step got (code 0: none came).
    const SmtpReply& greeting() const { return m_greeting; }
    const SmtpReply& ehloReply() const { return m_ehlo; }
    const SmtpReply& heloReply() const { return m_helo; }
    const SmtpReply& starttlsReply() const { return m_starttls; }
    const SmtpReply& authReply() const { return m_auth; }
    const SmtpReply& mailReply() const { return m_mail; }
    const SmtpReply& rcptReply() const { return m_rcpt; }
    const SmtpReply& dataReply() const { return m_data; }
    const SmtpReply& bodyReply() const { return m_body; }

  private:
    using Clock = std::chrono::steady_clock;

    // The whole message has been written to the connection.
    bool allSent() const;
    bool takeLine(std::string_view line);
    bool takeReply(const SmtpReply& reply);
    bool takeEhloReply(const SmtpReply& reply);
    bool decideOnCapabilities();
    void takeCommand();
    void stopFor(SmtpStop why);
    void startEnvelope();

    const SmtpRequest& m_request;
    MailProgress& m_progress;
    const bool m_needsSmtpUtf8;
    CURL* m_easy = nullptr;
    Clock::time_point m_deadline;
    Clock::time_point m_connectedAt{};
    Clock::time_point m_quitSentAt{};
    bool m_connected = false;
    bool m_probeAsked = false;
    bool m_implicitTls = false;
    bool m_leaving = false;

    std::string m_partial;
    std::vector<std::string> m_lines;
    // The first bytes of the command libcurl is sending: enough for its verb, never more.
    char m_verb[4] = {};
    std::size_t m_verbLength = 0;
    bool m_atCommandStart = true;

    std::size_t m_readOffset = 0;
    bool m_anythingReceived = false;
    bool m_sendingReported = false;
    SmtpStop m_stop = SmtpStop::None;
    SmtpPhase m_phase = SmtpPhase::Greeting;
    bool m_tlsUp = false;
    bool m_starttlsOffered = false;
    bool m_authOffered = false;
    bool m_smtpUtf8Offered = false;
    SmtpReply m_last, m_garbage, m_greeting, m_ehlo, m_helo, m_starttls, m_auth, m_mail, m_rcpt,
        m_data, m_body;
};

}  // namespace varnel
