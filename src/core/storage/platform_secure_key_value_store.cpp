#include "core/storage/platform_secure_key_value_store.h"

#include "core/async/shared_result.h"

#include <QtCore/QCoreApplication>
#include <qt6keychain/keychain.h>

namespace {

struct JobOutcome
{
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QString text;
};

// Runs a configured job to its end. The outcome is taken inside the finished signal, and the job is
// deleted on a later turn, so nothing touches it after it is gone.
QCoro::Task<JobOutcome> runJob(QKeychain::Job *job)
{
    SharedResult<JobOutcome> done;
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [done](QKeychain::Job *finished) mutable {
        JobOutcome outcome;
        outcome.error = finished->error();
        outcome.errorString = finished->errorString();
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(finished)) {
            outcome.text = read->textData();
        }
        finished->deleteLater();
        done.setValue(outcome);
    });
    job->start();
    // The job starts itself on the next turn of the event loop; delivered now, its talk with the
    // credential store (which waits on the store's connection and session set-up) begins at once,
    // not after whatever this turn still does (at start-up: the theme and the start-up screen).
    QCoreApplication::sendPostedEvents(job, QEvent::MetaCall);
    co_return co_await done;
}

[[noreturn]] void fail(const JobOutcome &outcome)
{
    throw SecureStoreError(int(outcome.error), outcome.errorString);
}

} // namespace

SecureStoreError::SecureStoreError(int code, QString message)
    : m_code(code)
    , m_message(std::move(message))
    , m_utf8(QStringLiteral("Secure store error %1: %2").arg(code).arg(m_message).toUtf8())
{}

PlatformSecureKeyValueStore::PlatformSecureKeyValueStore(QString service)
    : m_service(std::move(service))
{}

QString PlatformSecureKeyValueStore::defaultService()
{
    return QStringLiteral("CorvaneErpDesktop");
}

QCoro::Task<std::optional<QString>> PlatformSecureKeyValueStore::read(QString key)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    const JobOutcome outcome = co_await runJob(job);
    if (outcome.error == QKeychain::EntryNotFound) {
        co_return std::nullopt;
    }
    if (outcome.error != QKeychain::NoError) {
        fail(outcome);
    }
    co_return outcome.text;
}

QCoro::Task<void> PlatformSecureKeyValueStore::write(QString key, QString value)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    const JobOutcome outcome = co_await runJob(job);
    if (outcome.error != QKeychain::NoError) {
        fail(outcome);
    }
}

QCoro::Task<void> PlatformSecureKeyValueStore::remove(QString key)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    const JobOutcome outcome = co_await runJob(job);
    // Deleting what is not there leaves the store as asked.
    if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound) {
        fail(outcome);
    }
}
