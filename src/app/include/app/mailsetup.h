// The Mail Setup window's logic: the account fields and their keys in section "mail".
#pragma once

#include <optional>
#include <string>

#include "app/settingsfile.h"
#include "mail/mailaccount.h"

namespace varnel {

// The account as the settings file holds it (missing keys give empty fields), read in the
// order "txtUserName", "txtUserAddress", "txtServer", "txtDomain", then the added keys.
MailAccount loadMailAccount(const SettingsFile& settings);

// OK of the window: writes the fields to section "mail" in key order, then sets `account` to
// them.
void storeMailAccount(SettingsFile& settings, const MailAccount& fields, MailAccount& account);

// For an account that logs in with the security None: the warning that its password would
// cross the network unencrypted. nullopt for any other account.
std::optional<std::string> loginInClearWarning(const MailAccount& account);
// The question asked before the first such send: the warning and whether to send all the same.
std::string loginInClearQuestion(const MailAccount& account);

}  // namespace varnel
