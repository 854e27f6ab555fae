#pragma once
// The worker of the reading dialog: reads the objects one after another
// through the archiver and reports each object's begin, progress, end or
// failure, and the end of the whole read, as signals (queued to the dialog).

#include <QThread>
#include <atomic>
#include <vector>

#include "app/shell/reading/SilenceWatch.h"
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

    // The next object is not begun. The object being read is read to its end
    // while it answers; once it has fallen silent (giveUpIfSilent) it is given
    // up at its next attempt, as at giveUp().
    void cancel();
    // After cancel(): gives the object being read up when its read has shown
    // no sign of life for longer than an attempt beyond its pace
    // (SilenceWatch). Asked from the dialog's thread again and again.
    void giveUpIfSilent();
    // The program ends: the object being read is given up at its next attempt
    // (nothing of it is stored; it is read whole next time), and the next one
    // is not begun.
    void giveUp();
    void OnProgress(int current, int total) override;

signals:
    void readObjectBegin(int serialNumber);
    void readObjectEnd(int serialNumber, bool batteryNormal);
    // Before readObjectEnd: the logger wrote over `count` records before any
    // read reached them.
    void readObjectWrittenOver(int serialNumber, int count);
    void readIteration(int current, int total, float quality);
    void readEnd();
    void readObjectError(int serialNumber);
    // The read failed as the user may not open the object's port.
    void readObjectPortDenied(int serialNumber, const QString& port);
    // The object was given up (cancel or giveUp): nothing of it was stored.
    void readObjectGivenUp(int serialNumber);
    // The object was read, but its battery request was given up.
    void readObjectEndBatteryUnknown(int serialNumber);

protected:
    void run() override;

private:
    // Reads the battery of the object just read and tells its end.
    void endObject(int serialNumber);

    Common::InterfacePtr<ArchiverService::IArchiver> archiver_;
    std::vector<CommonData::Device> objects_;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> givenUp_{false};
    SilenceWatch silence_;
    // The port of the object being read (worker thread only); its link
    // quality goes with each progress step.
    Common::InterfacePtr<Linkora::IDataStream> stream_;
};
