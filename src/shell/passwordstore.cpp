/*
 * Looks up, saves and removes account passwords, first in a map in memory and then in a keyring
 * reached through a separately loaded library. Keyring requests pass through ask(), which records
 * the latest error and notes a timeout; after a timeout, later calls skip the keyring and use
 * memory alone. An account without a login is never looked up or stored.
 */
#include "shell/passwordstore.h"
#include "mail/secrets.h"

#include "mail/modulelibrary.h"
#include "shell/keyringmodule.h"

namespace varnel {

// The library object is static: the first call creates it and later calls share it. The error text
// is written only when the result is null.
const KeyringModule* keyringModule(QString& error) {
    static ModuleLibrary library(KeyringModuleFile, KeyringModuleEntry);
    const KeyringModule* module = moduleTable<KeyringModule>(library);
    if (module == nullptr) {
        error = QString::fromStdString(library.error());
    }
    return module;
}

namespace {

using Outcome = KeyringAnswer::Outcome;

}  // namespace

PasswordStore::PasswordStore(std::chrono::milliseconds timeLimit) : m_timeLimit(timeLimit) {}

// Login "ann" on server "host" gives "ann@host". Accounts that agree in both share one password
// and one permission to go in clear, whatever else differs.
QString PasswordStore::keyFor(const MailAccount& account) {
    return QString::fromStdString(account.Login) + QLatin1Char('@') +
           QString::fromStdString(account.Server);
}

template <typename Request>
KeyringAnswer PasswordStore::ask(Request request) {
    KeyringAnswer answer;
    const KeyringModule* keyring = keyringModule(answer.error);
    if (keyring == nullptr) {
        // Without its library the keyring cannot answer, as when no keyring service runs.
        answer.outcome = Outcome::Failed;
    } else {
        answer = request(*keyring);
    }
    m_lastError = answer.error;
    if (answer.outcome == Outcome::TimedOut) {
        m_keyringHangs = true;
    }
    return answer;
}

std::optional<QString> PasswordStore::find(const MailAccount& account) {
    if (account.Login.empty()) {
        return std::nullopt;
    }
    // A password is about to be in memory, from the keyring or, failing that, the prompt: no
    // crash from here on writes it into a core file.
    keepSecretsOutOfCoreFiles();
    const QString key = keyFor(account);
    // Memory comes first, so a password already known is returned even when the keyring hangs.
    if (const auto it = m_memory.find(key); it != m_memory.end()) {
        return it->second;
    }
    if (m_keyringHangs) {
        return std::nullopt;
    }
    const KeyringAnswer answer =
        ask([&](const KeyringModule& keyring) { return keyring.read(key, m_timeLimit); });
    switch (answer.outcome) {
        case Outcome::Done:
            m_keyringAnswered = true;
            m_memory[key] = answer.password;
            return answer.password;
        case Outcome::NotFound:
            // Having no entry still counts as an answer: the keyring works. The caller gets the
            // same empty result as after a failure, and m_keyringAnswered tells the two apart.
            m_keyringAnswered = true;
            return std::nullopt;
        case Outcome::TimedOut:
        case Outcome::Failed:
            break;
    }
    m_keyringAnswered = false;
    return std::nullopt;
}

bool PasswordStore::store(const MailAccount& account, const QString& password) {
    if (account.Login.empty()) {
        return false;
    }
    keepSecretsOutOfCoreFiles();
    const QString key = keyFor(account);
    // Kept before the keyring is tried, so find() returns this password even when the result here
    // is false, which says only that the keyring did not save it.
    m_memory[key] = password;
    if (m_keyringHangs) {
        return false;
    }
    const KeyringAnswer answer = ask(
        [&](const KeyringModule& keyring) { return keyring.write(key, password, m_timeLimit); });
    m_keyringAnswered = answer.outcome == Outcome::Done;
    return m_keyringAnswered;
}

// Memory only: the keyring is not asked to save this password.
void PasswordStore::remember(const MailAccount& account, const QString& password) {
    if (!account.Login.empty()) {
        keepSecretsOutOfCoreFiles();
        m_memory[keyFor(account)] = password;
    }
}

bool PasswordStore::mayGoInClear(const MailAccount& account) const {
    return m_inClear.count(keyFor(account)) != 0;
}

void PasswordStore::letGoInClear(const MailAccount& account) {
    m_inClear.insert(keyFor(account));
}

void PasswordStore::forget(const MailAccount& account) {
    if (account.Login.empty()) {
        return;
    }
    const QString key = keyFor(account);
    m_memory.erase(key);
    if (m_keyringHangs) {
        return;
    }
    const KeyringAnswer answer =
        ask([&](const KeyringModule& keyring) { return keyring.remove(key, m_timeLimit); });
    // Nothing to remove is as good an answer as a removal, since either way the keyring responded.
    m_keyringAnswered = answer.outcome == Outcome::Done || answer.outcome == Outcome::NotFound;
}

}  // namespace varnel
