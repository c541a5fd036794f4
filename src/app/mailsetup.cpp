/*
 * Loads and stores the mail account through one table that pairs each settings key with a member
 * of MailAccount, so reading and writing use the same keys in the same order. The shared field
 * helpers walk that table, and the overloads of readValue and storedText, picked by the member's
 * type, turn stored text into a value and back. The last two functions word a warning and a
 * question for an account that would log in without encryption.
 */
#include "app/mailsetup.h"

#include <array>

#include "app/settingsfields.h"

namespace varnel {

namespace {

constexpr const char* Section = "mail";

// For example, 1 gives SslTls and 2 gives None, while 0, 7 and -1 all give StartTls. The numbers
// must match the enumerator values, because storedText writes the enumerator cast to int.
MailSecurity securityOf(int number) {
    switch (number) {
        case 1:
            return MailSecurity::SslTls;
        case 2:
            return MailSecurity::None;
        default:
            // An unknown value asks for the most that can be asked: encryption required.
            return MailSecurity::StartTls;
    }
}

using AccountField =
    SettingsField<MailAccount, std::string, MailSecurity, PortNumber, SecondsNumber, MinutesNumber>;

// The keys of section "mail" in the order they are read and written.
const std::array<AccountField, 15> AccountFields{{
    {"txtUserName", &MailAccount::UserName},
    {"txtUserAddress", &MailAccount::UserAddress},
    {"txtServer", &MailAccount::Server},
    {"txtDomain", &MailAccount::Domain},
    {"txtPort", &MailAccount::Port},
    {"optSecurity", &MailAccount::Security},
    {"txtLogin", &MailAccount::Login},
    {"txtCAFile", &MailAccount::CAFile},
    {"txtConnectTimeout", &MailAccount::ConnectTimeout},
    {"txtSendTimeout", &MailAccount::SendTimeout},
    {"txtImapServer", &MailAccount::ImapServer},
    {"txtImapPort", &MailAccount::ImapPort},
    {"optImapSecurity", &MailAccount::ImapSecurity},
    {"txtImapLogin", &MailAccount::ImapLogin},
    {"txtCheckMinutes", &MailAccount::CheckMinutes},
}};

void readValue(const std::string& stored, std::string& value) {
    value = stored;
}
void readValue(const std::string& stored, MailSecurity& value) {
    value = securityOf(profileNumber(stored));
}
template <long Min, long Max>
void readValue(const std::string& stored, SetupNumber<Min, Max>& value) {
    value = SetupNumber<Min, Max>(stored);
}

const std::string& storedText(const std::string& value) {
    return value;
}
std::string storedText(MailSecurity value) {
    return profileNumberText(static_cast<int>(value));
}
// The reference points into the value itself. The lambda in storeMailAccount returns plain auto,
// so the text is copied there before it is handed on.
template <long Min, long Max>
const std::string& storedText(const SetupNumber<Min, Max>& value) {
    return value.text();
}

}  // namespace

MailAccount loadMailAccount(const SettingsFile& settings) {
    MailAccount account;
    readSettingsFields(settings, Section, AccountFields, account,
                       [](const std::string& stored, auto& value) { readValue(stored, value); });
    return account;
}

// The account in use is replaced only after the write has returned, and as a whole, members
// outside the table included.
void storeMailAccount(SettingsFile& settings, const MailAccount& fields, MailAccount& account) {
    writeSettingsFields(settings, Section, AccountFields, fields,
                        [](const auto& value) { return storedText(value); });
    account = fields;
}

std::optional<std::string> loginInClearWarning(const MailAccount& account) {
    if (account.Login.empty() || account.Security != MailSecurity::None) {
        return std::nullopt;
    }
    return "The mail setup logs in as \"" + account.Login + "\" with the security None: its " +
           "password would cross the network unencrypted, where anyone on the way can read " +
           "it. Choose STARTTLS or SSL/TLS if the server offers them.";
}

// Meant for an account that loginInClearWarning warns about; for any other the text is the bare
// question with a leading space.
std::string loginInClearQuestion(const MailAccount& account) {
    return loginInClearWarning(account).value_or(std::string()) +
           " Send the mail this way all the same?";
}

}  // namespace varnel
