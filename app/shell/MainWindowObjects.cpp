// Objects and groups: the object data window, adding, editing, removing and
// clearing objects, and the object groups.

#include <QIcon>
#include <QMdiArea>

#include "app/shell/MainWindow.h"
#include "app/shell/ShellDialogs.h"
#include "app/views/ChildWindow.h"
#include "app/views/NarrowText.h"
#include "app/views/ObjectDataView.h"
#include "app/views/ViewFactory.h"

namespace {

const QMessageBox::StandardButtons YesNoCancel = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;

bool confirmed(QWidget* parent, const QString& title, const QString& text)
{
    return shellDialogs().question(parent, title, text, YesNoCancel, QMessageBox::No) == QMessageBox::Yes;
}

// The group name the operator typed; false when cancelled or empty.
bool askGroupName(QWidget* parent, const QString& initial, QString& name)
{
    bool accepted = false;
    name = shellDialogs().text(parent, QStringLiteral("Введите имя группы"), QStringLiteral("Имя группы"), initial,
                               accepted);
    return accepted && !name.isEmpty();
}

}  // namespace

void MainWindow::showObjectData()
{
    if (!database) {
        showDatabaseError();
        return;
    }
    QModelIndex row;
    if (!currentObjectIndex(row))
        return;
    const int serial = objectRecords[row].SN;
    if (activateWindow(openWindow(objectDataWindows, serial)))
        return;

    auto* window = new ChildWindow(this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowIcon(QIcon(QStringLiteral(":/Resources/database.png")));
    window->setWindowTitle(QStringLiteral("Данные объекта - %1").arg(serial));
    ObjectDataView* view = createObjectDataView(this);
    window->setWidget(view);
    view->setDatabase(database);
    view->setObjectId(serial);
    view->updateView();
    connect(window, &ChildWindow::windowDestroy, this, &MainWindow::objectDataWindowDestroyed);
    objectDataWindows[serial] = window;
    mdiArea->addSubWindow(window, Qt::WindowFlags());
    window->show();
    window->setWindowState(Qt::WindowMaximized);
}

void MainWindow::objectDataWindowDestroyed(const ChildWindow* window)
{
    forgetWindow(objectDataWindows, window);
}

std::vector<CommonData::DeviceGroup> MainWindow::readGroupList()
{
    std::vector<CommonData::DeviceGroup> groups;
    try {
        database->GetGroupList(groups);
    } catch (...) {
    }
    return groups;
}

void MainWindow::addObject() {}

void MainWindow::editObject() {}

void MainWindow::removeObject()
{
    QModelIndex row;
    if (!database || !currentObjectIndex(row))
        return;
    try {
        if (!confirmed(this, QStringLiteral("Удаление устройства"), QStringLiteral("Удалить устройство?")))
            return;
        const int serial = objectRecords[row].SN;
        if (serial == -1)
            return;
        if (database->RemoveDevice(serial))
            fillObjectTree();
        if (ChildWindow* window = openWindow(objectDataWindows, serial)) {
            objectDataWindows.erase(serial);
            window->close();
        }
    } catch (...) {
    }
}

void MainWindow::clearObject()
{
    if (!confirmed(this, QStringLiteral("Очитска объекта"), QStringLiteral("Удалить все данные объекта?")))
        return;
    const QString failureTitle = QStringLiteral("Очистка объекта");
    const QString failureText = QStringLiteral("Ошибка базы данных");
    if (!database) {
        shellDialogs().critical(this, failureTitle, failureText);
        return;
    }
    QModelIndex row;
    if (!currentObjectIndex(row))
        return;
    const int serial = objectRecords[row].SN;
    bool cleared = true;
    try {
        std::list<unsigned char> engines;
        database->GetDieselNumbers(serial, engines);
        for (unsigned char engine : engines)
            cleared = database->ClearTable(tabDiesel, serial, engine, 0, nullptr, nullptr) && cleared;
        for (enTableType table : {tabGPS, tabSys, tabBitTag, tabByteTag, tabIntTag, tabFloatTag})
            cleared = database->ClearTable(table, serial, 0, 0, nullptr, nullptr) && cleared;
        // The read position goes back to the start only when nothing is left:
        // records still stored would otherwise be read and stored again.
        if (cleared) {
            database->SetFramePtr(serial, 0);
            database->SetRotationCount(serial, 0);
            database->SetSessionID(serial, 0);
        }
    } catch (...) {
        cleared = false;
    }
    if (cleared)
        shellDialogs().information(this, QStringLiteral("Очитска объекта"), QStringLiteral("Очитска завершена"));
    else
        shellDialogs().critical(this, failureTitle, failureText);
}

void MainWindow::addObjectGroup()
{
    if (!database)
        return;
    try {
        QString name;
        if (!askGroupName(this, QString(), name))
            return;
        if (groupExists(name)) {
            shellDialogs().critical(this, QStringLiteral("Редактирование группы"),
                                    QStringLiteral("Группа с таким именем существует"));
            return;
        }
        CommonData::DeviceGroup group;
        group.Name = toNarrow(name);
        if (database->AddGroup(group))
            fillObjectTree();
    } catch (...) {
        showDatabaseError();
    }
}

void MainWindow::editObjectGroup()
{
    QModelIndex row;
    if (!database || !currentGroupIndex(row))
        return;
    try {
        const CommonData::DeviceGroup group = groupRecords[row];
        QString name;
        if (!askGroupName(this, fromNarrow(group.Name), name) || toNarrow(name) == group.Name)
            return;
        if (groupExists(name)) {
            shellDialogs().critical(this, QStringLiteral("Редактирование группы"),
                                    QStringLiteral("Группа с таким именем существует"));
            return;
        }
        if (database->RenameGroup(group.Name, toNarrow(name)))
            fillObjectTree();
        else
            showDatabaseError();
    } catch (...) {
        showDatabaseError();
    }
}

void MainWindow::removeObjectGroup()
{
    QModelIndex row;
    if (!database || !currentGroupIndex(row))
        return;
    try {
        if (!confirmed(this, QStringLiteral("Удаление группы"), QStringLiteral("Удалить группу?")))
            return;
        const std::string name = groupRecords[row].Name;
        std::vector<CommonData::Device> objects;
        if (!database->GetGroupDeviceList(name, objects)) {
            showDatabaseError();
        } else if (!objects.empty()) {
            shellDialogs().critical(this, QStringLiteral("Удаление группы"),
                                    QStringLiteral("Невозможно удаление группы.\nВ группе имеются объекты"));
        } else if (database->RemoveGroup(name)) {
            fillObjectTree();
        } else {
            showDatabaseError();
        }
    } catch (...) {
        showDatabaseError();
    }
}

bool MainWindow::groupExists(QString name)
{
    if (!database)
        return false;
    try {
        std::vector<CommonData::DeviceGroup> groups;
        database->GetGroupList(groups);
        const std::string wanted = toNarrow(name);
        for (const CommonData::DeviceGroup& group : groups) {
            if (group.Name == wanted)
                return true;
        }
    } catch (...) {
        showDatabaseError();
    }
    return false;
}
