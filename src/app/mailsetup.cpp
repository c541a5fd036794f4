/*
 * Moves the mail account between the settings section "mail" and a MailAccount, and words the
 * caution for a login without encryption. Loading fills a new account and turns the stored
 * security number into a MailSecurity; storing writes the fields, then brings the account in
 * memory into line. Both hold a SettingsFile::Command, so the many keys share one reading of the
 * file. Port and timeouts pass through as text, unchecked here.
 */
#include "app/mailsetup.h"

namespace varnel {

namespace {

constexpr const char* Section = "mail";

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

}  // namespace

MailAccount loadMailAccount(const SettingsFile& settings) {
    const SettingsFile::Command oneReading(settings);
    MailAccount account;
    account.UserName = settings.GetProfile(Section, "txtUserName");
    account.UserAddress = settings.GetProfile(Section, "txtUserAddress");
    account.Server = settings.GetProfile(Section, "txtServer");
    account.Domain = settings.GetProfile(Section, "txtDomain");
    account.Port = settings.GetProfile(Section, "txtPort");
    // A missing key reads as empty text, which profileNumber turns into 0, so an account never set
    // up gets STARTTLS, as does a stored 3.
    account.Security = securityOf(profileNumber(settings.GetProfile(Section, "optSecurity")));
    account.Login = settings.GetProfile(Section, "txtLogin");
    account.CAFile = settings.GetProfile(Section, "txtCAFile");
    account.ConnectTimeout = settings.GetProfile(Section, "txtConnectTimeout");
    account.SendTimeout = settings.GetProfile(Section, "txtSendTimeout");
    return account;
}

// WriteProfile returns no result, so a failed write does not stop the rest: the account still
// takes the fields, which then hold in memory though not in the file.
void storeMailAccount(SettingsFile& settings, const MailAccount& fields, MailAccount& account) {
    const SettingsFile::Command oneReading(settings);
    settings.WriteProfile(Section, "txtUserName", fields.UserName);
    settings.WriteProfile(Section, "txtUserAddress", fields.UserAddress);
    settings.WriteProfile(Section, "txtServer", fields.Server);
    settings.WriteProfile(Section, "txtDomain", fields.Domain);
    settings.WriteProfile(Section, "txtPort", fields.Port);
    // loadMailAccount reads this number back through securityOf, so the enumerators SslTls and
    // None must have the values 1 and 2.
    settings.WriteProfile(Section, "optSecurity",
                          profileNumberText(static_cast<int>(fields.Security)));
    settings.WriteProfile(Section, "txtLogin", fields.Login);
    settings.WriteProfile(Section, "txtCAFile", fields.CAFile);
    settings.WriteProfile(Section, "txtConnectTimeout", fields.ConnectTimeout);
    settings.WriteProfile(Section, "txtSendTimeout", fields.SendTimeout);

    // A copy first: fields and account may be the same object.
    const MailAccount typed = fields;
    account.Domain = typed.Domain;
    account.UserName = typed.UserName;
    account.UserAddress = typed.UserAddress;
    account.Server = typed.Server;
    account.Port = typed.Port;
    account.Security = typed.Security;
    account.Login = typed.Login;
    account.CAFile = typed.CAFile;
    account.ConnectTimeout = typed.ConnectTimeout;
    account.SendTimeout = typed.SendTimeout;
}

std::optional<std::string> loginInClearWarning(const MailAccount& account) {
    if (account.Login.empty() || account.Security != MailSecurity::None) {
        return std::nullopt;
    }
    return "The mail setup logs in as \"" + account.Login + "\" with the security None: its " +
           "password would cross the network unencrypted, where anyone on the way can read " +
           "it. Choose STARTTLS or SSL/TLS if the server offers them.";
}

// Meant for an account that loginInClearWarning warns about; for any other the text is just the
// closing question with a leading blank.
std::string loginInClearQuestion(const MailAccount& account) {
    return loginInClearWarning(account).value_or(std::string()) +
           " Send the mail this way all the same?";
}

}  // namespace varnel
