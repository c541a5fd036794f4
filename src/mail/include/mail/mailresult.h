// What a mail session (sending over SMTP, reading the inbox over IMAP) reports while it runs
// and what it ends with.
#pragma once

#include <atomic>
#include <string>

namespace varnel {

// The steps a progress window shows. Reading the inbox (IMAP) uses the same channel and window:
// it looks up and connects as a send does, then checks the inbox, fetches mails and marks the
// one applied as read.
enum class MailStep { LookingUp, Connecting, Sending, Checking, Fetching, Marking };

// The two-way channel between a send running off the window thread and its progress window.
class MailProgress {
  public:
    virtual ~MailProgress() = default;
    // Called from the sending thread.
    virtual void step(MailStep step) = 0;
    // True once the user pressed Cancel; polled by the sending thread.
    virtual bool cancelled() const = 0;
};

struct MailResult {
    // 0 the mail went out; a number of the error table; or -1 for a failure no row fits, whose
    // own text is in `message`.
    int errorNumber = 0;
    // The text to show: "Mail Sent Successfully", "1001 - Host not found.", or a text of its own
    // naming the cause and the server's reply.
    std::string message;
    bool cancelled = false;
};

}  // namespace varnel
