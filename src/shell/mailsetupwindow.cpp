/*
 * Lets the user edit the mail account in a dialog. The constructor builds the controls and fills
 * them once from the settings; OK checks the number fields, stores the account and then deals with
 * the password, which goes to the password store and not with the other fields. The key and
 * password found at loading are kept so that OK can tell an unchanged password from a new, moved
 * or cleared one. Cancel stores nothing.
 */
#include "shell/mailsetupwindow.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "app/mailsetup.h"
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

// A number field may be empty (the usual value) or hold a number from 1 to `max`.
bool numberInRange(const QString& value, int max) {
    if (value.isEmpty()) {
        return true;
    }
    bool ok = false;
    // toInt also fails on text that is no number or overflows an int. With a limit of 65535, "587"
    // passes while "0" and "70000" do not.
    const int number = value.toInt(&ok);
    return ok && number >= 1 && number <= max;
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
    // This limits typing to five digits and lets the field be empty. It still admits 99999, so the
    // range is checked on OK.
    m_port->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), m_port));

    auto* securityRow = new QHBoxLayout;
    m_security = new QButtonGroup(this);
    // The position is the button's id, which load and readControls cast from and to MailSecurity;
    // showUsualPort indexes its ports by it too. The three orders must change together.
    const char* const securityCaptions[] = {"STARTTLS", "SSL/TLS", "None"};
    for (int i = 0; i < 3; ++i) {
        auto* option = new QRadioButton(QLatin1String(securityCaptions[i]), this);
        option->setObjectName(QStringLiteral("optSecurity%1").arg(i));
        m_security->addButton(option, i);
        securityRow->addWidget(option);
    }
    securityRow->addStretch();
    form->addRow(QStringLiteral("Security:"), securityRow);
    // A change of choice signals twice, for the button going off and the one going on. The handler
    // only looks up the checked button, so the repeat does no harm.
    connect(m_security, &QButtonGroup::idToggled, this, [this] { showUsualPort(); });

    m_login = addField(*form, *this, "txtLogin", QStringLiteral("Login:"));
    m_password = addField(*form, *this, "txtPassword", QStringLiteral("Password:"));
    m_password->setEchoMode(QLineEdit::Password);

    auto* caRow = new QHBoxLayout;
    m_caFile = new QLineEdit(this);
    m_caFile->setObjectName(QStringLiteral("txtCAFile"));
    m_caFile->setPlaceholderText(QStringLiteral("the system's"));
    auto* browse = new QPushButton(QStringLiteral("&Browse"), this);
    browse->setObjectName(QStringLiteral("cmdBrowse"));
    // Push buttons in a dialog are auto-default, and Enter would press the focused one. With this
    // off here and on Cancel, Enter stays with OK.
    browse->setAutoDefault(false);
    caRow->addWidget(m_caFile);
    caRow->addWidget(browse);
    form->addRow(QStringLiteral("Trusted Certificates:"), caRow);
    connect(browse, &QPushButton::clicked, this, &MailSetupWindow::browseCertificates);

    // Each field needs a validator of its own, since the field passed as owner deletes it.
    const auto secondsValidator = [](QObject* owner) {
        return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")),
                                               owner);
    };
    m_connectTimeout = addField(*form, *this, "txtConnectTimeout",
                                QStringLiteral("Connection Time Limit (seconds):"));
    m_connectTimeout->setValidator(secondsValidator(m_connectTimeout));
    m_sendTimeout =
        addField(*form, *this, "txtSendTimeout", QStringLiteral("Send Time Limit (seconds):"));
    m_sendTimeout->setValidator(secondsValidator(m_sendTimeout));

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
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Comes last, as it fills every control made above and needs the security buttons to have
    // their ids.
    load();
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
    m_port->setText(text(stored.Port));
    // The stored value has to be one of the ids 0 to 2 given in the constructor, as button()
    // returns null for any other.
    m_security->button(static_cast<int>(stored.Security))->setChecked(true);
    m_login->setText(text(stored.Login));
    m_caFile->setText(text(stored.CAFile));
    m_connectTimeout->setText(text(stored.ConnectTimeout));
    m_sendTimeout->setText(text(stored.SendTimeout));
    // The key is taken from the account as stored, before any edit, so that accept can see whether
    // the edited fields still lead to the same password entry.
    m_loadedKey = PasswordStore::keyFor(stored);
    // A password that is not found is held as empty, which accept reads as never having been
    // shown.
    m_loadedPassword = m_passwords.find(stored).value_or(QString());
    m_password->setText(m_loadedPassword);
    // The signal comes only when the checked button changes, so the hint is also set directly.
    showUsualPort();
}

void MailSetupWindow::showUsualPort() {
    static const char* const usualPorts[] = {"587", "465", "25"};
    const int security = m_security->checkedId();
    // The port is only a hint in an empty field: with STARTTLS, id 0, it shows 587, but the text
    // stays empty and is stored so. With no button checked the id is -1 and the hint is blank.
    m_port->setPlaceholderText(security >= 0 && security < 3 ? QLatin1String(usualPorts[security])
                                                             : QString());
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
    };
    // All numbers are checked before the first field is written, so a false return leaves the
    // caller's account as it was. The first bad entry is reported and selected, ready to be typed
    // over.
    for (const NumberField& number : numbers) {
        if (!numberInRange(number.field->text(), number.max)) {
            QMessageBox::warning(this, QStringLiteral("Varnel"), number.warning);
            number.field->setFocus();
            number.field->selectAll();
            return false;
        }
    }
    // Texts are taken as typed, with no trimming, and the numbers stay texts so that empty can go
    // on meaning the usual value.
    fields.UserName = m_userName->text().toStdString();
    fields.UserAddress = m_userAddress->text().toStdString();
    fields.Server = m_server->text().toStdString();
    fields.Domain = m_domain->text().toStdString();
    fields.Port = m_port->text().toStdString();
    // With no button checked the id is -1, which becomes 0, the first choice.
    fields.Security = static_cast<MailSecurity>(std::max(0, m_security->checkedId()));
    fields.Login = m_login->text().toStdString();
    fields.CAFile = m_caFile->text().toStdString();
    fields.ConnectTimeout = m_connectTimeout->text().toStdString();
    fields.SendTimeout = m_sendTimeout->text().toStdString();
    return true;
}

void MailSetupWindow::accept() {
    MailAccount fields;
    if (!readControls(fields)) {
        // Returning without the base class's accept keeps the dialog open for a correction.
        return;
    }
    // This warning only informs; the account is stored whatever it says.
    if (const std::optional<std::string> warning = loginInClearWarning(fields)) {
        QMessageBox::warning(this, QStringLiteral("Varnel"), QString::fromStdString(*warning));
    }
    storeMailAccount(m_settings, fields, m_account);

    // Without a login the password field is ignored and the store is left alone, which fits the
    // sending side: it asks for no password when the login is empty.
    if (!fields.Login.empty()) {
        const QString password = m_password->text();
        if (password.isEmpty()) {
            // Only a password the window showed and the user cleared is forgotten: an empty
            // field over a keyring that did not answer at opening says nothing about the
            // stored one, which must survive until the keyring answers again.
            if (!m_loadedPassword.isEmpty()) {
                m_passwords.forget(fields);
            }
        } else if (password != m_loadedPassword || PasswordStore::keyFor(fields) != m_loadedKey) {
            // Reached when the password or the account's key differs from what was loaded. The
            // same password under a new key has to be stored again, or a lookup for the edited
            // account would miss it; if neither changed, nothing is written. A false return does
            // not undo the setup, and the dialog still closes.
            if (!m_passwords.store(fields, password)) {
                QMessageBox::information(
                    this, QStringLiteral("Varnel"),
                    QStringLiteral("No keyring is available, so the password is kept only "
                                   "until Varnel ends."));
            }
        }
    }
    QDialog::accept();
}

}  // namespace varnel
