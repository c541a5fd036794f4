#include "mail/sendinternetmail.h"

#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <variant>

#include "core/errorlog.h"
#include "mail/mailaddress.h"
#include "mail/mailerrors.h"
#include "mail/mailmessage.h"
#include "mail/serverlookup.h"
#include "mail/smtpclient.h"

namespace varnel {

namespace {

constexpr const char* Procedure = "SendInternetMail";

// Overwrites a secret before its memory is given back.
void wipe(std::string& secret) {
    // Without volatile the compiler could drop these writes, as nothing reads the memory
    // afterwards.
    volatile char* p = secret.data();
    for (std::size_t i = 0; i < secret.size(); ++i) {
        p[i] = '\0';
    }
    secret.clear();
}

// The look-up and the session, run off the window thread: they touch only `request` and the
// progress channel.
MailResult lookUpAndSend(SmtpRequest& request, MailProgress& progress) {
    try {
        std::variant<std::string, MailResult> found = lookUpMailServer(
            request.server, request.connectTimeoutSeconds, progress, CancelledText);
        if (const MailResult* failure = std::get_if<MailResult>(&found)) {
            return *failure;
        }
        request.address = std::get<std::string>(std::move(found));
        return sendSmtp(request, progress);
    } catch (...) {
        return MailResult{-1,
                          "The mail could not be sent: " +
                              describe(std::current_exception(), "An unexpected error occurred."),
                          false};
    }
}

// The busy pointer while the command runs, put back however it ends.
class BusyPointer {
  public:
    explicit BusyPointer(MailSessionUi& ui) : m_ui(ui) { m_ui.setBusyPointer(true); }
    ~BusyPointer() { m_ui.setBusyPointer(false); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

  private:
    MailSessionUi& m_ui;
};

// The password of a request, overwritten once the command is over, however it ends.
class WipedOnExit {
  public:
    explicit WipedOnExit(std::string& secret) : m_secret(secret) {}
    ~WipedOnExit() { wipe(m_secret); }
    WipedOnExit(const WipedOnExit&) = delete;
    WipedOnExit& operator=(const WipedOnExit&) = delete;

  private:
    std::string& m_secret;
};

// The request for the account's server without its password and message, or the warning that
// keeps the mail from being sent: a port or time limit that is no number, or an address that is
// not one mail address.
std::variant<SmtpRequest, std::string> requestFor(const MailAccount& account,
                                                  const std::string& recipient) {
    const std::optional<int> port = smtpPort(account);
    const std::optional<long> connectLimit = account.ConnectTimeout.orUsual(DefaultConnectSeconds);
    const std::optional<long> sendLimit = account.SendTimeout.orUsual(DefaultSessionSeconds);
    if (!port) {
        return "The port \"" + account.Port.text() +
               "\" of the mail setup is not a number from 1 to 65535, so the mail was not sent.";
    }
    if (!connectLimit || !sendLimit) {
        return "The time limit \"" +
               (!connectLimit ? account.ConnectTimeout : account.SendTimeout).text() +
               "\" of the mail setup is not a number of seconds from 1 to 86400, so the mail was "
               "not sent.";
    }
    if (std::optional<MailResult> problem = envelopeProblem(account.UserAddress, recipient)) {
        return problem->message;
    }
    SmtpRequest request;
    request.server = account.Server;
    request.port = *port;
    request.security = account.Security;
    request.domain = account.Domain;
    // The envelope and the headers carry the addresses with a non-ASCII domain turned into its
    // IDNA form.
    request.sender = readMailAddress(account.UserAddress).address->text();
    request.recipient = readMailAddress(recipient).address->text();
    request.login = account.Login;
    request.caFile = account.CAFile;
    request.connectTimeoutSeconds = *connectLimit;
    request.sendTimeoutSeconds = *sendLimit;
    return request;
}

std::string messageFor(const SmtpRequest& request, const MailAccount& account,
                       const std::string& subject, const std::string& body) {
    MailMessageParts parts;
    parts.fromName = account.UserName;
    parts.fromAddress = request.sender;
    parts.to = request.recipient;
    parts.subject = subject;
    parts.body = body;
    parts.date = mailDate(std::chrono::system_clock::now());
    parts.messageId = newMessageId(request.sender, account.Domain);
    parts.mailer = mailerText();
    return buildMailMessage(parts);
}

// The command under the busy pointer: true when the mail went out. Each outcome is told here.
bool sendMail(const std::string& body, const MailAccount& account, const std::string& recipient,
              const std::string& subject, MailSessionUi& ui) {
    std::variant<SmtpRequest, std::string> prepared = requestFor(account, recipient);
    if (const std::string* warning = std::get_if<std::string>(&prepared)) {
        ui.showWarning(*warning);
        return false;
    }
    SmtpRequest& request = std::get<SmtpRequest>(prepared);
    const WipedOnExit wiped(request.password);

    if (!account.Login.empty() && account.Security == MailSecurity::None &&
        !ui.allowLoginInClear(account)) {
        ui.showInformation(LoginInClearRefusedText);
        return false;
    }
    if (!account.Login.empty()) {
        // Asked here, on the window thread, before the send starts: the send cannot ask.
        std::optional<std::string> password = ui.password(account);
        if (!password) {
            ui.showWarning("No password was given for the login \"" + account.Login +
                           "\", so the mail was not sent.");
            return false;
        }
        request.password = *password;
        wipe(*password);
    }
    request.message = messageFor(request, account, subject, body);

    MailResult result = ui.runWithProgress(
        [&request](MailProgress& progress) { return lookUpAndSend(request, progress); });
    wipe(request.password);
    if (result.errorNumber != 0 && !result.cancelled) {
        result.message =
            withMailServer(result.message, MailServerUse::Sending, request.server, request.port);
    }
    if (result.errorNumber == 0 && !result.cancelled) {
        ui.showInformation(MailSentText);
        return true;
    }
    if (result.cancelled) {
        ui.showInformation(result.message);
    } else {
        ui.showWarning(result.message);
    }
    return false;
}

}  // namespace

bool SendInternetMail(const std::string& body, const MailAccount& account,
                      const std::string& recipient, const std::string& subject, MailSessionUi& ui,
                      ErrorSink* errors) {
    const BusyPointer busy(ui);
    try {
        return sendMail(body, account, recipient, subject, ui);
    } catch (...) {
        const std::string description =
            describe(std::current_exception(), "An unexpected error occurred.");
        try {
            if (errors != nullptr) {
                errors->ReportError(description, Procedure);
            } else {
                ui.showWarning(description);
            }
        } catch (...) {
            // The reporter itself failed; there is nobody left to tell.
        }
        return false;
    }
}

}  // namespace varnel
