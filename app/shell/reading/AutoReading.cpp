#include "app/shell/reading/AutoReading.h"

#include <QTimer>

#include "app/shell/LetGoThreads.h"
#include "app/shell/reading/AutoReadThread.h"

AutoReading::AutoReading(QObject* parent) : QObject(parent), reader_(new AutoReadThread(this)), timer_(new QTimer(this))
{
    // A stopped reader ends at the next attempt of the object it reads, and one
    // without an archiver ends at once; only then may anyone else use the
    // archiver.
    connect(reader_, &QThread::finished, this, [this] {
        if (reader_->isFinished()) {
            timer_->stop();
            setState(State::Idle);
        }
    });
}

AutoReading::~AutoReading()
{
    blockSignals(true);
    stopForGood();
}

bool AutoReading::start(const Common::InterfacePtr<Vaultra::IDatabase>& database, const DatabaseSettings& settings)
{
    if (state_ != State::Idle || readerLetGo_ || !reader_->start(database, settings))
        return false;
    timer_->start(tickMs_);
    setState(State::Running);
    return true;
}

void AutoReading::stop()
{
    if (state_ != State::Running)
        return;
    timer_->stop();
    reader_->stop();
    // The window is not held up: the end of the reader makes it idle.
    setState(reader_->isFinished() ? State::Idle : State::Stopping);
}

void AutoReading::stopForGood()
{
    timer_->stop();
    if (!readerLetGo_) {
        reader_->stop();
        readerLetGo_ = !endedOrLetGo(*reader_, threadEndLimit());
    }
    setState(State::Idle);
}

void AutoReading::countDown()
{
    timer_->stop();
    reader_->updateTimes();
    timer_->start(tickMs_);
}

void AutoReading::setState(State state)
{
    if (state_ == state)
        return;
    state_ = state;
    emit stateChanged();
}
