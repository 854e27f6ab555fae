// Reading the loggers: manual and automatic reading, replication and the
// track export.

#include <QAction>
#include <QFile>
#include <QTimer>

#include "app/shell/MainWindow.h"
#include "app/shell/ShellDialogs.h"
#include "app/shell/core/GpxTrack.h"
#include "app/shell/forms/EditValueForm.h"
#include "app/shell/reading/AutoReadThread.h"
#include "app/shell/reading/ManualReading.h"
#include "app/shell/replication/DatabaseReplicateForm.h"
#include "app/views/NarrowText.h"

void MainWindow::createAutoReader()
{
    autoReadThread = new AutoReadThread(database, this);
    autoReadTimer = new QTimer(this);
    connect(autoReadTimer, &QTimer::timeout, this, &MainWindow::autoReadTimerTimeout);
    // A run also ends by itself (no database, no archiver); manual reading
    // comes back only once the reader no longer uses the archiver.
    connect(autoReadThread, &QThread::finished, this, [this] {
        if (autoReadThread->isFinished())
            showAutoReadIdle();
    });
}

void MainWindow::showAutoReadIdle()
{
    autoReadTimer->stop();
    startAutoReadAction->setEnabled(true);
    stopAutoReadAction->setEnabled(false);
    readObjectAction->setEnabled(true);
    readAllObjectsAction->setEnabled(true);
}

void MainWindow::stopAutoReaderForGood()
{
    stopAutoRead();
    // A thread still running must not be destroyed: its pass ends first,
    // however long its read takes.
    autoReadThread->stop();
    autoReadThread->wait();
}

void MainWindow::readAllObjectsData()
{
    std::vector<CommonData::Device> objects;
    for (const auto& entry : objectRecords)
        objects.push_back(entry.second);
    readObjects(objects);
}

void MainWindow::readObjectData()
{
    if (!database)
        return;
    QModelIndex index;
    if (!currentObjectIndex(index))
        return;
    auto record = objectRecords.find(index);
    if (record == objectRecords.end())
        return;
    try {
        std::vector<CommonData::Device> objects(1);
        objects[0].SN = record->second.SN;
        database->GetDevice(objects[0]);
        readObjects(objects);
    } catch (...) {
        showDatabaseError();
    }
}

void MainWindow::readObjects(std::vector<CommonData::Device>& objects)
{
    if (!database)
        return;
    if (!readObjectsManually(this, objects))
        showArchiverError();
}

void MainWindow::startAutoRead()
{
    if (!startAutoReadAction->isEnabled())
        return;
    startAutoReadAction->setEnabled(false);
    stopAutoReadAction->setEnabled(true);
    readObjectAction->setEnabled(false);
    readAllObjectsAction->setEnabled(false);
    autoReadThread->start(QThread::InheritPriority);
    autoReadTimer->start(autoReadTickMs);
}

void MainWindow::stopAutoRead()
{
    if (!stopAutoReadAction->isEnabled())
        return;
    autoReadTimer->stop();
    autoReadThread->stop();
    stopAutoReadAction->setEnabled(false);
    // Past the wait, a reader still in its pass brings the actions back when
    // it ends.
    if (autoReadThread->wait(autoReadStopWaitMs))
        showAutoReadIdle();
}

void MainWindow::autoReadTimerTimeout()
{
    autoReadTimer->stop();
    autoReadThread->updateTimes();
    autoReadTimer->start(autoReadTickMs);
}

void MainWindow::exportTrack()
{
    if (!database)
        return;
    const QString fileName = shellDialogs().saveFileName(this, QString(), QString(),
                                                         QStringLiteral("Файл GPX (*.gpx);;Все файлы (*.*)"));
    if (fileName.isEmpty())
        return;
    std::vector<CommonData::Device> objects;
    try {
        if (!database->GetDeviceList(objects))
            return;
    } catch (...) {
        showDatabaseError();
        return;
    }
    QStringList entries;
    for (const CommonData::Device& object : objects)
        entries << (object.Name.empty() ? QString::number(object.SN) : fromNarrow(object.Name));

    EditValueForm chooser(this);
    chooser.setMode(1);
    chooser.setItems(entries);
    chooser.setWindowTitle(QStringLiteral("Выберите объект"));
    if (shellDialogs().exec(chooser) != QDialog::Accepted)
        return;
    const int chosen = chooser.currentIndex();
    const int serial = chosen >= 0 && chosen < int(objects.size()) ? objects[size_t(chosen)].SN : 0;

    std::vector<CommonData::GPSData> records;
    Vaultra::IDatabase::Collisions collisions;
    database->GetGPSDataList(serial, records, nullptr, nullptr, false, collisions);
    if (!writeGpxTrack(QFile::encodeName(fileName).toStdString(), records))
        shellDialogs().critical(this, QStringLiteral("Ошибка"), QStringLiteral("Не удалось записать файл ") + fileName);
}

void MainWindow::replicateDatabase()
{
    if (!database)
        return;
    DatabaseReplicateForm form(database, this);
    shellDialogs().exec(form);
}
