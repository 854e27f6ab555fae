#pragma once
// The worker of the reading dialog: reads the objects one after another
// through the archiver and reports each object's begin, progress, end or
// failure, and the end of the whole read, as signals (queued to the dialog).

#include <QThread>
#include <atomic>
#include <vector>

#include "archiver/IArchiver.h"
#include "common/CommonData.h"
#include "common/InterfacePtr.h"
#include "devices/IDataStream.h"
#include "devices/Progress.h"

class ReadObjectDataThread : public QThread, public ProgressCallbackImpl {
    Q_OBJECT

public:
    // Receives the archiver's progress from here on, on the worker thread.
    ReadObjectDataThread(Common::InterfacePtr<ArchiverService::IArchiver> archiver,
                         const std::vector<CommonData::Device>& objects, QObject* parent);
    ~ReadObjectDataThread() noexcept override;

    // The object being read is read to its end; the next one is not begun.
    void cancel();
    // The program ends: the object being read is given up at its next attempt
    // (nothing of it is stored; it is read whole next time), and the next one
    // is not begun.
    void giveUp();
    void OnProgress(int current, int total) override;

signals:
    void readObjectBegin(int serialNumber);
    void readObjectEnd(int serialNumber, bool batteryNormal);
    void readIteration(int current, int total, float quality);
    void readEnd();
    void readObjectError(int serialNumber);
    // The read failed as the user may not open the object's port.
    void readObjectPortDenied(int serialNumber, const QString& port);

protected:
    void run() override;

private:
    bool batteryNormal(int serialNumber);

    Common::InterfacePtr<ArchiverService::IArchiver> archiver_;
    std::vector<CommonData::Device> objects_;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> givenUp_{false};
    // The port of the object being read (worker thread only); its link
    // quality goes with each progress step.
    Common::InterfacePtr<Linkora::IDataStream> stream_;
};
