// What one IMAP session through libcurl said and where it stands, and when it must stop. Only
// imapclient.cpp uses it: it is the state behind libcurl's callbacks, over the several
// transfers of one session on one connection.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "mail/imapclient.h"
#include "mail/imapresponse.h"

namespace varnel {

// The command the server's next response answers, told from the commands libcurl sends.
enum class ImapPhase { Greeting, Capability, StartTls, Login, Select, Command, Logout, Other };

// What the transfer under way is for; its command is the session's ImapPhase::Command.
enum class ImapTransfer { Search, Examine, Items, Body, Store, Close };

// Why the session left off before libcurl was done with it.
enum class ImapStop {
    None,
    Cancelled,
    TimedOut,
    NotImap,           // the first line was no IMAP greeting
    LineTooLong,       // a line longer than any response this program asks for
    TooLarge,          // a mail larger than MaxMailBytes
    LogoutUnanswered,  // the session is over but for the reply to LOGOUT
};

struct ImapReply {
    ImapPhase phase = ImapPhase::Other;
    ImapTransfer transfer = ImapTransfer::Search;
    ImapStatus status = ImapStatus::None;
    // The response without its tag, as it can stand in a message ("NO [AUTHENTICATIONFAILED]
    // Authentication failed."); empty when none came.
    std::string text;
};

class ImapSession {
  public:
    // How long the reply to LOGOUT is waited for once the session is over.
    static constexpr std::chrono::seconds LogoutWait{2};

    // `afterLogin`: the step reported once the server is past the login (Checking, Marking).
    ImapSession(const ImapRequest& request, MailProgress& progress, MailStep afterLogin);

    void attach(CURL* easy) { m_easy = easy; }

    // Starts a transfer: what its command is, and for a Body transfer where the mail goes.
    void beginTransfer(ImapTransfer transfer, std::string* body = nullptr);

    // What libcurl hands on (see curl/curlsession.h): the server's lines, the commands it sends
    // and its remarks in the trace; the mail of a Body transfer by onWrite (`self` the session).
    bool takeServerBytes(std::string_view bytes);
    void takeCommandBytes(std::string_view bytes);
    void takeTraceText(std::string_view text);
    static size_t onWrite(char* data, size_t size, size_t count, void* self);

    // True when the session must end now; polled by the loop that drives libcurl and by libcurl
    // itself while it waits inside one of its steps.
    bool shouldStop();
    // The loop leaves: every later wait of libcurl ends at once.
    void leave() { m_leaving = true; }

    ImapStop stop() const { return m_stop; }
    ImapPhase phase() const { return m_phase; }
    ImapTransfer transfer() const { return m_transfer; }
    bool anythingReceived() const { return m_anythingReceived; }
    bool startTlsOffered() const { return m_startTlsOffered; }
    bool loginDisabled() const { return m_loginDisabled; }
    // The greeting, or the first line when it was none.
    const std::string& greeting() const { return m_greeting; }
    // The text of an untagged BYE, when one came.
    const std::string& bye() const { return m_bye; }
    // The last tagged NO or BAD.
    const ImapReply& refusal() const { return m_refusal; }
    // The UIDVALIDITY of the last SELECT or EXAMINE; 0 before one.
    std::uint32_t uidValidity() const { return m_uidValidity; }
    // The number of mails the last SELECT or EXAMINE told (EXISTS); 0 before one.
    std::uint32_t exists() const { return m_exists; }
    // The UIDs of the SEARCH responses of the last Search transfer, in the order they came.
    const std::vector<std::uint32_t>& searchResult() const { return m_search; }
    // The FETCH responses of the last Items transfer that named a UID, by UID.
    const std::map<std::uint32_t, ImapFetchItems>& items() const { return m_items; }
    // The last Body transfer's FETCH response flagged the mail \Seen.
    bool bodyFlaggedSeen() const { return m_bodySeen; }
    // The transfer under way (or the last) was answered NO or BAD.
    bool transferRefused() const { return m_transferRefused; }
    // FETCH responses of the last Items transfer whose items could not be read (no UID).
    std::size_t unreadItems() const { return m_unreadItems; }

  private:
    using Clock = std::chrono::steady_clock;

    bool takeLine(std::string_view line);
    void takeCommand();
    void stopFor(ImapStop why);
    void enterPhase(ImapPhase phase);

    const ImapRequest& m_request;
    MailProgress& m_progress;
    const MailStep m_afterLogin;
    CURL* m_easy = nullptr;
    Clock::time_point m_deadline;
    Clock::time_point m_logoutSentAt{};
    bool m_leaving = false;
    bool m_afterLoginReported = false;

    std::string m_partial;
    // Of each command libcurl sends, the word after the tag that tells what it is, never more:
    // the command of a login carries the credentials.
    std::string m_verb;
    std::size_t m_word = 0;
    bool m_atCommandStart = true;

    ImapTransfer m_transfer = ImapTransfer::Search;
    std::string* m_body = nullptr;

    bool m_anythingReceived = false;
    bool m_greeted = false;
    ImapStop m_stop = ImapStop::None;
    ImapPhase m_phase = ImapPhase::Greeting;
    bool m_startTlsOffered = false;
    bool m_loginDisabled = false;
    std::string m_greeting;
    std::string m_bye;
    ImapReply m_refusal;
    std::uint32_t m_uidValidity = 0;
    std::uint32_t m_exists = 0;
    std::vector<std::uint32_t> m_search;
    std::map<std::uint32_t, ImapFetchItems> m_items;
    bool m_bodySeen = false;
    bool m_transferRefused = false;
    std::size_t m_unreadItems = 0;
};

}  // namespace varnel
