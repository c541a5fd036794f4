/*
 * Passes inbox reading and mark-as-seen calls on to a module reached through a function table, and
 * turns a module that can't be had into an ordinary failed result. The server look-up, account and
 * port helpers work without that module. The look-up writes the address into the request, which
 * the two module calls then take as const.
 */
#include "mail/imapclient.h"

#include <exception>
#include <string>
#include <variant>

#include "core/errorlog.h"
#include "mail/imapmodule.h"
#include "mail/mailerrors.h"
#include "mail/modulelibrary.h"
#include "mail/serverlookup.h"

namespace varnel {

namespace {

// One library object serves both the table look-up and the error text, so the error told belongs
// to the load that failed.
ModuleLibrary& imapLibrary() {
    static ModuleLibrary library(ImapModuleFile, ImapModuleEntry);
    return library;
}

}  // namespace

const ImapModule* imapModule() {
    return moduleTable<ImapModule>(imapLibrary());
}

std::string imapModuleError() {
    return imapLibrary().error();
}

// An empty optional means success, with request.address filled in; a value is the failure to
// report. Exceptions become such a failure too.
std::optional<MailResult> lookUpImapServer(ImapRequest& request, MailProgress& progress) {
    try {
        std::variant<std::string, MailResult> found = lookUpMailServer(
            request.server, request.connectTimeoutSeconds, progress, FetchCancelledText);
        if (const MailResult* failure = std::get_if<MailResult>(&found)) {
            return *failure;
        }
        request.address = std::get<std::string>(std::move(found));
        return std::nullopt;
    } catch (...) {
        return MailResult{
            -1, "The inbox could not be read: " + describe(std::current_exception()) + ".", false};
    }
}

InboxReading readInbox(const ImapRequest& request, const ImapSearch& search,
                       MailProgress& progress) {
    const ImapModule* module = imapModule();
    if (module == nullptr) {
        InboxReading reading;
        reading.result =
            MailResult{-1, "The inbox could not be read: " + imapModuleError() + ".", false};
        return reading;
    }
    return module->readInbox(request, search, progress);
}

MailResult markMailSeen(const ImapRequest& request, std::uint32_t uidValidity, std::uint32_t uid,
                        MailProgress& progress) {
    const ImapModule* module = imapModule();
    if (module == nullptr) {
        return MailResult{-1, "The mail could not be marked as read: " + imapModuleError() + ".",
                          false};
    }
    return module->markMailSeen(request, uidValidity, uid, progress);
}

// Only an empty server or login falls back to the account's general one; port and security are
// taken as they stand.
MailAccount incomingAccount(const MailAccount& account) {
    MailAccount incoming = account;
    incoming.Server = account.ImapServer.empty() ? account.Server : account.ImapServer;
    incoming.Port = account.ImapPort;
    incoming.Security = account.ImapSecurity;
    incoming.Login = account.ImapLogin.empty() ? account.Login : account.ImapLogin;
    return incoming;
}

// Expects the result of incomingAccount, since it reads Port and Security: with SslTls the usual
// port is 993, otherwise 143.
std::optional<int> imapPort(const MailAccount& incoming) {
    const std::optional<long> port =
        incoming.Port.orUsual(incoming.Security == MailSecurity::SslTls ? 993 : 143);
    return port ? std::optional<int>(static_cast<int>(*port)) : std::nullopt;
}

}  // namespace varnel
