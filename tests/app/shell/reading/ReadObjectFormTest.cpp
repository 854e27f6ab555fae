// Manual reading: the dialog's cells for each sequence of signals, and whole
// reads of simulated loggers into the program's database.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>

#include "app/shell/LetGoThreads.h"
#include "app/shell/MainLoop.h"
#include "app/shell/TerminationSignals.h"
#include "app/shell/reading/ManualReading.h"
#include "app/shell/reading/ReadObjectDataThread.h"
#include "app/shell/reading/ReadObjectForm.h"
#include "common/Cp1251.h"
#include "devices/StreamFactory.h"
#include "tests/app/shell/reading/ReadingFixture.h"
#include "tests/app/shell/support/ScriptedShellDialogs.h"
#include "tests/app/shell/support/TextsFit.h"
#include "tests/support/WithoutAccessOverride.h"

namespace {

using namespace ReadingTests;

enum Column { Serial, Status, Time, Signal, Battery, Name, Port, Speed };

QString Cell(QDialog& form, int row, int column)
{
    QAbstractItemModel* model = form.findChild<QTableView*>()->model();
    return model->index(row, column).data().toString();
}

bool Bold(QDialog& form, int row, int column)
{
    QAbstractItemModel* model = form.findChild<QTableView*>()->model();
    return model->index(row, column).data(Qt::FontRole).value<QFont>().bold();
}

QPushButton* Button(QDialog& form)
{
    return form.findChild<QPushButton*>();
}

struct SignalCase {
    const char* what;
    std::function<void(ReadObjectForm&, qint64& now)> steps;
    QString status, time, signal, battery;
};

// The first database attached once the program's handlers are in place: the
// database library installs its own with it, which would shut the database
// down under the program. A signal right after the attach, before any event
// could put ours back, must still be the program's and leave the database
// working. First in this file, so that it is this process's first attach
// also when every test runs in one process.
TEST(ManualReading, ASignalRightAfterTheFirstAttachIsTheProgramsOwn)
{
    Loggers loggers;
    loggers.Serve(451, 4);
    TerminationSignals termination([] {});
    Common::InterfacePtr<Vaultra::IDatabase> database = ProgramDatabase({451});
    ASSERT_NE(database.Get(), nullptr);
    std::raise(SIGTERM);
    EXPECT_TRUE(TerminationSignals::requested());

    Common::InterfacePtr<ArchiverService::IArchiver> archiver = ArchiverService::ArchiverFactory::CreateInstance();
    archiver->SetParams(ProgramSettings());
    EXPECT_TRUE(archiver->ArchiveDevice(Object(451)));
    EXPECT_EQ(StoredRecords(database, 451), loggers.Written(451));
}

TEST(ReadObjectForm, OpensWithEveryColumnWhole)
{
    // Headers, a long name and the values the reading writes later, all in
    // view without scrolling.
    ReadObjectForm form(nullptr);
    CommonData::Device object;
    object.SN = 1001;
    object.Name = Common::Utf8ToCp1251("КамАЗ-65115 «Самосвал» № 1 северного участка");
    object.COMPort = "COM1";
    object.BaudRate = 115200;
    form.showObjects({object});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_TRUE(cutTexts(form).isEmpty()) << cutTexts(form).join(", ").toStdString();
    auto* table = form.findChild<QTableView*>();
    EXPECT_FALSE(table->horizontalScrollBar()->isVisible());
    EXPECT_GE(table->columnWidth(Name), table->fontMetrics().horizontalAdvance(Cell(form, 0, Name)));
    EXPECT_GE(table->columnWidth(Status), table->fontMetrics().horizontalAdvance("Скачено 100%"));
    // A link quality to six digits.
    EXPECT_GE(table->columnWidth(Signal), table->fontMetrics().horizontalAdvance("95.2381%") + 8);
}

// The port's refusal is wider than the room kept for the status: it is shown
// whole, not cut to "Нет доступа ...".
TEST(ReadObjectForm, APortRefusalIsShownWhole)
{
    ReadObjectForm form(nullptr);
    form.showObjects({Object(7)});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.readObjectBegin(7);
    form.readObjectPortDenied(7, QStringLiteral("COM1"));
    QCoreApplication::processEvents();
    auto* table = form.findChild<QTableView*>();
    EXPECT_GE(table->columnWidth(Status), static_cast<QAbstractItemView*>(table)->sizeHintForColumn(Status));
    EXPECT_FALSE(table->horizontalScrollBar()->isVisible());
}

TEST(ReadObjectForm, CellsFollowTheSignals)
{
    const SignalCase cases[] = {
        {"0 of 0, then the end",
         [](ReadObjectForm& f, qint64&) {
             f.readIteration(0, 0, 100.0f);
             f.readObjectEnd(7, true);
         },
         "Готово", "00:00:00", "100%", "Норма"},
        {"0 of 0 leaves the status alone", [](ReadObjectForm& f, qint64&) { f.readIteration(0, 0, 50.0f); }, "",
         "00:00:00", "50%", ""},
        {"99 of 100, then the end",
         [](ReadObjectForm& f, qint64&) {
             f.readIteration(99, 100, 80.0f);
             f.readObjectEnd(7, true);
         },
         "Скачено 99%", "00:00:00", "80%", "Норма"},
        {"99 of 100 on the way", [](ReadObjectForm& f, qint64&) { f.readIteration(99, 100, 80.0f); }, "99%", "00:00:00",
         "80%", ""},
        {"link quality to six digits", [](ReadObjectForm& f, qint64&) { f.readIteration(1, 2, 95.238095f); }, "50%",
         "00:00:00", "95.2381%", ""},
        {"a total of 0 is all read",
         [](ReadObjectForm& f, qint64&) {
             f.readIteration(5, 0, 100.0f);
             f.readObjectEnd(7, true);
         },
         "Готово", "00:00:00", "100%", "Норма"},
        {"a negative total shows only the signal",
         [](ReadObjectForm& f, qint64&) {
             f.readIteration(10, 40, 100.0f);
             f.readIteration(3, -1, 60.0f);
         },
         "25%", "00:00:00", "60%", ""},
        {"65 s on the clock",
         [](ReadObjectForm& f, qint64& now) {
             now += 65400;
             f.timeout();
         },
         "", "00:01:05", "", ""},
        {"hours on the clock",
         [](ReadObjectForm& f, qint64& now) {
             now += (2 * 3600 + 3 * 60 + 4) * 1000;
             f.timeout();
         },
         "", "02:03:04", "", ""},
        {"a failed read keeps its time",
         [](ReadObjectForm& f, qint64& now) {
             now += 3000;
             f.timeout();
             f.readObjectError(7);
             now += 3000;
         },
         "Ошибка", "00:00:03", "", ""},
        {"records written over before the read",
         [](ReadObjectForm& f, qint64&) {
             f.readIteration(0, 0, 100.0f);
             f.readObjectWrittenOver(7, 5);
             f.readObjectEnd(7, true);
         },
         "Готово, перезаписано до чтения: 5", "00:00:00", "100%", "Норма"},
        {"a flat battery", [](ReadObjectForm& f, qint64&) { f.readObjectEnd(7, false); }, "Скачено 0%", "00:00:00", "",
         "Разряжена"},
        {"a battery request given up is no flat battery",
         [](ReadObjectForm& f, qint64&) {
             f.readIteration(0, 0, 100.0f);
             f.readObjectEndBatteryUnknown(7);
         },
         "Готово", "00:00:00", "100%", ""},
        {"an object given up keeps its time",
         [](ReadObjectForm& f, qint64& now) {
             f.readIteration(1, 4, 100.0f);
             now += 4000;
             f.timeout();
             f.readObjectGivenUp(7);
             now += 3000;
         },
         "Прервано", "00:00:04", "100%", ""},
        {"a port the user may not open",
         [](ReadObjectForm& f, qint64& now) {
             now += 2000;
             f.timeout();
             f.readObjectPortDenied(7, QStringLiteral("COM3"));
         },
         "Нет доступа к порту COM3", "00:00:02", "", ""},
    };
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(c.what);
        ReadObjectForm form(nullptr);
        qint64 now = 1000000;
        form.setClock([&now] { return now; });
        form.showObjects({Object(5), Object(7)});
        form.readObjectBegin(7);
        c.steps(form, now);
        EXPECT_EQ(Cell(form, 1, Status), c.status);
        EXPECT_EQ(Cell(form, 1, Time), c.time);
        EXPECT_EQ(Cell(form, 1, Signal), c.signal);
        EXPECT_EQ(Cell(form, 1, Battery), c.battery);
        EXPECT_EQ(Bold(form, 1, Battery), c.battery == "Разряжена");
        EXPECT_EQ(Cell(form, 0, Status) + Cell(form, 0, Time), "") << "the other row";
    }
}

TEST(ReadObjectForm, RowsAndTheButton)
{
    ReadObjectForm form(nullptr);
    EXPECT_EQ(form.windowTitle(), "Чтение данных объекта");
    form.showObjects({Object(5), Object(7)});
    EXPECT_EQ(QStringList({Cell(form, 1, Serial), Cell(form, 1, Name), Cell(form, 1, Port), Cell(form, 1, Speed)}),
              QStringList({"7", "Объект 7", "SIM1", "9600"}));
    QAbstractItemModel* model = form.findChild<QTableView*>()->model();
    QStringList headers;
    for (int column = 0; column < model->columnCount(); ++column)
        headers << model->headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(headers, QStringList({"Серийный номер", "Статус", "Время", "Сигнал", "Батарея", "Название",
                                    "COM порт", "Скорость"}));

    form.show();
    EXPECT_EQ(Button(form)->text(), "Прервать");
    form.reject();
    EXPECT_TRUE(form.isVisible()) << "Escape while reading";
    Button(form)->click();
    EXPECT_EQ(Button(form)->text(), "Отмена чтения...");

    form.readEnd();
    EXPECT_EQ(Button(form)->text(), "Закрыть");
    Button(form)->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

// Closing the dialog while reading stops the read as the button does, and the
// dialog goes once the read has ended; the rows stay as the read left them.
TEST(ReadObjectForm, ClosingWhileReadingStopsTheReadAndGoesAtItsEnd)
{
    ReadObjectForm form(nullptr);
    form.showObjects({Object(5)});
    form.show();
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(Button(form)->text(), "Отмена чтения...");
    form.readObjectBegin(5);
    form.readObjectGivenUp(5);
    EXPECT_TRUE(form.isVisible());
    form.readEnd();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(Cell(form, 0, Status), "Прервано");
}

// The dialog's cells once the read has ended, then the dialog closed with its
// button.
struct Outcome {
    QStringList status, signal, battery;
    QList<bool> bold;
    bool escapeRefused = false;
};

std::function<int(QDialog&)> WatchRead(Outcome& outcome, std::function<void(QDialog&)> setUp = {})
{
    return [&outcome, setUp](QDialog& dialog) {
        if (setUp)
            setUp(dialog);
        dialog.show();
        dialog.reject();
        outcome.escapeRefused = dialog.isVisible();
        EXPECT_TRUE(QTest::qWaitFor([&] { return Button(dialog)->text() == "Закрыть"; }, 60000));
        const int rows = dialog.findChild<QTableView*>()->model()->rowCount();
        for (int row = 0; row < rows; ++row) {
            outcome.status << Cell(dialog, row, Status);
            outcome.signal << Cell(dialog, row, Signal);
            outcome.battery << Cell(dialog, row, Battery);
            outcome.bold << Bold(dialog, row, Battery);
        }
        Button(dialog)->click();
        return dialog.result();
    };
}

TEST(ManualReading, ReadsEveryObjectOnce)
{
    Loggers loggers;
    loggers.Serve(101, 5);
    loggers.Serve(102, 3, false);
    loggers.Serve(103, 9);
    Common::InterfacePtr<Vaultra::IDatabase> database = ProgramDatabase({101, 102, 103});
    ASSERT_NE(database.Get(), nullptr);
    ScriptedShellDialogs dialogs;
    QWidget window;

    // The third round finds nothing new: that is a complete read too.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Outcome outcome;
        dialogs.forms.push_back(WatchRead(outcome));
        EXPECT_TRUE(readObjectsManually(&window, ProgramSettings(), {Object(101), Object(102), Object(103)}));
        EXPECT_EQ(outcome.status, QStringList({"Готово", "Готово", "Готово"})) << loggers.logger.LogText();
        EXPECT_EQ(outcome.signal, QStringList({"100%", "100%", "100%"}));
        EXPECT_EQ(outcome.battery, QStringList({"Норма", "Разряжена", "Норма"}));
        EXPECT_EQ(outcome.bold, QList<bool>({false, true, false}));
        EXPECT_TRUE(outcome.escapeRefused);
        // Gone with its thread once closed.
        EXPECT_TRUE(window.findChildren<ReadObjectForm*>().isEmpty());
        for (int sn : {101, 102, 103})
            EXPECT_EQ(StoredRecords(database, sn), loggers.Written(sn)) << sn;
        for (int sn : {101, 102, 103})
            loggers.Write(sn, round == 0 ? 4 : 0);
    }
    EXPECT_EQ(dialogs.kinds(), QStringList({"exec", "exec", "exec"}));
}

// The logger wrote a lap and three records since the last read (a ring of 32):
// three were written over before any read reached them, and the status says so.
TEST(ManualReading, RecordsWrittenOverBeforeTheReadAreCounted)
{
    Loggers loggers;
    loggers.Serve(111, 5);
    Common::InterfacePtr<Vaultra::IDatabase> database = ProgramDatabase({111});
    ASSERT_NE(database.Get(), nullptr);
    ScriptedShellDialogs dialogs;
    QWidget window;
    const QStringList statuses[] = {{"Готово"}, {"Готово, перезаписано до чтения: 3"}};
    for (const QStringList& status : statuses) {
        Outcome outcome;
        dialogs.forms.push_back(WatchRead(outcome));
        EXPECT_TRUE(readObjectsManually(&window, ProgramSettings(), {Object(111)}));
        EXPECT_EQ(outcome.status, status) << loggers.logger.LogText();
        loggers.Write(111, 32 + 3);
    }
}

TEST(ManualReading, FailureGoesOnAndCancelStopsAfterTheObject)
{
    Loggers loggers;
    loggers.Serve(202, 4);
    loggers.Serve(203, 4);
    Common::InterfacePtr<Vaultra::IDatabase> database = ProgramDatabase({201, 202, 203});
    ASSERT_NE(database.Get(), nullptr);
    // Every reply comes late, so the second object is still being read when
    // its begin reaches the dialog.
    loggers.logger.Inject(Sim::Fault::Delay, Sim::Logger::kForever, 40);
    ScriptedShellDialogs dialogs;
    Outcome outcome;
    dialogs.forms.push_back(WatchRead(outcome, [](QDialog& dialog) {
        auto* thread = dialog.findChild<ReadObjectDataThread*>();
        QObject::connect(thread, &ReadObjectDataThread::readObjectBegin, &dialog, [&dialog](int sn) {
            if (sn != 202)
                return;
            // The line's time-out far above the replies' pace, as on a real
            // line (3 s against tens of milliseconds): the object answers.
            Linkora::StreamFactory::SetTimeouts(5000, 0);
            Button(dialog)->click();
        });
    }));

    EXPECT_TRUE(readObjectsManually(nullptr, ProgramSettings(), {Object(201), Object(202), Object(203)}));
    EXPECT_EQ(outcome.status, QStringList({"Ошибка", "Готово", ""})) << loggers.logger.LogText();
    EXPECT_EQ(StoredRecords(database, 202), loggers.Written(202));
    EXPECT_EQ(loggers.RequestsTo(203), 0);
    EXPECT_TRUE(StoredRecords(database, 203).empty());
}

// A signal to end the program during a read by hand: the object being read
// is given up at its next attempt, as an automatic read is (nothing of it is
// stored), the next one is not begun, and the dialog closes by itself. The
// next read reads the object whole. The read is held at its first frame until
// the dialog has taken the signal.
TEST(ManualReading, ASignalToEndGivesTheObjectUpAndClosesTheDialog)
{
    Loggers loggers;
    for (int sn : {402, 403})
        loggers.Serve(sn, 24);
    Common::InterfacePtr<Vaultra::IDatabase> database = ProgramDatabase({402, 403});
    ASSERT_NE(database.Get(), nullptr);
    ScriptedShellDialogs dialogs;
    auto termination = std::make_unique<TerminationSignals>([] { closeEveryWindow(); });
    std::atomic<bool> taken{false};
    FrameGate gate([&taken] { return taken.load(); });
    bool closedByItself = false;
    dialogs.forms.push_back([&](QDialog& dialog) {
        dialog.show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return gate.Reached(); }, 60000));
        std::raise(SIGTERM);
        EXPECT_TRUE(QTest::qWaitFor([&] { return Button(dialog)->text() == "Отмена чтения..."; }, 60000));
        taken = true;
        closedByItself = QTest::qWaitFor([&] { return !dialog.isVisible(); }, 60000);
        return dialog.result();
    });

    EXPECT_TRUE(readObjectsManually(nullptr, ProgramSettings(), {Object(402), Object(403)}));
    EXPECT_TRUE(closedByItself);
    EXPECT_EQ(StoredRecords(database, 402), Ints()) << "stored part of a read given up";
    EXPECT_EQ(loggers.RequestsTo(403), 0);

    // The next start of the program.
    termination.reset();
    Outcome outcome;
    dialogs.forms.push_back(WatchRead(outcome));
    EXPECT_TRUE(readObjectsManually(nullptr, ProgramSettings(), {Object(402)}));
    EXPECT_EQ(StoredRecords(database, 402), loggers.Written(402));
    system(("iconv -f cp1251 -t utf-8 " + Home() + "/data/Norvath/Archiver.log | tail -60").c_str());
}

// A read that does not end within the bound after the signal (one attempt on
// a silent line can take seconds; here the read is held at its first frame)
// does not hold the dialog: it closes, and the thread is let go, to give the
// object up on its own.
TEST(ManualReading, AfterASignalTheDialogDoesNotWaitForAReadThatHangs)
{
    Loggers loggers;
    loggers.Serve(404, 24);
    Common::InterfacePtr<Vaultra::IDatabase> database = ProgramDatabase({404});
    ASSERT_NE(database.Get(), nullptr);
    TerminationSignals termination([] { closeEveryWindow(); });
    ScriptedShellDialogs dialogs;
    std::atomic<bool> hung{true};
    FrameGate gate([&hung] { return !hung; });
    // Gone with the dialog unless let go.
    QPointer<ReadObjectDataThread> thread;
    bool closedByItself = false;
    dialogs.forms.push_back([&](QDialog& dialog) {
        thread = dialog.findChild<ReadObjectDataThread*>();
        dialog.show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return gate.Reached(); }, 60000));
        std::raise(SIGTERM);
        closedByItself = QTest::qWaitFor([&] { return !dialog.isVisible(); }, 60000);
        return dialog.result();
    });
    setThreadEndLimit(std::chrono::milliseconds(100));
    EXPECT_TRUE(readObjectsManually(nullptr, ProgramSettings(), {Object(404)}));
    setThreadEndLimit(std::chrono::minutes(1));
    EXPECT_TRUE(WasLetGo(thread.data(), hung)) << "the dialog waited for the read";
    EXPECT_TRUE(closedByItself);
    EXPECT_TRUE(threadsLetGo());
    EXPECT_EQ(StoredRecords(database, 404), Ints()) << "stored part of a read given up";
}

// A logger that falls silent in the middle of a read by hand, with the read
// stopped by the button or by closing the dialog, before the silence or in
// it: the object is given up at the attempt after the first one left
// unanswered instead of after the request's 51 attempts, nothing of it is
// stored, the next object is not begun, and the next read reads it whole.
// Closing the dialog closes it once the read has ended.
TEST(ManualReading, AStopGivesASilentObjectUpAtItsNextAttempt)
{
    // Requests answered before the silence: the first frames of the journal.
    const size_t kAnswered = 12;
    struct Case {
        const char* what;
        int sn;
        bool closeTheDialog;
        bool beforeTheSilence;
    } const cases[] = {
        {"the button in the silence", 511, false, false},
        {"closing the dialog in the silence", 521, true, false},
        {"the button, then the silence", 531, false, true},
        {"closing the dialog, then the silence", 541, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Loggers loggers;
        loggers.Serve(c.sn, 24);
        loggers.Serve(c.sn + 1, 4);
        Common::InterfacePtr<Vaultra::IDatabase> database = ProgramDatabase({c.sn, c.sn + 1});
        ASSERT_NE(database.Get(), nullptr);
        loggers.logger.Inject(Sim::Fault::Delay, int(kAnswered), 20);
        loggers.logger.Inject(Sim::Fault::Silence, Sim::Logger::kForever);
        ScriptedShellDialogs dialogs;
        size_t atTheStop = 0;
        QString status;
        bool closedByItself = false;
        dialogs.forms.push_back([&](QDialog& dialog) {
            dialog.show();
            // In the silence: once the first unanswered request went out.
            const size_t stopAt = c.beforeTheSilence ? kAnswered - 4 : kAnswered + 1;
            EXPECT_GE(loggers.logger.WaitForRequests(stopAt), stopAt);
            atTheStop = loggers.logger.RequestCount();
            if (c.closeTheDialog)
                EXPECT_FALSE(dialog.close()) << "the dialog went before the read ended";
            else
                Button(dialog)->click();
            EXPECT_EQ(Button(dialog)->text(), "Отмена чтения...");
            if (c.closeTheDialog) {
                closedByItself = QTest::qWaitFor([&] { return !dialog.isVisible(); }, 120000);
            } else {
                EXPECT_TRUE(QTest::qWaitFor([&] { return Button(dialog)->text() == "Закрыть"; }, 120000));
                Button(dialog)->click();
            }
            status = Cell(dialog, 0, Status);
            return dialog.result();
        });

        EXPECT_TRUE(readObjectsManually(nullptr, ProgramSettings(), {Object(c.sn), Object(c.sn + 1)}));
        const size_t afterTheStop = loggers.logger.RequestCount() - atTheStop;
        EXPECT_LE(afterTheStop, 5u) << "attempts after the stop\n" << loggers.logger.LogText();
        EXPECT_EQ(status, "Прервано");
        EXPECT_EQ(closedByItself, c.closeTheDialog);
        EXPECT_EQ(StoredRecords(database, c.sn), Ints()) << "stored part of a read given up";
        EXPECT_EQ(loggers.RequestsTo(c.sn + 1), 0);

        loggers.logger.ClearFaults();
        Outcome outcome;
        dialogs.forms.push_back(WatchRead(outcome));
        EXPECT_TRUE(readObjectsManually(nullptr, ProgramSettings(), {Object(c.sn)}));
        EXPECT_EQ(outcome.status, QStringList({"Готово"}));
        EXPECT_EQ(StoredRecords(database, c.sn), loggers.Written(c.sn));
    }
}

// An object whose port the user may not open: its row says so.
TEST(ManualReading, APortTheUserMayNotOpenIsNamed)
{
    Loggers loggers;
    loggers.Serve(301, 4);
    Common::InterfacePtr<Vaultra::IDatabase> database = ProgramDatabase({301});
    ASSERT_NE(database.Get(), nullptr);
    struct stat before {};
    ASSERT_EQ(stat(loggers.logger.Path().c_str(), &before), 0);
    ScriptedShellDialogs dialogs;
    Outcome outcome;
    dialogs.forms.push_back(WatchRead(outcome));
    ASSERT_EQ(chmod(loggers.logger.Path().c_str(), 0), 0);
    {
        // The reading thread starts from here and inherits this.
        TestSupport::WithoutAccessOverride asOrdinaryUser;
        EXPECT_TRUE(readObjectsManually(nullptr, ProgramSettings(), {Object(301)}));
    }
    chmod(loggers.logger.Path().c_str(), before.st_mode & 07777);
    EXPECT_EQ(outcome.status, QStringList({"Нет доступа к порту SIM1"}));
    EXPECT_TRUE(StoredRecords(database, 301).empty());
}

}  // namespace

int main(int argc, char** argv)
{
    return ReadingTests::RunTests(argc, argv);
}
