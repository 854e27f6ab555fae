// Objects and groups: the object data window, adding, editing, removing and
// clearing objects, and the object groups.

#include <QMdiArea>
#include <algorithm>
#include <optional>

#include "app/resources/ResourceImages.h"
#include "app/shell/MainWindow.h"
#include "app/shell/ShellDialogs.h"
#include "app/shell/connection/CurrentDatabase.h"
#include "app/shell/explorer/Explorer.h"
#include "app/shell/objects/ObjectClearing.h"
#include "app/shell/settings/ObjectSettingsForm.h"
#include "app/shell/windows/ChildWindows.h"
#include "app/views/ChildWindow.h"
#include "app/views/NarrowText.h"
#include "app/views/ObjectDataView.h"
#include "app/views/ViewFactory.h"
#include "database/CancelOperations.h"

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

// A write that failed once a cancel had come may still be carried out (the
// cancel may have cut only its reply): the operator is not told it failed.
QString failedWriteText(unsigned long cancelsBefore, const QString& failed, const QString& interrupted)
{
    return Vaultra::CancelsAskedFor() != cancelsBefore ? interrupted : failed;
}

void showGroupExists(QWidget* parent)
{
    shellDialogs().critical(parent, QStringLiteral("Редактирование группы"),
                            QStringLiteral("Группа с таким именем существует"));
}

std::string objectKey(int serial)
{
    return std::to_string(serial);
}

// Whether a stored group bears `name` (compared exactly); nothing when the
// list cannot be read, which tells nothing about the name.
std::optional<bool> storedGroupNamed(Vaultra::IDatabase& db, const std::string& name)
{
    std::vector<CommonData::DeviceGroup> groups;
    if (!db.GetGroupList(groups))
        return std::nullopt;
    return std::any_of(groups.begin(), groups.end(),
                       [&name](const CommonData::DeviceGroup& group) { return group.Name == name; });
}

}  // namespace

void MainWindow::showObjectData()
{
    Vaultra::IDatabase* db = database();
    if (!db) {
        showDatabaseError();
        return;
    }
    CommonData::Device object;
    if (!explorer_->currentObject(object))
        return;
    const int serial = object.SN;
    if (windows_->activate(ChildWindows::ObjectData, objectKey(serial)))
        return;

    auto* window = new ChildWindow(this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowIcon(resourceIcon("database.png"));
    window->setWindowTitle(QStringLiteral("Данные объекта - %1").arg(serial));
    ObjectDataView* view = createObjectDataView(this);
    window->setWidget(view);
    view->setDatabase(db);
    view->setObjectId(serial);
    view->updateView();
    connect(window, &ChildWindow::windowDestroy, this, &MainWindow::objectDataWindowDestroyed);
    windows_->show(ChildWindows::ObjectData, objectKey(serial), window);
}

void MainWindow::objectDataWindowDestroyed(const ChildWindow* window)
{
    windows_->forget(ChildWindows::ObjectData, window);
}

bool MainWindow::readGroupList(std::vector<CommonData::DeviceGroup>& groups)
{
    groups.clear();
    Vaultra::IDatabase* db = database();
    if (!db || !connection_->keepsGroups())
        return true;
    bool read = false;
    try {
        read = db->GetGroupList(groups);
    } catch (...) {
    }
    // An object dialog without the groups would offer none to choose.
    if (!read)
        showReadFailure();
    return read;
}

void MainWindow::addObject()
{
    Vaultra::IDatabase* db = database();
    if (!db)
        return;
    std::vector<CommonData::DeviceGroup> groups;
    if (!readGroupList(groups))
        return;
    ObjectSettingsForm form(this);
    form.setGroupList(groups);
    form.setStore([db](const CommonData::Device& object, QString& failure) {
        const unsigned long cancelsBefore = Vaultra::CancelsAskedFor();
        try {
            CommonData::Device existing;
            existing.SN = object.SN;
            if (db->GetDevice(existing)) {
                failure = QStringLiteral("Объект с серийным номером %1 уже существует").arg(object.SN);
                return false;
            }
            if (db->AddDevice(object))
                return true;
        } catch (...) {
        }
        failure = failedWriteText(cancelsBefore, QStringLiteral("Невозможно добавить объект"),
                                  QStringLiteral("Добавление объекта прервано: неизвестно, добавлен ли объект"));
        return false;
    });
    if (shellDialogs().exec(form) == QDialog::Accepted)
        fillObjectTree();
}

void MainWindow::editObject()
{
    Vaultra::IDatabase* db = database();
    CommonData::Device object;
    if (!db || !explorer_->currentObject(object))
        return;
    std::vector<CommonData::DeviceGroup> groups;
    if (!readGroupList(groups))
        return;
    ObjectSettingsForm form(this);
    form.setSerialReadOnly(true);
    form.setGroupList(groups);
    form.setDevice(object);
    form.setStore([db](const CommonData::Device& edited, QString& failure) {
        const unsigned long cancelsBefore = Vaultra::CancelsAskedFor();
        try {
            if (db->EditDevice(edited))
                return true;
        } catch (...) {
        }
        failure = failedWriteText(cancelsBefore, QStringLiteral("Невозможно изменить объект"),
                                  QStringLiteral("Изменение объекта прервано: неизвестно, изменён ли объект"));
        return false;
    });
    if (shellDialogs().exec(form) == QDialog::Accepted)
        fillObjectTree();
}

void MainWindow::removeObject()
{
    Vaultra::IDatabase* db = database();
    CommonData::Device object;
    if (!db || !explorer_->currentObject(object))
        return;
    try {
        if (!confirmed(this, QStringLiteral("Удаление устройства"), QStringLiteral("Удалить устройство?")))
            return;
        const int serial = object.SN;
        if (serial == -1)
            return;
        if (db->RemoveDevice(serial))
            fillObjectTree();
        windows_->close(ChildWindows::ObjectData, objectKey(serial));
    } catch (...) {
    }
}

void MainWindow::clearObject()
{
    // A read stores what it read with the read position: clearing in between
    // would leave records that the reset position reads again.
    if (reading())
        return;
    if (!confirmed(this, QStringLiteral("Очитска объекта"), QStringLiteral("Удалить все данные объекта?")))
        return;
    const QString failureTitle = QStringLiteral("Очистка объекта");
    const QString failureText = QStringLiteral("Ошибка базы данных");
    Vaultra::IDatabase* db = database();
    if (!db) {
        shellDialogs().critical(this, failureTitle, failureText);
        return;
    }
    CommonData::Device object;
    if (!explorer_->currentObject(object))
        return;
    if (clearObjectRecords(*db, object.SN))
        shellDialogs().information(this, QStringLiteral("Очитска объекта"), QStringLiteral("Очитска завершена"));
    else
        shellDialogs().critical(this, failureTitle, failureText);
}

void MainWindow::addObjectGroup()
{
    Vaultra::IDatabase* db = database();
    if (!db)
        return;
    try {
        QString name;
        if (!askGroupName(this, QString(), name))
            return;
        // Without the list a second group of the name could be added: nothing
        // is, and nothing is shown, as for a group that cannot be added.
        const std::optional<bool> exists = storedGroupNamed(*db, toNarrow(name));
        if (!exists)
            return;
        if (*exists) {
            showGroupExists(this);
            return;
        }
        CommonData::DeviceGroup group;
        group.Name = toNarrow(name);
        if (db->AddGroup(group))
            fillObjectTree();
    } catch (...) {
        showDatabaseError();
    }
}

void MainWindow::editObjectGroup()
{
    Vaultra::IDatabase* db = database();
    CommonData::DeviceGroup group;
    if (!db || !explorer_->currentGroup(group))
        return;
    try {
        QString name;
        if (!askGroupName(this, fromNarrow(group.Name), name) || toNarrow(name) == group.Name)
            return;
        // Without the list two groups could end up with one name.
        const std::optional<bool> exists = storedGroupNamed(*db, toNarrow(name));
        if (!exists) {
            showDatabaseError();
            return;
        }
        if (*exists) {
            showGroupExists(this);
            return;
        }
        if (db->RenameGroup(group.Name, toNarrow(name)))
            fillObjectTree();
        else
            showDatabaseError();
    } catch (...) {
        showDatabaseError();
    }
}

void MainWindow::removeObjectGroup()
{
    Vaultra::IDatabase* db = database();
    CommonData::DeviceGroup group;
    if (!db || !explorer_->currentGroup(group))
        return;
    try {
        if (!confirmed(this, QStringLiteral("Удаление группы"), QStringLiteral("Удалить группу?")))
            return;
        std::vector<CommonData::Device> objects;
        if (!db->GetGroupDeviceList(group.Name, objects)) {
            showDatabaseError();
        } else if (!objects.empty()) {
            shellDialogs().critical(this, QStringLiteral("Удаление группы"),
                                    QStringLiteral("Невозможно удаление группы.\nВ группе имеются объекты"));
        } else if (db->RemoveGroup(group.Name)) {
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
    Vaultra::IDatabase* db = database();
    if (!db)
        return false;
    try {
        return storedGroupNamed(*db, toNarrow(name)).value_or(false);
    } catch (...) {
        showDatabaseError();
    }
    return false;
}
