/*
 * Checks how a mail account travels between a MailAccount object and the [mail] section of the
 * settings file, and when a login without encryption is warned about. The settings tests first
 * make a TempSettings, which stands behind the file that a SettingsFile built without arguments
 * reads and writes, so setIni has to run before the load or store under test. Results are compared
 * as whole file text through ini() or field by field through sameAccount. The last test needs no
 * file, since the warning is worked out from the account alone.
 */
#include "app/mailsetup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tempsettings.h"

namespace varnel {
namespace {

using mailtesting::TempSettings;

// Fills all fifteen fields that sameAccount compares. The paired fields differ (ports 2525 and
// 1143, timeouts 15 and 90, logins "ann" and "ann.lee"), so a store or load that swaps SMTP and
// IMAP values fails the comparison.
MailAccount sampleAccount() {
    MailAccount a;
    a.UserName = "Ann Lee";
    a.UserAddress = "ann@example.org";
    a.Server = "smtp.example.org";
    a.Domain = "example.org";
    a.Port = PortNumber("2525");
    // StartTls is what an empty account holds, so it would hide a choice that was never stored;
    // SslTls here and None for IMAP both differ from it.
    a.Security = MailSecurity::SslTls;
    a.Login = "ann";
    a.CAFile = "/etc/ssl/local-ca.pem";
    a.ConnectTimeout = SecondsNumber("15");
    a.SendTimeout = SecondsNumber("90");
    a.ImapServer = "imap.example.org";
    a.ImapPort = PortNumber("1143");
    a.ImapSecurity = MailSecurity::None;
    a.ImapLogin = "ann.lee";
    a.CheckMinutes = MinutesNumber("10");
    return a;
}

// Lists the fields by hand. A field added to MailAccount has to be added here and to sampleAccount
// as well, or the tests that rely on this comparison pass without looking at it.
bool sameAccount(const MailAccount& a, const MailAccount& b) {
    return a.UserName == b.UserName && a.UserAddress == b.UserAddress && a.Server == b.Server &&
           a.Domain == b.Domain && a.Port == b.Port && a.Security == b.Security &&
           a.Login == b.Login && a.CAFile == b.CAFile && a.ConnectTimeout == b.ConnectTimeout &&
           a.SendTimeout == b.SendTimeout && a.ImapServer == b.ImapServer &&
           a.ImapPort == b.ImapPort && a.ImapSecurity == b.ImapSecurity &&
           a.ImapLogin == b.ImapLogin && a.CheckMinutes == b.CheckMinutes;
}

TEST(MailSetup, NoSettingsFileGivesAnEmptyAccount) {
    TempSettings temp;
    const MailAccount a = loadMailAccount(SettingsFile());
    EXPECT_TRUE(sameAccount(a, MailAccount{}));
    // The comparison above would hold for whatever default MailAccount has; this line pins that
    // default to an encrypted connection.
    EXPECT_EQ(a.Security, MailSecurity::StartTls);
}

TEST(MailSetup, OkWritesEveryKeyInOrderAndSetsTheAccount) {
    TempSettings temp;
    SettingsFile settings;
    MailAccount account;
    // The second argument holds the values to write and the third is the account in use, which
    // takes them over.
    storeMailAccount(settings, sampleAccount(), account);
    // The text is compared whole, so key order counts. The two option keys carry a blank before
    // the number (SslTls is " 1", None is " 2"), while the text fields have none.
    EXPECT_EQ(temp.ini(),
              "[mail]\n"
              "txtUserName=Ann Lee\n"
              "txtUserAddress=ann@example.org\n"
              "txtServer=smtp.example.org\n"
              "txtDomain=example.org\n"
              "txtPort=2525\n"
              "optSecurity= 1\n"
              "txtLogin=ann\n"
              "txtCAFile=/etc/ssl/local-ca.pem\n"
              "txtConnectTimeout=15\n"
              "txtSendTimeout=90\n"
              "txtImapServer=imap.example.org\n"
              "txtImapPort=1143\n"
              "optImapSecurity= 2\n"
              "txtImapLogin=ann.lee\n"
              "txtCheckMinutes=10\n");
    EXPECT_TRUE(sameAccount(account, sampleAccount()));
    EXPECT_TRUE(sameAccount(loadMailAccount(settings), sampleAccount()));
    // No key for a password, whatever the fields held.
    EXPECT_EQ(temp.ini().find("assword"), std::string::npos);
}

TEST(MailSetup, EmptyFieldsAreWrittenToo) {
    TempSettings temp;
    SettingsFile settings;
    // Starts from a filled account, so that fields left over from before would show up in the last
    // comparison.
    MailAccount account = sampleAccount();
    storeMailAccount(settings, MailAccount{}, account);
    // An empty field still gets its key with nothing after the equals sign, and the default
    // security is written as " 0" rather than left out.
    EXPECT_EQ(temp.ini(),
              "[mail]\ntxtUserName=\ntxtUserAddress=\ntxtServer=\ntxtDomain=\ntxtPort=\n"
              "optSecurity= 0\ntxtLogin=\ntxtCAFile=\ntxtConnectTimeout=\ntxtSendTimeout=\n"
              "txtImapServer=\ntxtImapPort=\noptImapSecurity= 0\ntxtImapLogin=\n"
              "txtCheckMinutes=\n");
    EXPECT_TRUE(sameAccount(account, MailAccount{}));
}

TEST(MailSetup, StoringIntoTheSameObjectKeepsTheFields) {
    TempSettings temp;
    SettingsFile settings;
    MailAccount account = sampleAccount();
    // Source and target are one object here. A store that cleared the target before it had read
    // the fields would lose them.
    storeMailAccount(settings, account, account);
    EXPECT_TRUE(sameAccount(account, sampleAccount()));
}

TEST(MailSetup, OkKeepsOtherSectionsAndRewritesInPlace) {
    TempSettings temp;
    // The two existing keys stand in the reverse of the usual order, with a foreign section ahead
    // of them. The store must change their values where they stand and append the other thirteen
    // keys in the usual order after them.
    temp.setIni("[default]\noptMail= 2\n\n[mail]\ntxtServer=old\ntxtUserName=Old\n");
    SettingsFile settings;
    MailAccount fields;
    fields.UserName = "New";
    fields.Server = "new";
    MailAccount account;
    storeMailAccount(settings, fields, account);
    EXPECT_EQ(temp.ini(),
              "[default]\noptMail= 2\n\n[mail]\ntxtServer=new\ntxtUserName=New\n"
              "txtUserAddress=\ntxtDomain=\ntxtPort=\noptSecurity= 0\ntxtLogin=\ntxtCAFile=\n"
              "txtConnectTimeout=\ntxtSendTimeout=\ntxtImapServer=\ntxtImapPort=\n"
              "optImapSecurity= 0\ntxtImapLogin=\ntxtCheckMinutes=\n");
}

TEST(MailSetup, ReadsTheSecurityChoice) {
    // The stored text goes directly behind the equals sign, so " 2" gives the line "optSecurity=
    // 2", and the row with an empty text has the key but no value.
    struct Row {
        const char* name;
        const char* stored;
        MailSecurity expected;
    };
    // Anything but the three known numbers falls back to STARTTLS, so a damaged setting cannot
    // switch encryption off. Even the word "none" does not select None; that takes the number 2.
    const std::vector<Row> rows = {
        {"STARTTLS", " 0", MailSecurity::StartTls},
        {"SSL/TLS", " 1", MailSecurity::SslTls},
        {"none", " 2", MailSecurity::None},
        {"missing: encryption required", "", MailSecurity::StartTls},
        {"an unknown number: encryption required", " 7", MailSecurity::StartTls},
        {"a negative number: encryption required", "-1", MailSecurity::StartTls},
        {"letters: encryption required", "none", MailSecurity::StartTls},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempSettings temp;
        // Both keys get the same text, which holds the IMAP choice to the same fallback as the
        // SMTP one.
        temp.setIni(std::string("[mail]\noptSecurity=") + row.stored +
                    "\noptImapSecurity=" + row.stored + "\n");
        EXPECT_EQ(loadMailAccount(SettingsFile()).Security, row.expected);
        EXPECT_EQ(loadMailAccount(SettingsFile()).ImapSecurity, row.expected);
    }
}

TEST(MailSetup, LoadShowsWhatTheFileHolds) {
    TempSettings temp;
    // Blanks around a value are dropped on loading, while a value of 150 characters must come back
    // uncut.
    temp.setIni("[mail]\ntxtUserName=  Ann  \ntxtServer=" + std::string(150, 's') + "\n");
    const MailAccount a = loadMailAccount(SettingsFile());
    EXPECT_EQ(a.UserName, "Ann");
    EXPECT_EQ(a.Server, std::string(150, 's'));
    EXPECT_EQ(a.Domain, "");
}

TEST(MailSetup, ALoginWithoutEncryptionIsWarnedAbout) {
    struct Row {
        const char* name;
        MailSecurity security;
        const char* login;
        bool warned;
    };
    // Of these four cases only None together with a login is warned about: without a login no
    // password is sent, and the other two choices encrypt it.
    const Row rows[] = {
        {"none with a login", MailSecurity::None, "ann", true},
        {"none without a login", MailSecurity::None, "", false},
        {"STARTTLS with a login", MailSecurity::StartTls, "ann", false},
        {"SSL/TLS with a login", MailSecurity::SslTls, "ann", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MailAccount account;
        account.Security = row.security;
        account.Login = row.login;
        const std::optional<std::string> warning = loginInClearWarning(account);
        // An ASSERT rather than an EXPECT, because the lines below dereference the optional, which
        // must not happen when it is empty.
        ASSERT_EQ(warning.has_value(), row.warned);
        if (row.warned) {
            EXPECT_EQ(*warning,
                      "The mail setup logs in as \"ann\" with the security None: its password "
                      "would cross the network unencrypted, where anyone on the way can read it. "
                      "Choose STARTTLS or SSL/TLS if the server offers them.");
            // The question is the warning plus one sentence, so a change to the warning's wording
            // reaches both.
            EXPECT_EQ(loginInClearQuestion(account),
                      *warning + " Send the mail this way all the same?");
        }
    }
}

}  // namespace
}  // namespace varnel
