// Views over a remote database whose service stops while they are open,
// through SOAP and through CORBA: a table report brought up to date, a graph
// drawn again after its analysis, an object's journal refilled and rebuilt.
// Each fails with a message box that names the database, and shows no empty
// table, nameless object or empty journal in place of the records. Each test
// starts a service of its own (tests/servers/) and ends it.

#include <qwt_plot.h>
#include <sys/stat.h>
#include <QLabel>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <memory>

#include "app/views/MainWindowRegistry.h"
#include "app/views/ReportGraphView.h"
#include "app/views/ReportTableView.h"
#include "app/views/ViewFactory.h"
#include "database/DatabaseFactory.h"
#include "tests/app/views/ViewTestSupport.h"
#include "tests/database/remote/SoapServer.h"
#include "tests/database/remote/corba/CorbaServers.h"

using ViewTests::AnsweringDialogs;
using ViewTests::ExposedJournal;
using ViewTests::W;

namespace {

// A service of the test's own, ended by Stop.
class RemoteService {
public:
    virtual ~RemoteService() = default;
    virtual Common::InterfacePtr<Vaultra::IDatabase> Connect() = 0;
    virtual void Stop() = 0;
    // How the operator is told which database failed.
    virtual QString Name() const = 0;
};

class SoapService : public RemoteService {
public:
    // `credentials` ("user:password@") go into the URL the program connects to.
    SoapService(const std::string& folder, const std::string& credentials) : server_(folder), credentials_(credentials)
    {
        server_.Start();
    }
    Common::InterfacePtr<Vaultra::IDatabase> Connect() override
    {
        std::string url = server_.Url();
        url.insert(url.find("//") + 2, credentials_);
        return Vaultra::DatabaseFactory::CreateSOAPInstance(url.c_str());
    }
    void Stop() override { server_.Kill(); }
    QString Name() const override { return QString::fromStdString(server_.Url()); }

private:
    TestSupport::SoapServer server_;
    std::string credentials_;
};

class CorbaService : public RemoteService {
public:
    explicit CorbaService(const std::string& folder)
        : naming_(makeFolder(folder + "/names")), servant_(makeFolder(folder + "/servant"), naming_.Port())
    {
        servant_.Start();
    }
    Common::InterfacePtr<Vaultra::IDatabase> Connect() override
    {
        return Vaultra::DatabaseFactory::CreateCORBAInstance("127.0.0.1", naming_.Port());
    }
    void Stop() override { servant_.Kill(); }
    QString Name() const override { return QStringLiteral("127.0.0.1:%1").arg(naming_.Port()); }

private:
    static std::string makeFolder(const std::string& path)
    {
        mkdir(path.c_str(), 0755);
        return path;
    }

    CorbaTest::NamingService naming_;
    CorbaTest::Servant servant_;
};

// A service of the kind named, in a folder of the test row's own, holding
// object 1001 ("Truck-1") with integer tag 5 at 2009-03-01 10:00.
std::unique_ptr<RemoteService> startService(const QString& kind, const QString& credentials = QString())
{
    const std::string folder =
        ViewTests::runFolder().File(QString::fromUtf8(QTest::currentDataTag()).replace(' ', '-').toStdString() + "-" +
                                    QTest::currentTestFunction());
    mkdir(folder.c_str(), 0755);
    if (kind == QStringLiteral("soap"))
        return std::make_unique<SoapService>(folder, credentials.toStdString());
    return std::make_unique<CorbaService>(folder);
}

bool storeObject(Vaultra::IDatabase& db)
{
    CommonData::Device object;
    object.SN = 1001;
    object.Name = "Truck-1";
    std::vector<CommonData::IntTag> tags(1);
    tags[0].Time = CommonData::MakeDateTime(2009, 3, 1, 10, 0, 0, 0);
    tags[0].Number = 5;
    tags[0].Value = 10;
    return db.AddDevice(object) && db.AddIntTagList(1001, tags);
}

Report valueReport(int type)
{
    Report report;
    report.Name = W("Отчёт");
    report.Type = type;
    report.Variables = {ViewTests::tagVariable("Val", 5)};
    return report;
}

template <class View>
std::unique_ptr<View> openView(int type, Vaultra::IDatabase* db)
{
    std::unique_ptr<View> view(qobject_cast<View*>(createReportView(valueReport(type), nullptr)));
    view->setUseRange(false);
    view->setDatabase(db);
    view->assignObjectId(1001);
    view->analyse();
    view->updateView();
    return view;
}

// The rows of a test run once over each remote back-end.
void eachServiceKind()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("SOAP") << QStringLiteral("soap");
    QTest::newRow("CORBA") << QStringLiteral("corba");
}

}  // namespace

class RemoteReadFailureViewsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ViewTests::StandInMainWindow> mainWindow;

private slots:
    void initTestCase()
    {
        mainWindow = std::make_unique<ViewTests::StandInMainWindow>();
        registerMainWindow(mainWindow.get());
        // The services' databases may be a Firebird server's files.
        chmod(ViewTests::runFolder().Path().c_str(), 0755);
    }

    void cleanupTestCase() { registerMainWindow(nullptr); }

    void tableOfAStoppedService_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("credentials");
        QTest::newRow("SOAP") << QStringLiteral("soap") << QString();
        // A password in the URL reaches no message.
        QTest::newRow("SOAP, a user and password in the URL")
            << QStringLiteral("soap") << QStringLiteral("operator:secret@");
        QTest::newRow("CORBA") << QStringLiteral("corba") << QString();
    }

    void tableOfAStoppedService()
    {
        QFETCH(QString, kind);
        QFETCH(QString, credentials);
        std::unique_ptr<RemoteService> service = startService(kind, credentials);
        Common::InterfacePtr<Vaultra::IDatabase> db = service->Connect();
        QVERIFY(db);
        QVERIFY(storeObject(*db));

        AnsweringDialogs dialogs;
        auto view = openView<ReportTableView>(TableReport, db.Get());
        QVERIFY2(view->documentHtml().contains(QStringLiteral(">Val<")), qPrintable(view->documentHtml()));

        service->Stop();
        view->actionUpdate();
        const QString failure = QStringLiteral("Не удалось прочитать данные из базы данных ") + service->Name();
        QCOMPARE(dialogs.criticals, QStringList{failure});
        const QString html = view->documentHtml();
        QVERIFY2(html.contains(failure.toHtmlEscaped()), qPrintable(html));
        QVERIFY2(!html.contains(QStringLiteral("border='1'")), qPrintable(html));
        QVERIFY2(!html.contains(QStringLiteral(">Val<")), qPrintable(html));

        view.reset();
        // The last CORBA instance given back stops the ORB.
        db = nullptr;
    }

    void graphOfAServiceThatStopsAfterItsAnalysis_data() { eachServiceKind(); }

    // The curves were read; the object's name, read to draw them, is not:
    // a graph of no one's would pass for the object's.
    void graphOfAServiceThatStopsAfterItsAnalysis()
    {
        QFETCH(QString, kind);
        std::unique_ptr<RemoteService> service = startService(kind);
        Common::InterfacePtr<Vaultra::IDatabase> db = service->Connect();
        QVERIFY(db);
        QVERIFY(storeObject(*db));

        AnsweringDialogs dialogs;
        auto view = openView<ReportGraphView>(GraphReport, db.Get());
        QVERIFY(view->plot()->title().text().contains(QStringLiteral("Truck-1")));
        service->Stop();
        view->updateView();
        const QString failure = QStringLiteral("Не удалось прочитать данные из базы данных ") + service->Name();
        QCOMPARE(dialogs.criticals, QStringList{failure});
        QVERIFY(view->plot()->itemList(QwtPlotItem::Rtti_PlotCurve).isEmpty());
        QCOMPARE(view->plot()->title().text(), QStringLiteral("Отчёт"));

        view.reset();
        db = nullptr;
    }

    void journalOfAStoppedService_data() { eachServiceKind(); }

    // Refilled, then rebuilt: an empty table, or a tree without kinds, would
    // say the object has no records.
    void journalOfAStoppedService()
    {
        QFETCH(QString, kind);
        std::unique_ptr<RemoteService> service = startService(kind);
        Common::InterfacePtr<Vaultra::IDatabase> db = service->Connect();
        QVERIFY(db);
        QVERIFY(storeObject(*db));

        AnsweringDialogs dialogs;
        auto journal = std::make_unique<ExposedJournal>();
        journal->setDatabase(db.Get());
        journal->setObjectId(1001);
        journal->updateView();
        QTreeView* tree = journal->typeTree();
        const QModelIndexList tags = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole,
                                                          QStringLiteral("Целые тэги"), 1, Qt::MatchRecursive);
        QCOMPARE(tags.size(), 1);
        tree->setCurrentIndex(tags.first());
        journal->fillTable();
        QCOMPARE(journal->recordModel()->rowCount(), 1);
        QVERIFY(dialogs.criticals.isEmpty());

        service->Stop();
        journal->fillTable();
        const QString failure = QStringLiteral("Не удалось прочитать данные из базы данных ") + service->Name();
        QCOMPARE(dialogs.criticals, QStringList{failure});
        QCOMPARE(ViewTests::shownFailure(*journal), failure);
        QCOMPARE(journal->recordModel()->rowCount(), 0);
        QCOMPARE(journal->recordCountLabel()->text(), QString());

        journal->updateView();
        QCOMPARE(dialogs.criticals, (QStringList{failure, failure}));
        QCOMPARE(ViewTests::shownFailure(*journal), failure);
        QCOMPARE(tree->model()->rowCount(), 0);
        QCOMPARE(journal->framePtrLabel()->text(), QString());

        journal.reset();
        db = nullptr;
    }
};

int main(int argc, char** argv)
{
    RemoteReadFailureViewsTest test;
    return ViewTests::runTests(test, argc, argv);
}

#include "RemoteReadFailureViewsTest.moc"
