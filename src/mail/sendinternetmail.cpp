#include "mail/sendinternetmail.h"

#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <variant>

#include "mail/mailaddress.h"
#include "mail/mailerrors.h"
#include "mail/mailmessage.h"
#include "mail/serverlookup.h"
#include "mail/smtpclient.h"

namespace varnel {

namespace {

constexpr const char* Procedure = "SendInternetMail";
constexpr long DefaultConnectSeconds = 30;
constexpr long DefaultSendSeconds = 120;

std::string describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "An unexpected error occurred.";
    }
}

// Overwrites a secret before its memory is given back.
void wipe(std::string& secret) {
    volatile char* p = secret.data();
    for (std::size_t i = 0; i < secret.size(); ++i) {
        p[i] = '\0';
    }
    secret.clear();
}

// The look-up and the session, run off the window thread: they touch only `request` and the
// progress channel.
SmtpResult lookUpAndSend(SmtpRequest& request, SmtpProgress& progress) {
    try {
        std::variant<std::string, SmtpResult> found = lookUpMailServer(
            request.server, request.connectTimeoutSeconds, progress, CancelledText);
        if (const SmtpResult* failure = std::get_if<SmtpResult>(&found)) {
            return *failure;
        }
        request.address = std::get<std::string>(std::move(found));
        return sendSmtp(request, progress);
    } catch (...) {
        return SmtpResult{-1, "The mail could not be sent: " + describe(std::current_exception()),
                          false};
    }
}

}  // namespace

bool SendInternetMail(const std::string& body, const MailAccount& account,
                      const std::string& recipient, const std::string& subject, SmtpUi& ui,
                      const MailErrorSink& reportError) {
    auto report = [&](const std::exception_ptr& error) {
        const std::string description = describe(error);
        try {
            if (reportError) {
                reportError(description, Procedure);
            } else {
                ui.showWarning(description);
            }
        } catch (...) {
            // The reporter itself failed; there is nobody left to tell.
        }
    };
    // Each step is watched on its own: a failure is reported and the next step goes on.
    auto attempt = [&](auto&& step) -> bool {
        try {
            step();
            return true;
        } catch (...) {
            report(std::current_exception());
            return false;
        }
    };

    attempt([&] { ui.setBusyPointer(true); });

    bool sent = false;
    std::optional<std::string> warning;
    SmtpRequest request;
    bool ready = attempt([&] {
        const std::optional<int> port = smtpPort(account);
        const std::optional<long> connectLimit =
            account.ConnectTimeout.orUsual(DefaultConnectSeconds);
        const std::optional<long> sendLimit = account.SendTimeout.orUsual(DefaultSendSeconds);
        if (!port) {
            warning = "The port \"" + account.Port.text() +
                      "\" of the mail setup is not a number from 1 to 65535, so the mail was "
                      "not sent.";
        } else if (!connectLimit || !sendLimit) {
            warning = "The time limit \"" +
                      (!connectLimit ? account.ConnectTimeout : account.SendTimeout).text() +
                      "\" of the mail setup is not a number of seconds from 1 to 86400, so the "
                      "mail was not sent.";
        } else if (std::optional<SmtpResult> problem =
                       envelopeProblem(account.UserAddress, recipient)) {
            warning = problem->message;
        } else {
            request.server = account.Server;
            request.port = *port;
            request.security = account.Security;
            request.domain = account.Domain;
            // The envelope and the headers carry the addresses with a non-ASCII domain turned
            // into its IDNA form.
            request.sender = readMailAddress(account.UserAddress).address->text();
            request.recipient = readMailAddress(recipient).address->text();
            request.login = account.Login;
            request.caFile = account.CAFile;
            request.connectTimeoutSeconds = *connectLimit;
            request.sendTimeoutSeconds = *sendLimit;
        }
    });
    ready = ready && !warning;

    bool declined = false;
    if (ready && !account.Login.empty() && account.Security == MailSecurity::None) {
        ready = attempt([&] { declined = !ui.allowLoginInClear(account); }) && !declined;
    }

    if (ready && !account.Login.empty()) {
        // Asked here, on the window thread, before the send starts: the send cannot ask.
        ready = attempt([&] {
            std::optional<std::string> password = ui.password(account);
            if (!password) {
                warning = "No password was given for the login \"" + account.Login +
                          "\", so the mail was not sent.";
                return;
            }
            request.password = *password;
            wipe(*password);
        });
        ready = ready && !warning;
    }

    if (ready) {
        ready = attempt([&] {
            MailMessageParts parts;
            parts.fromName = account.UserName;
            parts.fromAddress = request.sender;
            parts.to = request.recipient;
            parts.subject = subject;
            parts.body = body;
            parts.date = mailDate(std::chrono::system_clock::now());
            parts.messageId = newMessageId(request.sender, account.Domain);
            parts.mailer = mailerText();
            request.message = buildMailMessage(parts);
        });
    }

    if (ready) {
        std::optional<SmtpResult> result;
        attempt([&] {
            result = ui.runWithProgress(
                [&request](SmtpProgress& progress) { return lookUpAndSend(request, progress); });
        });
        wipe(request.password);
        if (result) {
            attempt([&] {
                if (result->errorNumber == 0 && !result->cancelled) {
                    sent = true;
                    ui.showInformation(MailSentText);
                } else if (result->cancelled) {
                    ui.showInformation(result->message);
                } else {
                    ui.showWarning(result->message);
                }
            });
        }
    } else if (warning) {
        attempt([&] { ui.showWarning(*warning); });
    } else if (declined) {
        attempt([&] { ui.showInformation(LoginInClearRefusedText); });
    }
    wipe(request.password);

    attempt([&] { ui.setBusyPointer(false); });
    return sent;
}

}  // namespace varnel
