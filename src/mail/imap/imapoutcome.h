// What the user is told about an IMAP transfer that failed: from libcurl's verdict and from what
// the session saw. Only imapclient.cpp uses it.
#pragma once

#include <curl/curl.h>

#include <string>

#include "imap/imapsession.h"
#include "mail/imapclient.h"
#include "mail/mailresult.h"

namespace varnel {

struct ImapEnd {
    // libcurl finished the transfer and gave `code`; false when the session left it before.
    bool finished = false;
    CURLcode code = CURLE_OK;
    long osErrno = 0;
    // libcurl's own description of its error.
    std::string errorText;
};

// libcurl ended the transfer because the server's lines to one command passed the most it
// takes of them (about 300 KB, which no setting raises): a very long SEARCH or FETCH answer.
bool answerTooLongForCurl(const ImapEnd& end);

// What the session was for, which opens its messages.
enum class ImapPurpose { ReadInbox, MarkSeen };

// The failure of a transfer that did not end with CURLE_OK, as one message.
MailResult imapFailure(const ImapRequest& request, const ImapSession& session, const ImapEnd& end,
                       ImapPurpose purpose);

}  // namespace varnel
