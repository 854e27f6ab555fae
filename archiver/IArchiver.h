#pragma once
// The archiver: copies the new journal records of a logger into the database
// and keeps the read position there, so that every record reaches the database
// once. One archiver per process (ArchiverFactory), on the caller's thread.

#include <atomic>
#include <string>

#include "archiver/ArchiverApi.h"
#include "common/CommonData.h"
#include "common/Ref.h"
#include "common/Tracing.h"
#include "devices/Progress.h"

// How the archiver reaches its database.
struct DatabaseSettings {
    // Local: the Firebird server, empty to open the file with the embedded
    // engine; SOAP: the endpoint URL; CORBA: the naming-service host.
    std::string server;
    int port = 0;  // CORBA: the naming-service port
    std::string database;
    std::string user;
    std::string password;
    int connectionType = 0;  // ConnectionType
};

// Whether both settings reach the same database the same way.
inline bool SameDatabase(const DatabaseSettings& a, const DatabaseSettings& b)
{
    return a.connectionType == b.connectionType && a.server == b.server && a.port == b.port &&
           a.database == b.database && a.user == b.user && a.password == b.password;
}

namespace ArchiverService {

enum ConnectionType {
    connectionLocal = 0,
    connectionSOAP = 1,
    connectionCORBA = 2,
};

// Progress of a device's journal read reaches the archiver's own receivers.
class ARCHIVER_API IArchiver : public virtual Common::IRef,
                               public virtual IProgressCaller,
                               public virtual IProgressCallback,
                               public virtual Common::Tracing::ITracingObject {
public:
    virtual bool GetParams(DatabaseSettings& settings) = 0;
    // Changes the settings. A connection made with other settings, or closed
    // since it was made, is let go: the next operation connects to the
    // database the settings name.
    virtual bool SetParams(const DatabaseSettings& settings) = 0;
    virtual bool ReservedOperation1(int, int) = 0;
    virtual bool ReservedOperation2(int, int) = 0;
    virtual bool ReservedOperation3(int, int) = 0;
    virtual bool ReservedOperation4(int, int) = 0;
    virtual bool ReservedOperation5(int) = 0;
    // Archives every device of the database; failures are only traced.
    virtual void ArchiveOnce() = 0;
    // Reads the device's new journal records and stores them with the new read
    // position in one transaction; clears the device afterwards when it asks
    // for it. False when anything failed (see Archiver.log); the next call then
    // goes on where the stored position says, so no record is lost or stored
    // twice.
    virtual bool ArchiveDevice(const CommonData::Device& device) = 0;
    virtual bool GetSplitFrameRead() = 0;
    // Frames read as 64-byte pieces: slower, for lines that garble long
    // replies.
    virtual void SetSplitFrameRead(bool split) = 0;
    // As ArchiveDevice, but given up as soon as `stop` holds true: a request
    // to the logger ends after its attempt in progress and no other follows,
    // and a wait for another read of the same device ends too. A read given
    // up stores nothing and clears nothing, so the next read reads its records
    // again; false then.
    virtual bool ArchiveDeviceUntilStopped(const CommonData::Device& device, const std::atomic<bool>& stop) = 0;
    // How many records the logger of device `sn` wrote over before any read
    // reached them, as its last run found: 0 when none, or when that cannot
    // be told (a journal started again since the read before).
    virtual int GetWrittenOverCount(int sn) = 0;

protected:
    ~IArchiver() = default;
};

class ARCHIVER_API ArchiverFactory {
public:
    ArchiverFactory() = delete;

    // The process's archiver, created on the first call and kept until the
    // library unloads. The result carries no reference for the caller.
    static IArchiver* CreateInstance();
};

}  // namespace ArchiverService
