// The Mail Setup window's logic: the account fields and their keys in section "mail".
#pragma once

#include "app/settingsfile.h"
#include "mail/mailaccount.h"

namespace varnel {

// The account as the settings file holds it (missing keys give empty fields), read in the
// order "txtUserName", "txtUserAddress", "txtServer", "txtDomain", then the added keys.
MailAccount loadMailAccount(const SettingsFile& settings);

// OK of the window: writes the fields to section "mail" in key order, then sets `account` from
// them (Domain, UserName, UserAddress, Server, then the added fields).
void storeMailAccount(SettingsFile& settings, const MailAccount& fields, MailAccount& account);

}  // namespace varnel
