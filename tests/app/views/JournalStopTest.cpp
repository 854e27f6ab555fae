// A journal's records read while the window goes on: the program's end stops
// a read that waits for its service, and a new filter given meanwhile is read
// once that read has returned, in its place. The tree of kinds comes from a
// real local database; the records then from a SOAP peer on loopback that
// holds the read as long as the test wants.

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "app/views/BackgroundWork.h"
#include "database/CancelOperations.h"
#include "database/DatabaseFactory.h"
#include "tests/app/views/ViewTestSupport.h"
#include "tests/database/remote/RecordingPeer.h"

using namespace ViewTests;

namespace {

// Object 1001 with one GPS record.
const char* const GpsFill =
    "insert into Device(SN, Name, CardCode) values(1001, 'Truck-1', 0);\n"
    "insert into GPS values(gen_id(Gen_GPS_ID, 1), 1001, '2009-03-01 09:00:00', 10, 20, 55.5, 37.25);\n";

// The service's answer to the instance's connection check.
const char* const DeviceCheckReply =
    "<vw:GetDeviceResponse><vw:GetDeviceResult>false</vw:GetDeviceResult></vw:GetDeviceResponse>";

// The journal's list read is the request after the connection check.
const std::size_t ListRequest = 2;

std::string gpsListBody(int records)
{
    std::string list;
    for (int i = 0; i < records; ++i)
        list += "<vw:GPSData><vw:Time>" + std::to_string(1000 + i) + "</vw:Time><vw:Speed>2</vw:Speed></vw:GPSData>";
    return "<vw:GetGPSDataListResponse><vw:GetGPSDataListResult>true</vw:GetGPSDataListResult><vw:gpsList>" + list +
           "</vw:gpsList></vw:GetGPSDataListResponse>";
}

// Something the application's thread does while the test's helper thread
// waits for it; the wait is bounded only against a hang.
class Step {
public:
    void done()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
        changed_.notify_all();
    }
    bool waitDone()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::minutes(1), [this] { return done_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
};

// Runs `work` on the application's thread from its event loop, which ends
// once `work` has returned; `meanwhile` runs on a thread of its own beside.
void runWithHelper(const std::function<void()>& work, const std::function<void()>& meanwhile)
{
    std::thread helper(meanwhile);
    QTimer::singleShot(0, [&work] {
        work();
        QCoreApplication::quit();
    });
    // Its end lets later loops of this test program run again.
    QCoreApplication::exec();
    helper.join();
}

void onApplicationThread(std::function<void()> call)
{
    QMetaObject::invokeMethod(qApp, std::move(call), Qt::QueuedConnection);
}

}  // namespace

class JournalStopTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { local_ = std::make_unique<TelemetryDatabase>("stop", GpsFill); }
    void cleanupTestCase() { local_.reset(); }

    // As the program sets it: its end cancels the database calls under way.
    void init()
    {
        setBackgroundWorkInterrupt([] { Vaultra::CancelOperations(); });
        peer_ = std::make_unique<TestSupport::RecordingPeer>();
        peer_->AnswerSoap(DeviceCheckReply);
    }

    void cleanup()
    {
        setBackgroundWorkInterrupt(nullptr);
        journal_.reset();
        if (service_)
            service_->Disconnect();
        service_ = nullptr;
        peer_.reset();
    }

    // The close button or a signal while the records are read: the read is
    // cancelled in its wait for the service, and the journal shows nothing
    // and tells nothing, as the program is ending.
    void endOfTheProgramStopsTheRead()
    {
        peer_->Answer({TestSupport::CannedReply::Kind::Hang, ""});
        QVERIFY(showGpsNodeOverService());
        AnsweringDialogs dialogs;
        bool returned = false;
        Step quitAsked;
        runWithHelper(
            [&] {
                journal_->fillTable();
                returned = true;
            },
            [&] {
                if (!peer_->WaitForRequests(ListRequest))
                    return;
                onApplicationThread([&] {
                    QCoreApplication::quit();
                    quitAsked.done();
                });
                // Against a hang: a read that nothing stops waits for good.
                if (!quitAsked.waitDone())
                    Vaultra::CancelOperations();
            });
        QVERIFY(returned);
        QVERIFY2(dialogs.criticals.isEmpty(), qPrintable(dialogs.criticals.join('\n')));
        QCOMPARE(shownFailure(*journal_), QString());
        QCOMPARE(records()->rowCount(), 0);
        QCOMPARE(journal_->recordCountLabel()->text(), QString());
    }

    // A filter given while the records are read (the window goes on): what
    // that read gives is never shown, and the records of the new filter are
    // read after it.
    void newFilterDuringTheReadIsReadInItsPlace()
    {
        peer_->Answer({TestSupport::CannedReply::Kind::Held, TestSupport::SoapReply(gpsListBody(2))});
        peer_->AnswerSoap(gpsListBody(1));
        QVERIFY(showGpsNodeOverService());
        AnsweringDialogs dialogs;
        QList<int> shownRows;
        QAbstractItemModel* model = records();
        connect(model, &QAbstractItemModel::modelReset, this, [&] { shownRows << model->rowCount(); });
        connect(model, &QAbstractItemModel::rowsInserted, this, [&] { shownRows << model->rowCount(); });
        bool firstFillReturned = false;
        bool filterGivenDuringTheRead = false;
        fillWithStepDuringTheRead(
            [&] {
                journal_->fillTable();
                firstFillReturned = true;
            },
            [&] {
                filterGivenDuringTheRead = !firstFillReturned;
                // As the object data view hands a new filter over.
                journal_->setUseRange(true);
                journal_->setBegin(CommonData::MakeDateTime(2009, 3, 1, 0, 0, 0));
                journal_->setEnd(CommonData::MakeDateTime(2009, 3, 2, 0, 0, 0));
                journal_->fillTable();
            });
        QVERIFY(filterGivenDuringTheRead);
        QVERIFY(dialogs.criticals.isEmpty());
        const std::vector<std::string> requests = peer_->Requests();
        QCOMPARE(requests.size(), ListRequest + 1);
        QVERIFY(TestSupport::HttpBody(requests[ListRequest - 1]).find("useFilter>false<") != std::string::npos);
        QVERIFY(TestSupport::HttpBody(requests[ListRequest]).find("useFilter>true<") != std::string::npos);
        QCOMPARE(records()->rowCount(), 1);
        QCOMPARE(journal_->recordCountLabel()->text(), QStringLiteral("1"));
        QVERIFY2(!shownRows.contains(2), "the read of the old filter was shown");
    }

    // The journal deleted while it reads (its window closed by the program):
    // the read runs out on its own and nothing of the journal is touched.
    void journalDeletedDuringTheReadIsLeftAlone()
    {
        peer_->Answer({TestSupport::CannedReply::Kind::Held, TestSupport::SoapReply(gpsListBody(2))});
        QVERIFY(showGpsNodeOverService());
        AnsweringDialogs dialogs;
        QPointer<ExposedJournal> journal = journal_.release();
        bool returned = false;
        fillWithStepDuringTheRead(
            [&] {
                journal->fillTable();
                returned = true;
            },
            [&] { delete journal.data(); });
        QVERIFY(returned);
        QVERIFY(journal.isNull());
        QVERIFY(dialogs.criticals.isEmpty());
    }

private:
    // Runs `fill` from the event loop; once its list read waits at the peer,
    // `step` runs there too, and then the held reply goes.
    void fillWithStepDuringTheRead(const std::function<void()>& fill, const std::function<void()>& step)
    {
        Step stepped;
        runWithHelper(fill, [&] {
            if (!peer_->WaitForRequests(ListRequest))
                return;
            onApplicationThread([&] {
                step();
                stepped.done();
            });
            stepped.waitDone();
            peer_->LetGo();
        });
    }

    QAbstractItemModel* records() const { return journal_->recordTable()->model(); }

    // The journal of object 1001 built over the local database with its GPS
    // node current, then given the service: its records come from there.
    bool showGpsNodeOverService()
    {
        service_ = Vaultra::DatabaseFactory::CreateSOAPInstance(peer_->Url().c_str());
        if (!service_)
            return false;
        journal_ = std::make_unique<ExposedJournal>();
        journal_->resize(900, 400);
        journal_->show();
        journal_->setDatabase(local_->get());
        journal_->setObjectId(1001);
        journal_->updateView();
        QTreeView* tree = journal_->typeTree();
        const QModelIndexList gps = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole,
                                                         QStringLiteral("Данные GPS"), 1, Qt::MatchRecursive);
        if (gps.size() != 1)
            return false;
        tree->setCurrentIndex(gps.first());
        journal_->setDatabase(service_);
        return true;
    }

    std::unique_ptr<TelemetryDatabase> local_;
    std::unique_ptr<TestSupport::RecordingPeer> peer_;
    Common::InterfacePtr<Vaultra::IDatabase> service_;
    std::unique_ptr<ExposedJournal> journal_;
};

int main(int argc, char** argv)
{
    JournalStopTest test;
    return ViewTests::runTests(test, argc, argv);
}

#include "JournalStopTest.moc"
