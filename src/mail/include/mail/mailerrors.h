#pragma once

#include <string>

namespace varnel {

// The table's number of a session that ran out of time.
inline constexpr int MailTimedOut = 60;

// The table's number of a connection that could not be made, by the system's error number
// (errno) of the failed connect.
int connectFailureNumber(long osErrno);

// The message text of an error number of the resolver or the SMTP client;
// "Unknown error code." for a number the table does not hold.
std::string MailErrorText(int number);

// The message shown for a failed look-up or send: "1001 - Host not found.".
std::string mailErrorMessage(int number);

// What a session with a mail server was doing.
enum class MailServerUse { Sending, ReadingInbox, MarkingRead };

// message with the server, its port and what the session was doing after it: "1001 - Host not
// found. Server: smtp.example.org, port 587 (sending by SMTP)." The table's number alone does
// not tell which of the two servers of an account failed.
std::string withMailServer(const std::string& message, MailServerUse use, const std::string& server,
                           int port);

}  // namespace varnel
