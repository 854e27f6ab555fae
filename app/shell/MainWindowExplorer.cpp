// The explorer: the objects branch from the database, the reports branch
// from the report list, the current-row tests, the context menu, activation
// and the keys.

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QStandardItemModel>

#include "app/reports/ReportList.h"
#include "app/shell/MainWindow.h"
#include "app/shell/ShellDialogs.h"
#include "app/views/NarrowText.h"
#include "app/views/designer/TreeView.h"

namespace {

const char* const ReportListFile = "Report.dat";

QIcon resourceIcon(const char* name)
{
    return QIcon(QStringLiteral(":/Resources/") + QLatin1String(name));
}

QList<QStandardItem*> explorerRow(const QIcon& icon, const QString& name, const QString& note)
{
    auto* first = new QStandardItem;
    first->setData(name, Qt::EditRole);
    first->setData(icon, Qt::DecorationRole);
    auto* second = new QStandardItem;
    second->setData(note, Qt::EditRole);
    return {first, second};
}

QString objectTitle(const CommonData::Device& object)
{
    return object.Name.empty() ? QString::number(object.SN) : fromNarrow(object.Name);
}

}  // namespace

std::string MainWindow::pathAt(const IndexMap<std::string>& paths, const QModelIndex& index)
{
    auto found = paths.find(index);
    return found == paths.end() ? std::string() : found->second;
}

void MainWindow::createExplorerModel()
{
    explorerModel = new QStandardItemModel(2, 2, this);
    explorerModel->setHeaderData(0, Qt::Horizontal, QStringLiteral("Название"));
    explorerModel->setHeaderData(1, Qt::Horizontal, QStringLiteral("Примечание"));
    objectsRoot = explorerModel->index(0, 0);
    reportsRoot = explorerModel->index(1, 0);
    explorerModel->setData(objectsRoot, QStringLiteral("Объекты"), Qt::EditRole);
    explorerModel->setData(objectsRoot, resourceIcon("folder.png"), Qt::DecorationRole);
    explorerModel->setData(reportsRoot, QStringLiteral("Отчёты"), Qt::EditRole);
    explorerModel->setData(reportsRoot, resourceIcon("folder.png"), Qt::DecorationRole);

    explorerView->setModel(explorerModel);
    explorerView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    explorerView->setColumnWidth(0, 200);
    connect(explorerView, &TreeView::contextMenu, this, &MainWindow::explorerContextMenu);
    connect(explorerView, &QAbstractItemView::activated, this, &MainWindow::explorerDoubleClicked);
}

void MainWindow::fillObjectTree()
{
    QStandardItem* root = explorerModel->itemFromIndex(objectsRoot);
    root->removeRows(0, root->rowCount());
    objectRecords.clear();
    groupRecords.clear();
    if (!database)
        return;
    try {
        std::vector<CommonData::DeviceGroup> groups;
        if (!database->GetGroupList(groups))
            return;
        for (const CommonData::DeviceGroup& group : groups) {
            QList<QStandardItem*> row = explorerRow(resourceIcon("folder.png"), fromNarrow(group.Name), QString());
            root->appendRow(row);
            const QModelIndex groupIndex = row[0]->index();
            groupRecords[groupIndex] = group;
            std::vector<CommonData::Device> objects;
            if (!database->GetGroupDeviceList(group.Name, objects) || objects.empty())
                continue;
            for (const CommonData::Device& object : objects) {
                QList<QStandardItem*> objectRow =
                    explorerRow(resourceIcon("dev16.png"), objectTitle(object), fromNarrow(object.Notes));
                row[0]->appendRow(objectRow);
                objectRecords[objectRow[0]->index()] = object;
            }
            explorerView->expand(groupIndex);
        }
    } catch (...) {
        showDatabaseError();
    }
    explorerView->expand(objectsRoot);
}

void MainWindow::fillReportTree()
{
    QStandardItem* root = explorerModel->itemFromIndex(reportsRoot);
    root->removeRows(0, root->rowCount());
    reportPaths.clear();
    missingReportPaths.clear();
    std::vector<std::string> paths;
    readReportList(ReportListFile, paths);
    for (const std::string& path : paths) {
        Report report;
        if (report.load(path)) {
            const QString name = fromNarrow(report.Name.empty() ? path : report.Name);
            QList<QStandardItem*> row = explorerRow(resourceIcon("report16.png"), name, fromNarrow(report.Note));
            root->appendRow(row);
            reportPaths[row[0]->index()] = path;
        } else {
            QList<QStandardItem*> row = explorerRow(
                resourceIcon("exclamation.png"), QStringLiteral("Файл не найден (%1)").arg(fromNarrow(path)), QString());
            root->appendRow(row);
            missingReportPaths[row[0]->index()] = path;
        }
    }
    explorerView->expand(reportsRoot);
}

namespace {

// The current row's column-0 index when its parent is `parent`.
bool currentRowUnder(const QAbstractItemView& view, const QModelIndex& parent, bool grandParent, QModelIndex& out)
{
    const QModelIndex current = view.selectionModel() ? view.selectionModel()->currentIndex() : QModelIndex();
    const QModelIndex above = grandParent ? current.parent().parent() : current.parent();
    if (!current.isValid() || above != parent)
        return false;
    out = current.sibling(current.row(), 0);
    return true;
}

}  // namespace

bool MainWindow::currentObjectIndex(QModelIndex& out) const
{
    return currentRowUnder(*explorerView, objectsRoot, true, out);
}

bool MainWindow::currentGroupIndex(QModelIndex& out) const
{
    return currentRowUnder(*explorerView, objectsRoot, false, out);
}

bool MainWindow::currentReportIndex(QModelIndex& out) const
{
    return currentRowUnder(*explorerView, reportsRoot, false, out);
}

void MainWindow::explorerContextMenu(QContextMenuEvent* event)
{
    QModelIndex row;
    QList<QAction*> entries;
    const QModelIndex current = explorerView->selectionModel()->currentIndex();
    if (currentObjectIndex(row))
        entries = {editObjectAction, removeObjectAction, readObjectAction, clearObjectAction, objectDataAction};
    else if (currentReportIndex(row))
        entries = {reportDesignerAction, removeReportAction, executeReportAction};
    else if (current.isValid() && current == reportsRoot)
        entries = {addExistingReportAction, addNewReportAction};
    else if (current.isValid() && current == objectsRoot)
        entries = {addObjectAction};
    else if (currentGroupIndex(row))
        entries = {editGroupAction, removeGroupAction};
    if (entries.isEmpty())
        return;
    QMenu menu(this);
    menu.addActions(entries);
    shellDialogs().popup(menu, event->globalPos());
}

void MainWindow::explorerDoubleClicked(QModelIndex index)
{
    if (index.parent().parent() == objectsRoot)
        showObjectData();
    else if (index.parent() == reportsRoot)
        executeReport();
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    QModelIndex row;
    switch (event->key()) {
    case Qt::Key_Insert:
    case Qt::Key_Plus:
        if (currentObjectIndex(row))
            addObject();
        break;
    case Qt::Key_Delete:
    case Qt::Key_Minus:
        if (currentObjectIndex(row))
            removeObject();
        else if (currentReportIndex(row))
            removeReport();
        break;
    default:
        QMainWindow::keyPressEvent(event);
        break;
    }
}
