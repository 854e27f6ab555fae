// Archiving one device: its new journal records and the new read position go
// into the database in one transaction, or nothing does.

#include "archiver/ArchiverImpl.h"
#include "archiver/StoredBefore.h"
#include "common/TableType.h"
#include "database/CancelOperations.h"
#include "database/ScopedTransaction.h"
#include "devices/DeviceFactory.h"
#include "devices/IDeviceFuelFlow.h"
#include "devices/StopScope.h"
#include "devices/StreamFactory.h"

namespace ArchiverService {

using Common::InterfacePtr;
using Common::Tracing::Trace;
using Common::Tracing::TraceError;
using Common::Tracing::TraceMessage;
using Common::Tracing::TraceWarning;
using Linkora::IDeviceJournal;
using Vaultra::IDatabase;

namespace {

// The archiver receives the journal's progress for the length of one read.
class ProgressRelay {
public:
    ProgressRelay(IProgressCaller* source, IProgressCallback* receiver) : source_(source), receiver_(receiver)
    {
        source_->Connect(receiver_);
    }
    ~ProgressRelay() { source_->Disconnect(receiver_); }
    ProgressRelay(const ProgressRelay&) = delete;
    ProgressRelay& operator=(const ProgressRelay&) = delete;

private:
    IProgressCaller* source_;
    IProgressCallback* receiver_;
};

// A run's records of one kind, read from the journal, less those the database
// holds already (the first `older` may have been read before; runs of unknown
// outcome may have sent others, `unknown`); `sending`, unless null (a local
// database), gets the lists left, for run `run`. False when the records stored before could not be told.
template <class Record>
bool TakeNew(ArchiverImpl* archiver, int sn, enTableType table, IDatabase* database, IDeviceJournal* journal,
             void (IDeviceJournal::*get)(std::vector<Record>&), size_t older, const std::vector<SentList>& unknown,
             int run, std::vector<SentList>* sending, std::vector<Record>& records)
{
    (journal->*get)(records);
    size_t dropped = 0;
    if (!DropStoredBefore(database, sn, int(table), records, older, unknown, run, sending, dropped)) {
        Trace(archiver, TraceError, "Невозможно прочитать записи таблицы %s устройства %d, сохранённые ранее",
              TableName(table), sn);
        return false;
    }
    if (dropped > 0)
        Trace(archiver, TraceMessage, "Записи таблицы %s устройства %d, сохранённые ранее, не сохранены повторно: %d",
              TableName(table), sn, int(dropped));
    return true;
}

// Stores them, when there are any.
template <class Record>
bool Add(ArchiverImpl* archiver, int sn, enTableType table, IDatabase* database,
         bool (IDatabase::*add)(int, const std::vector<Record>&), const std::vector<Record>& records)
{
    if (records.empty() || (database->*add)(sn, records))
        return true;
    Trace(archiver, TraceError, "Ошибка записи в таблицу %s устройства %d", TableName(table), sn);
    return false;
}

// A run's new records of every kind.
struct NewRecords {
    std::vector<CommonData::GPSData> gps;
    std::vector<CommonData::SysData> sys;
    std::vector<CommonData::DieselData> diesel;
    std::vector<CommonData::BitTag> bitTags;
    std::vector<CommonData::ByteTag> byteTags;
    std::vector<CommonData::IntTag> intTags;
    std::vector<CommonData::FloatTag> floatTags;
};

}  // namespace

bool ArchiverImpl::ArchiveJournal(IDatabase* database, const std::string& remoteKey, const CommonData::Device& device,
                                  const std::atomic<bool>& stop)
{
    const int sn = device.SN;
    Trace(this, TraceMessage, "Архивирование журнала устройства: %d", sn);
    // A manual read beside an automatic one waits here for the other to store
    // its records and position.
    auto deviceLock = deviceLocks_.Lock(sn, stop);
    const auto stopped = [&] {
        const bool now = stop.load();
        if (now)
            Trace(this, TraceWarning, "Чтение устройства %d остановлено, данные не сохранены", sn);
        return now;
    };
    if (stopped())
        return false;
    // The program's end cancels the database calls under way: a failure after
    // that is told as the cancel's, not as the database's.
    const unsigned long cancelsBefore = Vaultra::CancelsAskedFor();
    const auto cancelled = [&] { return Vaultra::CancelsAskedFor() != cancelsBefore; };
    // Every request to the logger from here on gives up at a stop, after the
    // attempt in progress: the probe, the device's creation, the read and the
    // clear.
    Linkora::StopScope stopScope(&stop);

    InterfacePtr<Linkora::IDataStream> stream(
        Linkora::StreamFactory::CreateCOMPortInstance(device.COMPort.c_str(), device.BaudRate));
    if (!stream) {
        Trace(this, TraceError, "Невозможно открыть COM порт, %s", device.COMPort.c_str());
        return false;
    }
    const bool found = stream->Probe(unsigned(sn));
    if (stopped())
        return false;
    if (!found) {
        Trace(this, TraceError, "Невозможно подключиться к устройству, %d", sn);
        return false;
    }
    InterfacePtr<Linkora::IDevice> logger(Linkora::DeviceFactory::CreateInstance(unsigned(sn), stream));
    if (stopped())
        return false;
    if (!logger) {
        Trace(this, TraceError, "Невозможно подключиться к устройству, %d", sn);
        return false;
    }
    InterfacePtr<Linkora::IDeviceOption> option(logger->GetOption(Linkora::optJournal));
    auto* journal = dynamic_cast<IDeviceJournal*>(option.Get());
    if (!journal) {
        Trace(this, TraceError, "Устройство %d не поддерживает журнал", sn);
        return false;
    }

    // A position that cannot be read is not taken for a device never read:
    // that would store the records again from the start.
    ReadPosition position;
    if (!ReadStoredPosition(database, sn, position)) {
        if (cancelled())
            Trace(this, TraceWarning, "Чтение позиции чтения устройства %d прервано: операции с базой данных отменены",
                  sn);
        else
            Trace(this, TraceError, "Невозможно прочитать позицию чтения устройства %d", sn);
        return false;
    }
    const ReadPosition storedBefore = position;
    // After a run into a remote database whose outcome is unknown, the stored
    // position may have moved without the records before it (a position write
    // cut on its way and carried out after the rollback): the read goes on
    // from the last position whose commit was answered, and what that run
    // stored all the same is found stored.
    EarlierRuns earlier;
    earlier.remoteKey = remoteKey;
    if (!remoteKey.empty() && !unsettled_.Find(remoteKey, sn, earlier.unsettled, earlier.run)) {
        Trace(this, TraceError, "Невозможно прочитать сведения о незавершённых сохранениях устройства %d", sn);
        return false;
    }
    if (earlier.unsettled) {
        if (!SamePosition(position, earlier.run.confirmed))
            Trace(this, TraceWarning,
                  "Позиция чтения устройства %d изменена без подтверждённого сохранения, чтение с позиции %d, %d, %d",
                  sn, earlier.run.confirmed.framePtr, earlier.run.confirmed.rotationCount,
                  earlier.run.confirmed.sessionID);
        position = earlier.run.confirmed;
    }
    const ReadPosition readFrom = position;
    const int passOver = failingFrames_.ToPassOver(sn);
    bool complete = false;
    {
        ProgressRelay relay(journal, this);
        journal->SetStopFlag(&stop);
        journal->SetClearFollows(device.ClearDevAfterRead);
        journal->PassOverFrame(passOver);
        complete = journal->Read(position.framePtr, position.rotationCount, position.sessionID, GetSplitFrameRead());
    }
    // Nothing of a read given up is stored: whoever stopped it may be closing
    // the database, and the records are read again next time.
    if (stopped())
        return false;
    // A frame that never reads would stop every later read at it.
    const int failedFrame = journal->GetFailedFrame();
    const FailingFrames::Failing failing = failingFrames_.RunEnded(sn, failedFrame);
    if (failedFrame >= 0)
        Trace(this, TraceError, "Кадр %d журнала устройства %d не прочитан (подряд: %d)", failedFrame, sn,
              failing.runs);
    const int writtenOver = journal->GetWrittenOverCount();
    NoteWrittenOver(sn, writtenOver);
    if (writtenOver > 0)
        Trace(this, TraceWarning, "Записи устройства %d перезаписаны до чтения: %d", sn, writtenOver);
    if (journal->FramePassedOver())
        Trace(this, TraceWarning, "Кадр %d журнала устройства %d пропущен: записи в нём не сохранены", passOver, sn);
    // What was read before a failure is stored all the same, with the position
    // of the first record not read: the next read goes on from there.
    if (!complete)
        Trace(this, TraceError, "Журнал устройства %d прочитан не полностью", sn);
    const StoreResult stored = StoreJournal(database, sn, journal, earlier, storedBefore, readFrom, position,
                                            device.ClearDevAfterRead && complete);
    if (stored != StoreResult::Stored && cancelled())
        Trace(this, TraceWarning, "Сохранение данных устройства %d прервано: операции с базой данных отменены", sn);

    if (!device.ClearDevAfterRead)
        return complete && stored == StoreResult::Stored;
    // Clearing takes records off the device: only once every record read is
    // safely in the database.
    if (!complete) {
        Trace(this, TraceWarning, "Журнал устройства %d не очищен: чтение не завершено", sn);
        return false;
    }
    switch (stored) {
    case StoreResult::Stored:
        return ClearDevice(database, sn, logger, journal, position, stop);
    case StoreResult::NotStored:
        Trace(this, TraceWarning, "Журнал устройства %d не очищен: данные не сохранены", sn);
        return false;
    case StoreResult::Unconfirmed:
        // Committed, so quite possibly stored: the log must not say otherwise.
        Trace(this, TraceWarning, "Журнал устройства %d не очищен: сохранение данных не подтверждено", sn);
        return false;
    }
    return false;
}

StoreResult ArchiverImpl::StoreJournal(IDatabase* database, int sn, IDeviceJournal* journal, const EarlierRuns& earlier,
                                       const ReadPosition& stored, const ReadPosition& from,
                                       const ReadPosition& position, bool confirm)
{
    Vaultra::ScopedTransaction transaction(database);
    // Outside a transaction the records would be stored without their
    // position, or in part.
    if (!transaction.Started()) {
        Trace(this, TraceError, "Транзакция устройства %d не начата", sn);
        return StoreResult::NotStored;
    }
    Linkora::JournalCounts older;
    journal->GetOlderRecordCounts(older);
    const std::vector<SentList> unknown = earlier.unsettled ? earlier.run.sent : std::vector<SentList>();
    const int run = unknown.empty() ? 0 : unknown.back().run + 1;
    std::vector<SentList> sendingLists;
    std::vector<SentList>* sending = earlier.remoteKey.empty() ? nullptr : &sendingLists;
    NewRecords records;
    const bool told = TakeNew(this, sn, tabGPS, database, journal, &IDeviceJournal::GetGPSData, older.gps, unknown, run,
                              sending, records.gps) &&
                      TakeNew(this, sn, tabSys, database, journal, &IDeviceJournal::GetSysData, older.sys, unknown, run,
                              sending, records.sys) &&
                      TakeNew(this, sn, tabDiesel, database, journal, &IDeviceJournal::GetDieselData, older.diesel,
                              unknown, run, sending, records.diesel) &&
                      TakeNew(this, sn, tabBitTag, database, journal, &IDeviceJournal::GetBitTags, older.bitTags,
                              unknown, run, sending, records.bitTags) &&
                      TakeNew(this, sn, tabByteTag, database, journal, &IDeviceJournal::GetByteTags, older.byteTags,
                              unknown, run, sending, records.byteTags) &&
                      TakeNew(this, sn, tabIntTag, database, journal, &IDeviceJournal::GetIntTags, older.intTags,
                              unknown, run, sending, records.intTags) &&
                      TakeNew(this, sn, tabFloatTag, database, journal, &IDeviceJournal::GetFloatTags, older.floatTags,
                              unknown, run, sending, records.floatTags);
    if (!told) {
        transaction.Rollback();
        Trace(this, TraceError, "Данные устройства %d не сохранены, позиция чтения не изменена", sn);
        return StoreResult::NotStored;
    }
    // From the first write on, the outcome is unknown until the commit is
    // answered: kept before anything goes out. Writing back what the database
    // holds changes nothing, wherever it lands.
    const bool remote = !earlier.remoteKey.empty();
    if (remote && !(sendingLists.empty() && (earlier.unsettled || SamePosition(position, stored)))) {
        UnsettledRun unsettled;
        unsettled.confirmed = earlier.unsettled ? earlier.run.confirmed : stored;
        unsettled.sent = unknown;
        unsettled.sent.insert(unsettled.sent.end(), sendingLists.begin(), sendingLists.end());
        if (!unsettled_.Put(earlier.remoteKey, sn, unsettled)) {
            transaction.Rollback();
            Trace(this, TraceError, "Невозможно сохранить сведения о незавершённом сохранении устройства %d", sn);
            return StoreResult::NotStored;
        }
    }
    bool written = Add(this, sn, tabGPS, database, &IDatabase::AddGPSDataList, records.gps) &&
                   Add(this, sn, tabSys, database, &IDatabase::AddSysDataList, records.sys) &&
                   Add(this, sn, tabDiesel, database, &IDatabase::AddDieselDataList, records.diesel) &&
                   Add(this, sn, tabBitTag, database, &IDatabase::AddBitTagList, records.bitTags) &&
                   Add(this, sn, tabByteTag, database, &IDatabase::AddByteTagList, records.byteTags) &&
                   Add(this, sn, tabIntTag, database, &IDatabase::AddIntTagList, records.intTags) &&
                   Add(this, sn, tabFloatTag, database, &IDatabase::AddFloatTagList, records.floatTags);
    if (written) {
        written = WriteAndCheckPosition(database, sn, position);
        if (!written)
            Trace(this, TraceError, "Ошибка записи позиции чтения устройства %d", sn);
    }
    if (!written) {
        // Records without their position would be read and stored again.
        transaction.Rollback();
        Trace(this, TraceError, "Данные устройства %d не сохранены, позиция чтения не изменена", sn);
        return StoreResult::NotStored;
    }
    // The run's writes are all answered once its commit is: nothing of it can
    // land later.
    const auto settle = [&] {
        if (remote && !unsettled_.Remove(earlier.remoteKey, sn))
            Trace(this, TraceWarning, "Невозможно удалить сведения о незавершённом сохранении устройства %d", sn);
    };
    const unsigned long cancelsBeforeCommit = Vaultra::CancelsAskedFor();
    if (transaction.Commit()) {
        settle();
        // A commit's word is no proof: a service may answer it done and keep
        // nothing. Records about to be cleared off the logger are first found
        // in the database.
        if (!confirm || ConfirmStored(database, sn, position))
            return StoreResult::Stored;
        Trace(this, TraceError, "Позиция чтения устройства %d не найдена после применения транзакции", sn);
        return StoreResult::Unconfirmed;
    }
    // A commit that fails has rolled back what it still could; but the reply
    // may be what was lost, after the records were stored. A new transaction
    // tells: it sees the new position only when the commit happened. A
    // position that did not move tells nothing, nor one that a run of unknown
    // outcome may have written.
    if (!earlier.unsettled && !SamePosition(position, stored) && !SamePosition(position, from) &&
        ConfirmStored(database, sn, position)) {
        settle();
        Trace(this, TraceWarning, "Ответ на применение транзакции устройства %d утерян, данные сохранены", sn);
        return StoreResult::Stored;
    }
    // A commit that a cancel cut after it went out may still be carried out,
    // whatever a new transaction found meanwhile: the next run reads from the
    // last position known stored (or, on a local database, which commits
    // records and position as one, from the position that holds then).
    if (Vaultra::CancelsAskedFor() != cancelsBeforeCommit) {
        Trace(this, TraceWarning, "Применение транзакции устройства %d прервано: неизвестно, сохранены ли данные", sn);
        return StoreResult::Unconfirmed;
    }
    Trace(this, TraceError, "Транзакция устройства %d не применена", sn);
    return StoreResult::NotStored;
}

bool ArchiverImpl::ClearDevice(IDatabase* database, int sn, Linkora::IDevice* logger, IDeviceJournal* journal,
                               const ReadPosition& position, const std::atomic<bool>& stop)
{
    // Records after the stored position (a diesel group held back until its
    // parts come, records written since the read) would be lost with the
    // clear: they stay on the logger for the next run. What is stored is
    // stored all the same.
    Trace(this, TraceMessage, "Очистка журнала устройства %d", sn);
    const Linkora::JournalClear clear =
        journal->ClearJournalAt(position.framePtr, position.rotationCount, position.sessionID);
    // A stop ends the requests: what they did not find out is no fault.
    if (clear.outcome != Linkora::JournalClear::cleared && stop.load()) {
        Trace(this, TraceWarning, "Журнал устройства %d не очищен: чтение остановлено", sn);
        return false;
    }
    switch (clear.outcome) {
    case Linkora::JournalClear::endUnknown:
        Trace(this, TraceWarning, "Журнал устройства %d не очищен: состояние журнала не прочитано", sn);
        return true;
    case Linkora::JournalClear::recordsLeft:
        if (clear.unread > 0)
            Trace(this, TraceWarning, "Журнал устройства %d не очищен: записей после позиции чтения: %d", sn,
                  clear.unread);
        else
            Trace(this, TraceWarning, "Журнал устройства %d не очищен: конец журнала не совпадает с позицией чтения",
                  sn);
        return true;
    case Linkora::JournalClear::notCleared:
        Trace(this, TraceError, "Невозможно очистить журнал устройства %d", sn);
        return false;
    case Linkora::JournalClear::cleared:
        break;
    }
    InterfacePtr<Linkora::IDeviceOption> option(logger->GetOption(Linkora::optFlowmeter));
    if (auto* flow = dynamic_cast<Linkora::IDeviceFuelFlow*>(option.Get())) {
        int channels = Linkora::SelectableFuelFlowChannels(flow->GetChannelCount());
        for (int channel = 0; channel < channels; ++channel)
            flow->ResetChannel(channel);
    }
    // The position stored belongs to the journal before the clear; the next
    // read goes on from the start of the cleared one. Without it the next
    // read takes the clear for a change of session it knows nothing of, and
    // reads what may have been written since (more than once, maybe).
    if (!clear.startRead)
        Trace(this, TraceWarning, "Начало очищенного журнала устройства %d не прочитано", sn);
    const unsigned long cancelsBeforeStore = Vaultra::CancelsAskedFor();
    if (!StoreClearedStart(database, sn, {clear.framePtr, clear.rotationCount, clear.sessionID})) {
        // A commit a cancel cut may still be carried out: no word of a
        // position "not stored" then.
        if (Vaultra::CancelsAskedFor() != cancelsBeforeStore)
            Trace(this, TraceWarning,
                  "Сохранение позиции чтения очищенного журнала устройства %d прервано: неизвестно, сохранена ли она",
                  sn);
        else
            Trace(this, TraceError, "Позиция чтения очищенного журнала устройства %d не сохранена", sn);
        return false;
    }
    return true;
}

bool ArchiverImpl::StoreClearedStart(IDatabase* database, int sn, const ReadPosition& start)
{
    Vaultra::ScopedTransaction transaction(database);
    if (!transaction.Started())
        return false;
    if (!WriteAndCheckPosition(database, sn, start)) {
        transaction.Rollback();
        return false;
    }
    return transaction.Commit();
}

}  // namespace ArchiverService
