// The user's mail account, kept in section "mail" of the settings file.
#pragma once

#include <string>

#include "mail/setupnumber.h"

namespace varnel {

enum class MailSecurity { StartTls = 0, SslTls = 1, None = 2 };

struct MailAccount {
    std::string UserName;
    std::string UserAddress;
    std::string Server;
    std::string Domain;
    // Empty means the usual port of the security chosen: 587, 465 or 25.
    PortNumber Port;
    MailSecurity Security = MailSecurity::StartTls;
    // Empty means no login. The password is never part of the account: it lives in the keyring.
    std::string Login;
    // A file of trusted certificates; empty means the system's.
    std::string CAFile;
    // Time limits in seconds (connection, whole send); reading the inbox keeps them too.
    SecondsNumber ConnectTimeout;
    SecondsNumber SendTimeout;

    // Incoming mail (IMAP), where the opponent's replies are fetched from. An empty server or
    // login means the SMTP one; an empty port the usual one of the security: 993 for SSL/TLS,
    // 143 otherwise. The certificate file and the time limits are the ones above.
    std::string ImapServer;
    PortNumber ImapPort;
    MailSecurity ImapSecurity = MailSecurity::StartTls;
    std::string ImapLogin;
    // Minutes between checks of the inbox for a reply while the program runs; empty or 0: none.
    MinutesNumber CheckMinutes;

    bool operator==(const MailAccount&) const = default;
};

}  // namespace varnel
