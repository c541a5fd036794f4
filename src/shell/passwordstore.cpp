#include "shell/passwordstore.h"

#include <qt6keychain/keychain.h>
#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace varnel {

namespace {

const QString ServiceName = QStringLiteral("Varnel");

enum class JobOutcome { Done, NotFound, Failed, TimedOut };

// Runs a keyring job to its end or to the time limit. The jobs answer through the event loop, so a
// local loop waits for them; input events stay queued meanwhile, so that no button acts twice
// while the keyring thinks. A job still running at the time limit deletes itself when it ends.
JobOutcome runJob(QKeychain::Job& job, std::chrono::milliseconds limit, QString& error) {
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool finished = false;
    const auto done = QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    job.start();
    timer.start(limit);
    if (!finished) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    QObject::disconnect(done);
    if (!finished) {
        error = QStringLiteral("The keyring did not answer in time.");
        return JobOutcome::TimedOut;
    }
    switch (job.error()) {
        case QKeychain::NoError:
            error.clear();
            return JobOutcome::Done;
        case QKeychain::EntryNotFound:
            error.clear();
            return JobOutcome::NotFound;
        default:
            error = job.errorString();
            return JobOutcome::Failed;
    }
}

// Jobs are owned here until they end; one that outlives its time limit is let go and deletes
// itself once it finishes.
template <class JobType>
struct JobHolder {
    explicit JobHolder(const QString& key) : job(new JobType(ServiceName)) {
        job->setAutoDelete(false);
        // Never let the library fall back to a plain settings file.
        job->setInsecureFallback(false);
        job->setKey(key);
    }
    ~JobHolder() {
        if (released) {
            job->setAutoDelete(true);
        } else {
            delete job;
        }
    }
    JobHolder(const JobHolder&) = delete;
    JobHolder& operator=(const JobHolder&) = delete;

    JobType* job;
    bool released = false;
};

}  // namespace

PasswordStore::PasswordStore(std::chrono::milliseconds timeLimit) : m_timeLimit(timeLimit) {}

QString PasswordStore::keyFor(const MailAccount& account) {
    return QString::fromStdString(account.Login) + QLatin1Char('@') +
           QString::fromStdString(account.Server);
}

std::optional<QString> PasswordStore::find(const MailAccount& account) {
    if (account.Login.empty()) {
        return std::nullopt;
    }
    const QString key = keyFor(account);
    if (const auto it = m_memory.find(key); it != m_memory.end()) {
        return it->second;
    }
    if (m_keyringHangs) {
        return std::nullopt;
    }
    JobHolder<QKeychain::ReadPasswordJob> holder(key);
    const JobOutcome outcome = runJob(*holder.job, m_timeLimit, m_lastError);
    switch (outcome) {
        case JobOutcome::Done: {
            m_keyringAnswered = true;
            QString password = holder.job->textData();
            m_memory[key] = password;
            return password;
        }
        case JobOutcome::NotFound:
            m_keyringAnswered = true;
            return std::nullopt;
        case JobOutcome::TimedOut:
            holder.released = true;
            m_keyringHangs = true;
            break;
        case JobOutcome::Failed:
            break;
    }
    m_keyringAnswered = false;
    return std::nullopt;
}

bool PasswordStore::store(const MailAccount& account, const QString& password) {
    if (account.Login.empty()) {
        return false;
    }
    const QString key = keyFor(account);
    m_memory[key] = password;
    if (m_keyringHangs) {
        return false;
    }
    JobHolder<QKeychain::WritePasswordJob> holder(key);
    holder.job->setTextData(password);
    const JobOutcome outcome = runJob(*holder.job, m_timeLimit, m_lastError);
    if (outcome == JobOutcome::Done) {
        m_keyringAnswered = true;
        return true;
    }
    if (outcome == JobOutcome::TimedOut) {
        holder.released = true;
        m_keyringHangs = true;
    }
    m_keyringAnswered = false;
    return false;
}

void PasswordStore::remember(const MailAccount& account, const QString& password) {
    if (!account.Login.empty()) {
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
    JobHolder<QKeychain::DeletePasswordJob> holder(key);
    const JobOutcome outcome = runJob(*holder.job, m_timeLimit, m_lastError);
    if (outcome == JobOutcome::TimedOut) {
        holder.released = true;
        m_keyringHangs = true;
    }
    m_keyringAnswered = outcome == JobOutcome::Done || outcome == JobOutcome::NotFound;
}

}  // namespace varnel
