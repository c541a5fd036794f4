/*
 * Turns account settings into a checked port and time limit, and hands a send request to the SMTP
 * module's function table. Empty settings get a default, while text that is no number in range
 * gives nullopt, so a caller can tell the two apart. Without the table, sending returns a result
 * with code -1 and the library's error text.
 */
#include "mail/smtpclient.h"

#include <charconv>

#include "mail/modulelibrary.h"
#include "mail/smtpmodule.h"

namespace varnel {

namespace {

ModuleLibrary& smtpLibrary() {
    // Built on the first call and then kept, so the table and the error text come from the same
    // object.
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
    if (account.Port.empty()) {
        switch (account.Security) {
            case MailSecurity::StartTls:
                return 587;
            case MailSecurity::SslTls:
                return 465;
            case MailSecurity::None:
                return 25;
        }
        return 587;
    }
    int port = 0;
    const char* first = account.Port.data();
    const char* last = first + account.Port.size();
    const auto [end, error] = std::from_chars(first, last, port);
    // from_chars stops at the first character it cannot use, so "25x" parses as 25 and only the
    // check of the end rejects it.
    if (error != std::errc() || end != last || port < 1 || port > 65535) {
        return std::nullopt;
    }
    return port;
}

std::optional<long> timeLimitSeconds(const std::string& text, long fallback) {
    if (text.empty()) {
        return fallback;
    }
    long seconds = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [end, error] = std::from_chars(first, last, seconds);
    if (error != std::errc() || end != last || seconds < 1 || seconds > 86400) {
        return std::nullopt;
    }
    return seconds;
}

SmtpResult sendSmtp(const SmtpRequest& request, SmtpProgress& progress) {
    const SmtpModule* module = smtpModule();
    if (module == nullptr) {
        return SmtpResult{-1, "The mail could not be sent: " + smtpModuleError() + ".", false};
    }
    return module->send(request, progress);
}

}  // namespace varnel
