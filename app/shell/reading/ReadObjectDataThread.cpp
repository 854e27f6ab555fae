#include "app/shell/reading/ReadObjectDataThread.h"

#include "app/views/NarrowText.h"
#include "database/WaitStop.h"
#include "devices/DeviceFactory.h"
#include "devices/StopScope.h"
#include "devices/StreamFactory.h"

ReadObjectDataThread::ReadObjectDataThread(Common::InterfacePtr<ArchiverService::IArchiver> archiver,
                                           const std::vector<CommonData::Device>& objects, QObject* parent)
    : QThread(parent), archiver_(archiver), objects_(objects)
{
    archiver_->Connect(this);
}

ReadObjectDataThread::~ReadObjectDataThread() noexcept
{
    // Before this object is half gone, so a progress step under way elsewhere
    // never reaches it.
    archiver_->Disconnect(this);
}

void ReadObjectDataThread::cancel()
{
    cancelled_ = true;
}

void ReadObjectDataThread::giveUpIfSilent()
{
    if (cancelled_ && silence_.silent())
        givenUp_ = true;
}

void ReadObjectDataThread::giveUp()
{
    givenUp_ = true;
    cancelled_ = true;
}

void ReadObjectDataThread::OnProgress(int current, int total)
{
    silence_.sign();
    const float quality = stream_ ? stream_->GetCommQuality() : 0.0f;
    emit readIteration(current, total, quality);
}

void ReadObjectDataThread::endObject(int serialNumber)
{
    Common::InterfacePtr<Linkora::IDevice> device(
        Linkora::DeviceFactory::CreateInstance(unsigned(serialNumber), stream_));
    const bool normal = device && device->GetBatteryState();
    // A request given up says nothing of the battery.
    if (givenUp_)
        emit readObjectEndBatteryUnknown(serialNumber);
    else
        emit readObjectEnd(serialNumber, normal);
}

void ReadObjectDataThread::run()
{
    // Also the battery's requests after a read, and an attach of the
    // archiver's that waits for the database's folder.
    Linkora::StopScope deviceStop(&givenUp_);
    Vaultra::WaitStop waitStop(&givenUp_);
    for (const CommonData::Device& object : objects_) {
        silence_.begin();
        emit readObjectBegin(object.SN);
        // A port that cannot be opened here is opened by the archiver itself;
        // the link quality then reads 0.
        stream_ = Linkora::StreamFactory::CreateCOMPortInstance(object.COMPort.c_str(), object.BaudRate);
        const bool denied = !stream_ && Linkora::StreamFactory::GetLastOpenStatus() == Linkora::streamAccessDenied;
        const bool read = archiver_->ArchiveDeviceUntilStopped(object, givenUp_);
        silence_.sign();
        const int writtenOver = read ? archiver_->GetWrittenOverCount(object.SN) : 0;
        if (writtenOver > 0)
            emit readObjectWrittenOver(object.SN, writtenOver);
        if (read)
            endObject(object.SN);
        else if (givenUp_)
            emit readObjectGivenUp(object.SN);
        else if (denied)
            emit readObjectPortDenied(object.SN, fromNarrow(object.COMPort));
        else
            emit readObjectError(object.SN);
        if (cancelled_)
            break;
    }
    emit readEnd();
}
