// The keyring requests with QtKeychain: what libvarnel-keyring.so holds.
#include <qt6keychain/keychain.h>
#include <QEventLoop>
#include <QTimer>

#include <type_traits>

#include "shell/keyringmodule.h"

namespace varnel {

namespace {

const QString ServiceName = QStringLiteral("Varnel");

using JobOutcome = KeyringAnswer::Outcome;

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

template <class JobType, class Prepare>
KeyringAnswer request(const QString& key, std::chrono::milliseconds limit, Prepare prepare) {
    JobHolder<JobType> holder(key);
    prepare(*holder.job);
    KeyringAnswer answer;
    answer.outcome = runJob(*holder.job, limit, answer.error);
    if (answer.outcome == JobOutcome::TimedOut) {
        holder.released = true;
    }
    if constexpr (std::is_same_v<JobType, QKeychain::ReadPasswordJob>) {
        if (answer.outcome == JobOutcome::Done) {
            answer.password = holder.job->textData();
        }
    }
    return answer;
}

KeyringAnswer readPassword(const QString& key, std::chrono::milliseconds limit) {
    return request<QKeychain::ReadPasswordJob>(key, limit, [](auto&) {});
}

KeyringAnswer writePassword(const QString& key, const QString& password,
                            std::chrono::milliseconds limit) {
    return request<QKeychain::WritePasswordJob>(
        key, limit, [&](QKeychain::WritePasswordJob& job) { job.setTextData(password); });
}

KeyringAnswer removePassword(const QString& key, std::chrono::milliseconds limit) {
    return request<QKeychain::DeletePasswordJob>(key, limit, [](auto&) {});
}

}  // namespace

}  // namespace varnel

extern "C" __attribute__((visibility("default"))) const varnel::KeyringModule*
varnel_keyring_module() {
    static const varnel::KeyringModule table{&varnel::readPassword, &varnel::writePassword,
                                             &varnel::removePassword};
    return &table;
}
