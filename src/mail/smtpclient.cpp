/*
 * Hands a mail to the function table of the SMTP module and works out the port for an account. The
 * table lookup and the error text go through one shared library object, so the text belongs to the
 * lookup that gave null.
 */
#include "mail/smtpclient.h"

#include "mail/modulelibrary.h"
#include "mail/smtpmodule.h"

namespace varnel {

namespace {

ModuleLibrary& smtpLibrary() {
    static ModuleLibrary library(SmtpModuleFile, SmtpModuleEntry);
    return library;
}

}  // namespace

const SmtpModule* smtpModule() {
    return moduleTable<SmtpModule>(smtpLibrary());
}

std::string smtpModuleError() {
    return smtpLibrary().error();
}

std::optional<int> smtpPort(const MailAccount& account) {
    long usual = 587;
    switch (account.Security) {
        case MailSecurity::StartTls:
            break;
        case MailSecurity::SslTls:
            usual = 465;
            break;
        case MailSecurity::None:
            usual = 25;
            break;
    }
    // The security mode only supplies the fallback, such as 465 for SslTls; an empty result is
    // passed on to the caller.
    const std::optional<long> port = account.Port.orUsual(usual);
    return port ? std::optional<int>(static_cast<int>(*port)) : std::nullopt;
}

MailResult sendSmtp(const SmtpRequest& request, MailProgress& progress) {
    const SmtpModule* module = smtpModule();
    if (module == nullptr) {
        return MailResult{-1, "The mail could not be sent: " + smtpModuleError() + ".", false};
    }
    return module->send(request, progress);
}

}  // namespace varnel
