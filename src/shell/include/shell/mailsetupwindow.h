// The Mail Setup window (frmMailSetup): the user's mail account, the sending side (SMTP) and, in
// a group of its own, the incoming side (IMAP) with the check for replies. It shows what the
// settings file holds; OK writes the settings file, replaces the account in memory and hands the
// passwords to the password store; Cancel and the close box change nothing.
#pragma once

#include <QDialog>
#include <QString>

#include "app/settingsfile.h"
#include "mail/mailaccount.h"

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace varnel {

class PasswordStore;

class MailSetupWindow : public QDialog {
    Q_OBJECT
  public:
    // The window keeps references to the three for its lifetime; nothing is changed before OK.
    MailSetupWindow(SettingsFile& settings, MailAccount& account, PasswordStore& passwords,
                    QWidget* parent = nullptr);

    // The largest time limit the window accepts, in seconds.
    static constexpr int MaxTimeLimit = 3600;
    // The longest time between two checks for a reply, in minutes (a day).
    static constexpr int MaxCheckMinutes = 1440;

    void accept() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void load();
    QWidget* buildIncoming();
    void browseCertificates();
    void showUsualPort();
    // The incoming password field serves only an incoming login of its own: where server and
    // login are the SMTP ones, one password is both.
    void showIncomingPassword();
    // Fills `fields` from the controls; false, after a warning naming the field, when a number
    // is out of range.
    bool readControls(MailAccount& fields);

    SettingsFile& m_settings;
    MailAccount& m_account;
    PasswordStore& m_passwords;
    // Stores the password typed for `fields`: only when changed, and forgotten only when the
    // window showed one and the user cleared it. False when it lives in memory only.
    bool storePassword(const MailAccount& fields, const QString& typed, const QString& loaded,
                       const QString& loadedKey);

    // The password shown on opening and its keyring key, so that OK rewrites it only when changed.
    QString m_loadedPassword;
    QString m_loadedKey;
    QString m_loadedImapPassword;
    QString m_loadedImapKey;
    bool m_centred = false;

    QLineEdit* m_userName;
    QLineEdit* m_userAddress;
    QLineEdit* m_server;
    QLineEdit* m_domain;
    QLineEdit* m_port;
    QButtonGroup* m_security;
    QLineEdit* m_login;
    QLineEdit* m_password;
    QLineEdit* m_caFile;
    QLineEdit* m_connectTimeout;
    QLineEdit* m_sendTimeout;
    QLineEdit* m_imapServer = nullptr;
    QLineEdit* m_imapPort = nullptr;
    QButtonGroup* m_imapSecurity = nullptr;
    QLineEdit* m_imapLogin = nullptr;
    QLineEdit* m_imapPassword = nullptr;
    QLineEdit* m_checkMinutes = nullptr;
};

}  // namespace varnel
