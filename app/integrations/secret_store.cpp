/*
 * Stores named secrets through QtKeychain, with one file per secret as the fallback. Each public
 * operation checks the name, takes its turn in acquire, runs a keychain job in SystemFirst mode,
 * turns to the file where needed and ends with release. The _busy flag and the idle signal form
 * the queue, so a path that returns while the store still exists has to call release first, or
 * later operations would wait forever.
 */
#include "integrations/secret_store.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>

#include <qt6keychain/keychain.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

struct JobDeleter {
    // The coroutine may resume from within the job's own finished signal, where deleting the
    // sender at once would pull it away under the emission.
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};

template<typename JobT> using JobPtr = std::unique_ptr<JobT, JobDeleter>;

// The errors that mean no secret service answered, as opposed to one that refused.
bool noSecretService(QKeychain::Error error)
{
    // OtherError counts as no answer, so a write that meets it goes on to the file, whereas a
    // denied access makes write return false.
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented
        || error == QKeychain::OtherError;
}

bool isValidName(const QString &name)
{
    // The name becomes a file name in the fallback folder; the pattern has no dot or slash, so
    // "../prefs" is refused.
    static const QRegularExpression pattern(u"^[A-Za-z0-9_-]{1,64}$"_s);
    return pattern.match(name).hasMatch();
}

// Called before acquire, so that a throw for a bad name cannot leave the store marked busy.
void checkName(const QString &name)
{
    if (!isValidName(name))
        throw std::invalid_argument("SecretStore: invalid secret name");
}

} // namespace

SecretStore::SecretStore(QString serviceName, QString fallbackFolder, Mode mode, QObject *parent) :
    QObject(parent), _serviceName(std::move(serviceName)), _fallbackFolder(std::move(fallbackFolder)), _mode(mode)
{ }

SecretStore::~SecretStore() = default;

QCoro::Task<void> SecretStore::acquire()
{
    // A loop, not a single wait: idle wakes several waiters, the first takes the turn, and the
    // others find _busy set again and go back to waiting.
    while (_busy)
        co_await qCoro(this, &SecretStore::idle);
    _busy = true;
}

void SecretStore::release()
{
    // Cleared before the signal, so that a waiter woken by it finds the store free.
    _busy = false;
    emit idle();
}

QCoro::Task<std::optional<QString>> SecretStore::read(QString name)
{
    checkName(name);
    QPointer<SecretStore> self(this);
    co_await acquire();
    std::optional<QString> result;
    if (_mode == Mode::SystemFirst) {
        JobPtr<QKeychain::ReadPasswordJob> job(new QKeychain::ReadPasswordJob(_serviceName));
        // QtKeychain jobs delete themselves after finishing by default; here error and textData
        // are still read afterwards, and JobPtr owns the job.
        job->setAutoDelete(false);
        job->setKey(name);
        job->start();
        co_await qCoro(job.get(), &QKeychain::Job::finished);
        // The store may have been destroyed during the wait. Its members are then out of reach,
        // and there is no turn left to give back.
        if (!self)
            co_return std::nullopt;
        if (job->error() == QKeychain::NoError)
            result = job->textData();
        else if (job->error() != QKeychain::EntryNotFound && !noSecretService(job->error()))
            qWarning("SecretStore: the secret service refused to read: %s", qPrintable(job->errorString()));
    }
    // A secret written while no secret service answered stays readable from its file.
    if (!result)
        result = readFile(name);
    release();
    co_return result;
}

QCoro::Task<bool> SecretStore::write(QString name, QString secret)
{
    checkName(name);
    QPointer<SecretStore> self(this);
    co_await acquire();
    bool stored = false;
    if (_mode == Mode::SystemFirst) {
        JobPtr<QKeychain::WritePasswordJob> job(new QKeychain::WritePasswordJob(_serviceName));
        job->setAutoDelete(false);
        job->setKey(name);
        job->setTextData(secret);
        job->start();
        co_await qCoro(job.get(), &QKeychain::Job::finished);
        if (!self)
            co_return false;
        if (job->error() == QKeychain::NoError) {
            // The secret service holds it now; no copy may stay behind in a file.
            removeFile(name);
            stored = true;
        } else if (!noSecretService(job->error())) {
            // The service answered and refused (the user denied access): respect that.
            qWarning("SecretStore: the secret service refused to store: %s", qPrintable(job->errorString()));
            release();
            co_return false;
        }
    }
    if (!stored)
        stored = writeFile(name, secret);
    release();
    co_return stored;
}

QCoro::Task<void> SecretStore::remove(QString name)
{
    checkName(name);
    QPointer<SecretStore> self(this);
    co_await acquire();
    if (_mode == Mode::SystemFirst) {
        JobPtr<QKeychain::DeletePasswordJob> job(new QKeychain::DeletePasswordJob(_serviceName));
        job->setAutoDelete(false);
        job->setKey(name);
        job->start();
        co_await qCoro(job.get(), &QKeychain::Job::finished);
        if (!self)
            co_return;
    }
    // The file goes too, since read falls back to it and would otherwise bring the removed secret
    // back.
    removeFile(name);
    release();
}

QString SecretStore::filePath(const QString &name) const
{
    return QDir(_fallbackFolder).filePath(name);
}

std::optional<QString> SecretStore::readFile(const QString &name) const
{
    // A file that cannot be opened means no secret, while an empty file gives an empty text.
    QFile file(filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

bool SecretStore::writeFile(const QString &name, const QString &secret) const
{
    QDir folder(_fallbackFolder);
    if (!folder.exists() && !QDir().mkpath(_fallbackFolder))
        return false;
    QFile::setPermissions(_fallbackFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // QSaveFile writes to a temporary file and replaces the real one in commit, so a failed write
    // leaves the earlier secret in place and shows up as a false commit.
    QSaveFile file(filePath(name));
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning("SecretStore: cannot write a secret file: %s", qPrintable(file.errorString()));
        return false;
    }
    // Restrict the file before the secret goes into it.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return false;
    }
    file.write(secret.toUtf8());
    if (!file.commit()) {
        qWarning("SecretStore: cannot write a secret file: %s", qPrintable(file.errorString()));
        return false;
    }
    return true;
}

void SecretStore::removeFile(const QString &name) const
{
    QFile::remove(filePath(name));
}

} // namespace kirt
