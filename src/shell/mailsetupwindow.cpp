#include "shell/mailsetupwindow.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "app/mailsetup.h"
#include "mail/imapclient.h"
#include "mail/mailaddress.h"
#include "mail/smtpclient.h"
#include "mail/smtpreply.h"
#include "shell/centerwindow.h"
#include "shell/passwordstore.h"

namespace varnel {

namespace {

// The field gets the window as parent at once, because the form joins the window's layout only at
// the end of the constructor.
QLineEdit* addField(QFormLayout& form, QWidget& parent, const char* name, const QString& label) {
    auto* field = new QLineEdit(&parent);
    field->setObjectName(QLatin1String(name));
    form.addRow(label, field);
    return field;
}

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

// A number field may be empty (the usual value) or hold a number from `min` to `max`.
bool numberInRange(const QString& value, int max, int min = 1) {
    if (value.isEmpty()) {
        return true;
    }
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok && number >= min && number <= max;
}

QButtonGroup* addSecurityRow(QFormLayout& form, QWidget& parent, const char* prefix) {
    auto* row = new QHBoxLayout;
    auto* group = new QButtonGroup(&parent);
    const char* const captions[] = {"STARTTLS", "SSL/TLS", "None"};
    for (int i = 0; i < 3; ++i) {
        auto* option = new QRadioButton(QLatin1String(captions[i]), &parent);
        option->setObjectName(QLatin1String(prefix) + QString::number(i));
        group->addButton(option, i);
        row->addWidget(option);
    }
    row->addStretch();
    form.addRow(QStringLiteral("Security:"), row);
    return group;
}

QValidator* digitsValidator(int most, QObject* owner) {
    return new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(most)), owner);
}

}  // namespace

MailSetupWindow::MailSetupWindow(SettingsFile& settings, MailAccount& account,
                                 PasswordStore& passwords, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_account(account), m_passwords(passwords) {
    setObjectName(QStringLiteral("frmMailSetup"));
    setWindowTitle(QStringLiteral("Mail Setup"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* form = new QFormLayout;
    m_userName = addField(*form, *this, "txtUserName", QStringLiteral("User Name:"));
    m_userAddress = addField(*form, *this, "txtUserAddress", QStringLiteral("User Address:"));
    m_server = addField(*form, *this, "txtServer", QStringLiteral("SMTP Server:"));
    m_domain = addField(*form, *this, "txtDomain", QStringLiteral("Domain:"));

    m_port = addField(*form, *this, "txtPort", QStringLiteral("Port:"));
    m_port->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), m_port));

    m_security = addSecurityRow(*form, *this, "optSecurity");
    connect(m_security, &QButtonGroup::idToggled, this, [this] { showUsualPort(); });

    m_login = addField(*form, *this, "txtLogin", QStringLiteral("Login:"));
    m_password = addField(*form, *this, "txtPassword", QStringLiteral("Password:"));
    m_password->setEchoMode(QLineEdit::Password);

    auto* caRow = new QHBoxLayout;
    m_caFile = new QLineEdit(this);
    m_caFile->setObjectName(QStringLiteral("txtCAFile"));
    m_caFile->setPlaceholderText(QStringLiteral("the system's"));
    // Its label stands before a row of two, so it names neither by itself.
    m_caFile->setAccessibleName(QStringLiteral("Trusted Certificates"));
    auto* browse = new QPushButton(QStringLiteral("&Browse"), this);
    browse->setObjectName(QStringLiteral("cmdBrowse"));
    browse->setAutoDefault(false);
    caRow->addWidget(m_caFile);
    caRow->addWidget(browse);
    form->addRow(QStringLiteral("Trusted Certificates:"), caRow);
    connect(browse, &QPushButton::clicked, this, &MailSetupWindow::browseCertificates);

    const auto secondsValidator = [](QObject* owner) {
        return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")),
                                               owner);
    };
    m_connectTimeout = addField(*form, *this, "txtConnectTimeout",
                                QStringLiteral("Connection Time Limit (seconds):"));
    m_connectTimeout->setValidator(secondsValidator(m_connectTimeout));
    // Left empty, a limit is the usual one, which the empty field shows.
    m_connectTimeout->setPlaceholderText(QString::number(DefaultConnectSeconds));
    m_sendTimeout =
        addField(*form, *this, "txtSendTimeout", QStringLiteral("Send Time Limit (seconds):"));
    m_sendTimeout->setValidator(secondsValidator(m_sendTimeout));
    m_sendTimeout->setPlaceholderText(QString::number(DefaultSessionSeconds));

    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    cancel->setAutoDefault(false);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    // Made after the window's own layout, so that the account's form stays the first one found.
    layout->addWidget(buildIncoming());
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    for (QLineEdit* edit : {m_server, m_login, m_imapServer, m_imapLogin}) {
        connect(edit, &QLineEdit::textChanged, this, [this] { showIncomingPassword(); });
    }

    load();
}

QWidget* MailSetupWindow::buildIncoming() {
    auto* group = new QGroupBox(QStringLiteral("Incoming Mail (IMAP)"), this);
    group->setObjectName(QStringLiteral("fraIncoming"));
    auto* form = new QFormLayout(group);
    form->setObjectName(QStringLiteral("incomingForm"));
    m_imapServer = addField(*form, *group, "txtImapServer", QStringLiteral("IMAP Server:"));
    m_imapServer->setPlaceholderText(QStringLiteral("the SMTP server"));
    m_imapPort = addField(*form, *group, "txtImapPort", QStringLiteral("Port:"));
    m_imapPort->setValidator(digitsValidator(5, m_imapPort));
    m_imapSecurity = addSecurityRow(*form, *group, "optImapSecurity");
    connect(m_imapSecurity, &QButtonGroup::idToggled, this, [this] { showUsualPort(); });
    m_imapLogin = addField(*form, *group, "txtImapLogin", QStringLiteral("Login:"));
    m_imapLogin->setPlaceholderText(QStringLiteral("the SMTP login"));
    m_imapPassword = addField(*form, *group, "txtImapPassword", QStringLiteral("Password:"));
    m_imapPassword->setEchoMode(QLineEdit::Password);
    m_checkMinutes =
        addField(*form, *group, "txtCheckMinutes", QStringLiteral("Check for Replies (minutes):"));
    m_checkMinutes->setValidator(digitsValidator(4, m_checkMinutes));
    m_checkMinutes->setPlaceholderText(QStringLiteral("never"));
    return group;
}

void MailSetupWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_centred) {
        m_centred = true;
        centerWindow(this);
    }
}

void MailSetupWindow::load() {
    const MailAccount stored = loadMailAccount(m_settings);
    m_userName->setText(text(stored.UserName));
    m_userAddress->setText(text(stored.UserAddress));
    m_server->setText(text(stored.Server));
    m_domain->setText(text(stored.Domain));
    m_port->setText(text(stored.Port.text()));
    m_security->button(static_cast<int>(stored.Security))->setChecked(true);
    m_login->setText(text(stored.Login));
    m_caFile->setText(text(stored.CAFile));
    m_connectTimeout->setText(text(stored.ConnectTimeout.text()));
    m_sendTimeout->setText(text(stored.SendTimeout.text()));
    m_loadedKey = PasswordStore::keyFor(stored);
    m_loadedPassword = m_passwords.find(stored).value_or(QString());
    m_password->setText(m_loadedPassword);
    m_imapServer->setText(text(stored.ImapServer));
    m_imapPort->setText(text(stored.ImapPort.text()));
    m_imapSecurity->button(static_cast<int>(stored.ImapSecurity))->setChecked(true);
    m_imapLogin->setText(text(stored.ImapLogin));
    const QString minutes = text(stored.CheckMinutes.text());
    m_checkMinutes->setText(minutes.toInt() == 0 ? QString() : minutes);
    const MailAccount incoming = incomingAccount(stored);
    m_loadedImapKey = PasswordStore::keyFor(incoming);
    m_loadedImapPassword =
        m_loadedImapKey == m_loadedKey ? QString() : m_passwords.find(incoming).value_or(QString());
    m_imapPassword->setText(m_loadedImapPassword);
    showUsualPort();
    showIncomingPassword();
}

void MailSetupWindow::showIncomingPassword() {
    MailAccount fields;
    fields.Server = m_server->text().toStdString();
    fields.Login = m_login->text().toStdString();
    fields.ImapServer = m_imapServer->text().toStdString();
    fields.ImapLogin = m_imapLogin->text().toStdString();
    const MailAccount incoming = incomingAccount(fields);
    const bool ownLogin =
        !incoming.Login.empty() && PasswordStore::keyFor(incoming) != PasswordStore::keyFor(fields);
    m_imapPassword->setEnabled(ownLogin);
    m_imapPassword->setPlaceholderText(ownLogin ? QString()
                                                : (incoming.Login.empty()
                                                       ? QStringLiteral("no login")
                                                       : QStringLiteral("the SMTP password")));
}

void MailSetupWindow::showUsualPort() {
    static const char* const usualPorts[] = {"587", "465", "25"};
    const int security = m_security->checkedId();
    m_port->setPlaceholderText(security >= 0 && security < 3 ? QLatin1String(usualPorts[security])
                                                             : QString());
    if (m_imapSecurity != nullptr) {
        m_imapPort->setPlaceholderText(m_imapSecurity->checkedId() == 1 ? QStringLiteral("993")
                                                                        : QStringLiteral("143"));
    }
}

void MailSetupWindow::browseCertificates() {
    // The dialog opens in the folder of the file now named; an empty start leaves the folder to
    // Qt.
    const QString start =
        m_caFile->text().isEmpty() ? QString() : QFileInfo(m_caFile->text()).absolutePath();
    const QString chosen =
        QFileDialog::getOpenFileName(this, QStringLiteral("Trusted Certificates"), start,
                                     QStringLiteral("Certificates (*.pem *.crt);;All (*)"));
    // A cancelled dialog returns an empty name, and the field then keeps its text.
    if (!chosen.isEmpty()) {
        m_caFile->setText(chosen);
    }
}

bool MailSetupWindow::readControls(MailAccount& fields) {
    struct NumberField {
        QLineEdit* field;
        int max;
        QString warning;
        int min = 1;
    };
    const NumberField numbers[] = {
        {m_port, 65535,
         QStringLiteral("The port must be a number from 1 to 65535, or empty for the usual port.")},
        {m_connectTimeout, MaxTimeLimit,
         QStringLiteral("The connection time limit must be a number of seconds from 1 to %1, or "
                        "empty for the usual limit.")
             .arg(MaxTimeLimit)},
        {m_sendTimeout, MaxTimeLimit,
         QStringLiteral("The send time limit must be a number of seconds from 1 to %1, or empty "
                        "for the usual limit.")
             .arg(MaxTimeLimit)},
        {m_imapPort, 65535,
         QStringLiteral("The incoming port must be a number from 1 to 65535, or empty for the "
                        "usual port.")},
        {m_checkMinutes, MaxCheckMinutes,
         QStringLiteral("The minutes between checks for a reply must be a number from 1 to %1, or "
                        "empty (or 0) for no check.")
             .arg(MaxCheckMinutes),
         0},
    };
    for (const NumberField& number : numbers) {
        if (!numberInRange(number.field->text(), number.max, number.min)) {
            QMessageBox::warning(this, QStringLiteral("Varnel"), number.warning);
            number.field->setFocus();
            number.field->selectAll();
            return false;
        }
    }
    // The address every mail is sent from and answered to: a text that is none would only be
    // refused at the next send, after the note was typed.
    const std::string address = m_userAddress->text().toStdString();
    if (!address.empty()) {
        const MailAddressReading reading = readMailAddress(address);
        if (!reading.address) {
            QMessageBox::warning(
                this, QStringLiteral("Varnel"),
                QStringLiteral("The User Address \"%1\" is not one mail address: %2. Give your "
                               "address alone, such as name@example.org.")
                    .arg(QString::fromStdString(quotableText(address, 100)),
                         QString::fromStdString(reading.problem)));
            m_userAddress->setFocus();
            m_userAddress->selectAll();
            return false;
        }
    }
    fields.UserName = m_userName->text().toStdString();
    fields.UserAddress = address;
    fields.Server = m_server->text().toStdString();
    fields.Domain = m_domain->text().toStdString();
    fields.Port = PortNumber(m_port->text().toStdString());
    fields.Security = static_cast<MailSecurity>(std::max(0, m_security->checkedId()));
    fields.Login = m_login->text().toStdString();
    fields.CAFile = m_caFile->text().toStdString();
    fields.ConnectTimeout = SecondsNumber(m_connectTimeout->text().toStdString());
    fields.SendTimeout = SecondsNumber(m_sendTimeout->text().toStdString());
    fields.ImapServer = m_imapServer->text().toStdString();
    fields.ImapPort = PortNumber(m_imapPort->text().toStdString());
    fields.ImapSecurity = static_cast<MailSecurity>(std::max(0, m_imapSecurity->checkedId()));
    fields.ImapLogin = m_imapLogin->text().toStdString();
    // Any spelling of 0 is no check, kept as the empty default.
    fields.CheckMinutes = MinutesNumber(
        m_checkMinutes->text().toInt() == 0 ? std::string() : m_checkMinutes->text().toStdString());
    return true;
}

void MailSetupWindow::accept() {
    MailAccount fields;
    if (!readControls(fields)) {
        return;
    }
    const MailAccount incoming = incomingAccount(fields);
    std::optional<std::string> warning = loginInClearWarning(fields);
    if (!warning) {
        warning = loginInClearWarning(incoming);
    }
    if (warning) {
        QMessageBox::warning(this, QStringLiteral("Varnel"), QString::fromStdString(*warning));
    }
    storeMailAccount(m_settings, fields, m_account);

    bool memoryOnly = false;
    if (!fields.Login.empty()) {
        memoryOnly = !storePassword(fields, m_password->text(), m_loadedPassword, m_loadedKey);
    }
    if (m_imapPassword->isEnabled()) {
        memoryOnly = !storePassword(incoming, m_imapPassword->text(), m_loadedImapPassword,
                                    m_loadedImapKey) ||
                     memoryOnly;
    }
    if (memoryOnly && m_passwords.firstMemoryOnlyNotice()) {
        QMessageBox::information(this, QStringLiteral("Varnel"),
                                 QStringLiteral("No keyring is available, so the password is "
                                                "kept only until Varnel ends."));
    }
    QDialog::accept();
}

bool MailSetupWindow::storePassword(const MailAccount& fields, const QString& typed,
                                    const QString& loaded, const QString& loadedKey) {
    if (typed.isEmpty()) {
        // Only a password the window showed and the user cleared is forgotten: an empty field
        // over a keyring that did not answer at opening says nothing about the stored one,
        // which must survive until the keyring answers again.
        if (!loaded.isEmpty()) {
            m_passwords.forget(fields);
        }
        return true;
    }
    if (typed != loaded || PasswordStore::keyFor(fields) != loadedKey) {
        return m_passwords.store(fields, typed);
    }
    return true;
}

}  // namespace varnel
