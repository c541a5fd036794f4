/*
 * Gets a mail session its account and the password of its login before the session starts. A
 * password that cannot be had comes back as available == false with the reason already told, so a
 * caller checks that flag first; an account without a login is available with no password.
 */
#include "mailcommandsetup.h"

#include "mail/secrets.h"
#include "passwordinput.h"

namespace varnel::cli {

MailAccount& loadSessionAccount(CliSession& session) {
    MailAccount& account = session.session().MailAccount;
    account = loadMailAccount(session.session().settings());
    return account;
}

LoginPassword loginPassword(CliSession& session, const std::string& path, const std::string& login,
                            bool passwordStdin, const std::string& notDone) {
    LoginPassword result;
    if (login.empty()) {
        return result;
    }
    if (!passwordStdin) {
        session.tell(path, "the mail account logs in as \"" + login +
                               "\", and the command line cannot reach the desktop keyring that "
                               "holds its password; give the password on standard input with "
                               "--password-stdin");
        result.available = false;
        return result;
    }
    // Before the password is in memory: a crash from here on writes no core file with it.
    keepSecretsOutOfCoreFiles();
    PasswordLine line = passwordFromStdin();
    if (line.tooLong) {
        session.tell(path, "the line on standard input is longer than " +
                               std::to_string(MaxPasswordBytes) +
                               " bytes, which no password is; nothing was " + notDone);
        result.available = false;
        return result;
    }
    // Moving out of an optional leaves it holding a moved-from string, which may still have
    // characters in its buffer, so that string is wiped too.
    result.password = std::move(line.password);
    if (line.password) {
        wipeSecret(*line.password);
    }
    // An empty line counts as a password of no characters and passes; input that ends at once is
    // caught here.
    if (!result.password) {
        session.tell(path, "no password arrived on standard input; nothing was " + notDone);
        result.available = false;
    }
    return result;
}

}  // namespace varnel::cli
