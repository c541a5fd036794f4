// The mail account of a test that sends to a server of its own on 127.0.0.1: the sender's
// address and the domain example.org, no security and no login, the usual time limits.
#pragma once

#include <string>

#include "mail/mailaccount.h"

namespace varnel::testing {

inline MailAccount loopbackAccount(const std::string& portText, const std::string& address) {
    MailAccount account;
    account.UserAddress = address;
    account.Server = "127.0.0.1";
    account.Domain = "example.org";
    account.Port = PortNumber(portText);
    account.Security = MailSecurity::None;
    return account;
}

}  // namespace varnel::testing
