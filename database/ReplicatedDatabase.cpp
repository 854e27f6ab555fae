#include "database/ReplicatedDatabase.h"

#include "database/replication/NewRecords.h"
#include "database/replication/ReplicatedTables.h"

namespace Vaultra {

using Common::Tracing::Trace;
using Common::Tracing::TraceMessage;

namespace {

// A device the destination has already is left as it is. Its group comes
// along when the destination lacks it; a device whose group is gone goes
// over without one, under the pseudo-group's name, which no stored group
// bears.
bool CopyDevice(IDatabase& source, IDatabase& dest, int sn)
{
    CommonData::Device device;
    device.SN = sn;
    if (dest.GetDevice(device))
        return true;
    device = CommonData::Device();
    device.SN = sn;
    if (!source.GetDevice(device))
        return false;
    bool copied = true;
    if (device.Group.empty()) {
        device.Group = AllGroupsName;
    } else {
        CommonData::DeviceGroup group;
        group.Name = device.Group;
        if (!dest.GetGroup(group)) {
            group = CommonData::DeviceGroup();
            group.Name = device.Group;
            copied = source.GetGroup(group) && dest.AddGroup(group);
        }
    }
    return dest.AddDevice(device) && copied;
}

// The destination's journal read position becomes the source's. Values the
// destination reads already are not written again, so a device the source
// never read gets no bookkeeping row there. The setters report nothing, so
// what the destination reads back tells whether they worked. A source value
// that cannot be read copies nothing: 0 would send a reader of the copy back
// to the start of the journal.
bool CopyBookkeeping(IDatabase& source, IDatabase& dest, int sn)
{
    int session = 0, rotations = 0, frame = 0;
    if (!source.GetSessionID(sn, session) || !source.GetRotationCount(sn, rotations) || !source.GetFramePtr(sn, frame))
        return false;
    auto holds = [&] {
        int destSession = 0, destRotations = 0, destFrame = 0;
        return dest.GetSessionID(sn, destSession) && destSession == session &&
               dest.GetRotationCount(sn, destRotations) && destRotations == rotations &&
               dest.GetFramePtr(sn, destFrame) && destFrame == frame;
    };
    if (holds())
        return true;
    dest.SetSessionID(sn, session);
    dest.SetRotationCount(sn, rotations);
    dest.SetFramePtr(sn, frame);
    return holds();
}

}  // namespace

// Every step runs, also after one failed; the result is false when any did.
bool ReplicatedDatabase::ReplicateDevice(int sn, Common::InterfacePtr<IDatabase>& dest)
{
    Trace(this, TraceMessage, "Репликация данных устройства: %d", sn);
    IDatabase* destination = dest.Get();
    IDatabase& source = *this;
    if (!destination)
        return false;
    if (destination == &source)
        return true;

    bool replicated = CopyDevice(source, *destination, sn);
    auto step = [&replicated](bool done) { replicated = done && replicated; };
    step(Replication::CopyNewRecords<Replication::GPS>(source, *destination, sn));
    step(Replication::CopyNewRecords<Replication::Sys>(source, *destination, sn));
    step(Replication::CopyNewRecords<Replication::Diesel>(source, *destination, sn));
    step(Replication::CopyNewRecords<Replication::BitTag>(source, *destination, sn));
    step(Replication::CopyNewRecords<Replication::ByteTag>(source, *destination, sn));
    step(Replication::CopyNewRecords<Replication::IntTag>(source, *destination, sn));
    step(Replication::CopyNewRecords<Replication::FloatTag>(source, *destination, sn));
    step(CopyBookkeeping(source, *destination, sn));
    return replicated;
}

bool ReplicatedDatabase::Replicate(Common::InterfacePtr<IDatabase>& dest)
{
    Trace(this, TraceMessage, "Репликация базы данных");
    if (!dest.Get())
        return false;
    if (dest.Get() == static_cast<IDatabase*>(this))
        return true;
    std::vector<CommonData::Device> devices;
    bool replicated = GetDeviceList(devices);
    for (const CommonData::Device& device : devices)
        replicated = ReplicateDevice(device.SN, dest) && replicated;
    return replicated;
}

}  // namespace Vaultra
