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
#include <map>
#include <mutex>

#include "app/shell/core/SettingsKeys.h"
#include "app/views/NarrowText.h"

namespace {

const char* const SecretService = "Norvath Lettrova";

// The value last read or written per key, for threads that may not reach the
// secret store themselves.
class KnownPasswords {
public:
    bool find(const std::string& key, std::string& password)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = values_.find(key);
        if (found == values_.end())
            return false;
        password = found->second;
        return true;
    }

    void remember(const std::string& key, const std::string& password)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        values_[key] = password;
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::string> values_;
};

KnownPasswords& knownPasswords()
{
    static KnownPasswords known;
    return known;
}

// Runs a secret-store job to its end; its jobs report asynchronously.
QKeychain::Error finish(QKeychain::Job& job)
{
    job.setAutoDelete(false);
    bool finished = false;
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    job.start();
    if (!finished)
        loop.exec();
    return job.error();
}

bool readSecret(const char* key, QString& password)
{
    QKeychain::ReadPasswordJob job(QString::fromLatin1(SecretService));
    job.setKey(QString::fromLatin1(key));
    if (finish(job) != QKeychain::NoError)
        return false;
    password = job.textData();
    return true;
}

bool writeSecret(const char* key, const QString& password)
{
    QKeychain::WritePasswordJob job(QString::fromLatin1(SecretService));
    job.setKey(QString::fromLatin1(key));
    job.setTextData(password);
    return finish(job) == QKeychain::NoError;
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

QString readFromFile(const char* key, const char* fallback)
{
    return QSettings(Settings::Organization, Settings::Application).value(key, QString::fromUtf8(fallback)).toString();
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

QString readOnThisThread(const char* key, const char* fallback)
{
    QString password;
    return readSecret(key, password) ? password : readFromFile(key, fallback);
}

void writeOnThisThread(const char* key, const QString& password)
{
    if (writeSecret(key, password)) {
        // No copy in clear stays behind from a time without a secret store.
        QSettings(Settings::Organization, Settings::Application).remove(key);
        return;
    }
    writeToFile(key, password);
}

// Runs `step` on the application's thread, waiting for it; false when there
// is no application to run it.
template <class Step>
bool onApplicationThread(Step step)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return false;
    if (QThread::currentThread() == application->thread())
        step();
    else
        QMetaObject::invokeMethod(application, step, Qt::BlockingQueuedConnection);
    return true;
}

}  // namespace

std::string readPassword(const char* key, const char* fallback)
{
    std::string password;
    const bool otherThread =
        QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread();
    if (otherThread && knownPasswords().find(key, password))
        return password;
    QString text;
    if (!onApplicationThread([&] { text = readOnThisThread(key, fallback); }))
        text = readFromFile(key, fallback);
    password = toNarrow(text);
    knownPasswords().remember(key, password);
    return password;
}

void writePassword(const char* key, const std::string& password)
{
    const QString text = fromNarrow(password);
    if (!onApplicationThread([&] { writeOnThisThread(key, text); }))
        writeToFile(key, text);
    knownPasswords().remember(key, password);
}
