#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "archiver/DeviceLocks.h"
#include "archiver/FailingFrames.h"
#include "archiver/IArchiver.h"
#include "archiver/ReadPosition.h"
#include "archiver/UnsettledRuns.h"
#include "common/InterfacePtr.h"
#include "database/IDatabase.h"
#include "devices/IDevice.h"
#include "devices/IDeviceJournal.h"

namespace ArchiverService {

// What became of a run's records and read position in the database.
enum class StoreResult {
    Stored,
    NotStored,
    // Committed, but not found stored in a transaction begun after the
    // commit, or a commit that a cancel cut: they may be there or not.
    Unconfirmed,
};

class ArchiverImpl : public virtual IArchiver,
                     public virtual Common::RefImpl,
                     public virtual ProgressCallerImpl,
                     public virtual ProgressCallbackImpl,
                     public virtual Common::Tracing::TracingObjectImpl {
public:
    ArchiverImpl();

    bool GetParams(DatabaseSettings& settings) override;
    bool SetParams(const DatabaseSettings& settings) override;
    bool ReservedOperation1(int, int) override { return false; }
    bool ReservedOperation2(int, int) override { return false; }
    bool ReservedOperation3(int, int) override { return false; }
    bool ReservedOperation4(int, int) override { return false; }
    bool ReservedOperation5(int) override { return false; }
    void ArchiveOnce() override;
    bool ArchiveDevice(const CommonData::Device& device) override;
    bool GetSplitFrameRead() override { return splitFrames_.load(); }
    void SetSplitFrameRead(bool split) override { splitFrames_.store(split); }
    bool ArchiveDeviceUntilStopped(const CommonData::Device& device, const std::atomic<bool>& stop) override;
    // The journal's progress, passed on to the archiver's receivers.
    void OnProgress(int current, int total) override { EmitProgress(current, total); }
    int GetWrittenOverCount(int sn) override;

private:
    // The database, connected on first use and kept until the settings name
    // another; null when it cannot be. A run takes it once and keeps it to its
    // end: settings changed meanwhile hold from the next run. `remoteKey` gets
    // how UnsettledRuns names a remote database, empty for a local one.
    Common::InterfacePtr<Vaultra::IDatabase> ConnectDatabase(std::string& remoteKey);
    Vaultra::IDatabase* CreateDatabase(const DatabaseSettings& settings);

    void NoteWrittenOver(int sn, int count);

    // ArchiveJournal.cpp
    // `remoteKey`: ConnectDatabase's.
    bool ArchiveJournal(Vaultra::IDatabase* database, const std::string& remoteKey, const CommonData::Device& device,
                        const std::atomic<bool>& stop);
    // What a run knows of the runs before it into a remote database.
    struct EarlierRuns {
        std::string remoteKey;  // empty: a local database, whose runs are all known
        bool unsettled = false;
        UnsettledRun run;  // when `unsettled`
    };
    // `stored` is the position the database held when the run began, `from`
    // the one the read started from, `position` the new one; with `confirm` a
    // commit counts only once the position is found stored.
    StoreResult StoreJournal(Vaultra::IDatabase* database, int sn, Linkora::IDeviceJournal* journal,
                             const EarlierRuns& earlier, const ReadPosition& stored, const ReadPosition& from,
                             const ReadPosition& position, bool confirm);
    // Clears the device once the journal ends at `position`, the stored read
    // position, and then stores where the cleared journal starts. False when
    // the clear or that store failed, or a stop came first; true when the
    // journal was cleared or had to be kept.
    bool ClearDevice(Vaultra::IDatabase* database, int sn, Linkora::IDevice* device, Linkora::IDeviceJournal* journal,
                     const ReadPosition& position, const std::atomic<bool>& stop);
    // The position of a journal just cleared, in a transaction of its own.
    bool StoreClearedStart(Vaultra::IDatabase* database, int sn, const ReadPosition& start);

    // JournalPosition.cpp: the read position in the database, traced.
    // False when any of it could not be read.
    bool ReadStoredPosition(Vaultra::IDatabase* database, int sn, ReadPosition& position);
    void WritePosition(Vaultra::IDatabase* database, int sn, const ReadPosition& position);
    // Whether the database holds `position` for the device, as seen by the
    // current transaction. Not traced.
    bool HoldsPosition(Vaultra::IDatabase* database, int sn, const ReadPosition& position);
    // The same in a transaction begun for it, which sees only what is
    // committed; false when it cannot be begun.
    bool ConfirmStored(Vaultra::IDatabase* database, int sn, const ReadPosition& position);
    // Writes `position` and reads it back in the current transaction.
    bool WriteAndCheckPosition(Vaultra::IDatabase* database, int sn, const ReadPosition& position);

    std::mutex mutex_;  // the settings and the connection
    DatabaseSettings settings_;
    Common::InterfacePtr<Vaultra::IDatabase> database_;
    // The settings `database_` was connected with.
    DatabaseSettings connectedWith_;
    std::atomic<bool> splitFrames_{false};
    DeviceLocks deviceLocks_;
    UnsettledRuns unsettled_;
    FailingFrames failingFrames_;
    std::mutex writtenOverMutex_;
    std::map<int, int> writtenOver_;  // by device, as its last run found
};

}  // namespace ArchiverService
