#include "app/shell/settings/PasswordStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <qt5keychain/keychain.h>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QSettings>
#include <QThread>
#include <functional>
#include <mutex>

#include "app/core/SettingsKeys.h"
#include "app/views/NarrowText.h"

namespace {

const char* const SecretService = "Norvath Lettrova";

// The one thread that speaks to the secret store, for the life of the
// application: the store's jobs run their steps on the thread of the first
// job, so every job runs there. Null without an application.
QObject* secretStoreAgent()
{
    static std::mutex mutex;
    static QThread* thread = nullptr;
    static QObject* agent = nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    if (!QCoreApplication::instance())
        return nullptr;
    if (!thread) {
        thread = new QThread;
        thread->setObjectName(QStringLiteral("secret store"));
        agent = new QObject;
        agent->moveToThread(thread);
        thread->start();
        // Ended with the application: a running thread must not be destroyed.
        qAddPostRoutine([] {
            std::lock_guard<std::mutex> lock(mutex);
            thread->quit();
            thread->wait();
            delete agent;
            delete thread;
            agent = nullptr;
            thread = nullptr;
        });
    }
    return agent;
}

// Runs a secret-store job to its end on the store's thread while the caller
// waits. Its jobs report asynchronously; waiting for them in an event loop on
// the caller's thread would run whatever else is queued there, the
// operator's commands included, in the middle of the caller's work.
template <class Job>
QKeychain::Error runJob(const char* key, const std::function<void(Job&)>& setUp,
                        const std::function<void(Job&)>& takeResult)
{
    QObject* agent = secretStoreAgent();
    if (!agent)
        return QKeychain::OtherError;
    QKeychain::Error error = QKeychain::OtherError;
    QMetaObject::invokeMethod(
        agent,
        [&] {
            Job job(QString::fromLatin1(SecretService));
            job.setAutoDelete(false);
            job.setKey(QString::fromLatin1(key));
            setUp(job);
            bool finished = false;
            QEventLoop loop;
            QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
                finished = true;
                loop.quit();
            });
            job.start();
            if (!finished)
                loop.exec();
            error = job.error();
            takeResult(job);
        },
        Qt::BlockingQueuedConnection);
    return error;
}

bool readSecret(const char* key, QString& password)
{
    QString read;
    const QKeychain::Error error = runJob<QKeychain::ReadPasswordJob>(
        key, [](QKeychain::ReadPasswordJob&) {}, [&](QKeychain::ReadPasswordJob& job) { read = job.textData(); });
    if (error != QKeychain::NoError)
        return false;
    password = read;
    return true;
}

bool writeSecret(const char* key, const QString& password)
{
    return runJob<QKeychain::WritePasswordJob>(
               key, [&](QKeychain::WritePasswordJob& job) { job.setTextData(password); },
               [](QKeychain::WritePasswordJob&) {}) == QKeychain::NoError;
}

// Made readable by its owner only before a password goes in, so that it is
// never readable by others, not even for a moment.
void restrictToOwner(const QString& fileName)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    const QByteArray path = QFile::encodeName(fileName);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        fchmod(fd, 0600);
        ::close(fd);
    }
}

void writeToFile(const char* key, const QString& password)
{
    QSettings settings(Settings::Organization, Settings::Application);
    restrictToOwner(settings.fileName());
    settings.setValue(key, password);
    settings.sync();
    // In case the file was replaced by a writer that did not keep its mode.
    restrictToOwner(settings.fileName());
}

}  // namespace

std::string readPassword(const char* key, const char* fallback)
{
    // A copy in the file is newer than the store's entry: writing to the
    // store removes the file's copy, so one is there only when a later
    // password had no store to go to. It moves into the store once one runs.
    QSettings settings(Settings::Organization, Settings::Application);
    if (settings.contains(QString::fromLatin1(key))) {
        const QString newer = settings.value(QString::fromLatin1(key)).toString();
        if (writeSecret(key, newer))
            settings.remove(QString::fromLatin1(key));
        return toNarrow(newer);
    }
    QString password;
    if (!readSecret(key, password))
        password = QString::fromUtf8(fallback);
    return toNarrow(password);
}

void writePassword(const char* key, const std::string& password)
{
    const QString text = fromNarrow(password);
    if (writeSecret(key, text)) {
        // No copy in clear stays behind from a time without a secret store.
        QSettings(Settings::Organization, Settings::Application).remove(key);
        return;
    }
    writeToFile(key, text);
}
