#pragma once
// Automatic reading as the main window runs it: the reader thread, the timer
// that counts its countdowns down once a second, and whether it is idle,
// running, or stopping (asked to stop, and giving up the object it reads at
// the next attempt).

#include <QObject>

#include "archiver/IArchiver.h"
#include "common/InterfacePtr.h"
#include "database/IDatabase.h"

class AutoReadThread;
class QTimer;

class AutoReading : public QObject {
    Q_OBJECT

public:
    enum class State { Idle, Running, Stopping };

    explicit AutoReading(QObject* parent);
    // Stops for good.
    ~AutoReading() override;

    State state() const { return state_; }
    // Starts reading the objects of `database`, the archiver given `settings`
    // (those `database` was opened with), and the countdown timer. False,
    // starting nothing, unless idle and given a database.
    bool start(const Common::InterfacePtr<Vaultra::IDatabase>& database, const DatabaseSettings& settings);
    // Stops the timer and asks the reader to stop, without waiting for it: a
    // reader still reading is stopping until it ends. Nothing while idle.
    void stop();
    // Stops and waits for the reader to end, which it does at the next
    // attempt of the object it reads, but no longer than threadEndLimit(): a
    // reader still reading then is let go (LetGoThreads.h) and is no longer
    // this object's.
    void stopForGood();
    // One tick of the timer: the countdowns go down a second, and the next
    // second starts.
    void countDown();

    QTimer* timer() const { return timer_; }
    AutoReadThread* reader() const { return reader_; }
    // The tick (1000 ms).
    void setTickMs(int ms) { tickMs_ = ms; }

signals:
    void stateChanged();

private:
    void setState(State state);

    AutoReadThread* reader_;
    // The reader was let go: it is left alone from then on.
    bool readerLetGo_ = false;
    QTimer* timer_;
    State state_ = State::Idle;
    int tickMs_ = 1000;
};
