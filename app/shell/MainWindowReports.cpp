// Reports: the report list behind the explorer, report windows and designer
// windows.

#include <QCursor>
#include <QIcon>
#include <algorithm>
#include <QMdiArea>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include "app/reports/ReportList.h"
#include "app/shell/MainWindow.h"
#include "app/shell/ShellDialogs.h"
#include "app/shell/forms/EditValueForm.h"
#include "app/views/ChildWindow.h"
#include "app/views/NarrowText.h"
#include "app/views/ReportView.h"
#include "app/views/ViewFactory.h"
#include "app/views/designer/ReportDesignerView.h"

namespace {

const char* const ReportListFile = "Report.dat";
const char* const AllGroups = "Все группы";

QString reportFilter()
{
    return QStringLiteral("Файл отчёта (*.rep);;Все файлы (*.*)");
}

std::vector<std::string> readList()
{
    std::vector<std::string> paths;
    readReportList(ReportListFile, paths);
    return paths;
}

void showAlreadyListed(QWidget* parent)
{
    shellDialogs().critical(parent, QStringLiteral("Ошибка"), QStringLiteral("Данный отчёт уже присутствует в системе"));
}

ChildWindow* newReportWindow(QWidget* parent, const QString& title)
{
    auto* window = new ChildWindow(parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowIcon(QIcon(QStringLiteral(":/Resources/Quillmark.png")));
    window->setWindowTitle(title);
    return window;
}

}  // namespace

void MainWindow::addReport()
{
    QMenu menu(this);
    menu.addAction(addNewReportAction);
    menu.addAction(addExistingReportAction);
    QWidget* button = mainToolBar->widgetForAction(addReportAction);
    const QPoint at = button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos();
    shellDialogs().popup(menu, at);
}

void MainWindow::addNewReport()
{
    std::vector<std::string> paths = readList();
    std::string path;
    for (;;) {
        path = toNarrow(shellDialogs().saveFileName(this, QString(), QString(), reportFilter()));
        if (path.empty())
            return;
        auto listed = std::find(paths.begin(), paths.end(), path);
        if (listed == paths.end())
            break;
        Report existing;
        if (!existing.load(path)) {
            paths.erase(listed);
            break;
        }
        showAlreadyListed(this);
    }
    Report().save(path);
    paths.push_back(path);
    writeReportList(ReportListFile, paths);
    fillReportTree();
}

void MainWindow::addExistingReport()
{
    std::string path;
    for (;;) {
        path = toNarrow(shellDialogs().openFileName(this, QString(), QString(), reportFilter()));
        if (path.empty())
            return;
        bool listed = false;
        for (const auto& entry : reportPaths)
            listed = listed || entry.second == path;
        if (!listed)
            break;
        showAlreadyListed(this);
    }
    std::vector<std::string> paths = readList();
    paths.push_back(path);
    writeReportList(ReportListFile, paths);
    fillReportTree();
}

void MainWindow::removeReport()
{
    QModelIndex row;
    if (!currentReportIndex(row))
        return;
    const std::string path = pathAt(reportPaths, row);
    const std::string listedPath = path.empty() ? pathAt(missingReportPaths, row) : path;
    if (shellDialogs().question(this, QStringLiteral("Удаление отчёта"), QStringLiteral("Удалить отчёт?"),
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                QMessageBox::No) != QMessageBox::Yes)
        return;
    std::vector<std::string> paths = readList();
    auto entry = std::find(paths.begin(), paths.end(), listedPath);
    if (entry != paths.end())
        paths.erase(entry);
    writeReportList(ReportListFile, paths);
    if (ChildWindow* window = path.empty() ? nullptr : openWindow(reportWindows, path))
        window->close();
    fillReportTree();
}

void MainWindow::executeReport()
{
    QModelIndex row;
    if (!database || !currentReportIndex(row))
        return;
    const std::string path = pathAt(reportPaths, row);
    if (path.empty())
        return;
    Report report;
    if (!report.load(path)) {
        shellDialogs().critical(this, QStringLiteral("Ошибка"), QStringLiteral("Невозможно открыть файл отчёта"));
        return;
    }

    const bool groupReport = report.Type == GroupReport;
    EditValueForm chooser(this);
    chooser.setMode(1);
    QStringList items;
    std::map<int, int> serialAt;
    try {
        if (groupReport) {
            chooser.setWindowTitle(QStringLiteral("Выберите группу"));
            std::vector<CommonData::DeviceGroup> groups;
            if (!database->GetGroupList(groups))
                return;
            items << QString::fromUtf8(AllGroups);
            for (const CommonData::DeviceGroup& group : groups)
                items << fromNarrow(group.Name);
        } else {
            chooser.setWindowTitle(QStringLiteral("Выберите объект"));
            std::vector<CommonData::Device> objects;
            if (!database->GetDeviceList(objects))
                return;
            for (const CommonData::Device& object : objects) {
                serialAt[items.size()] = object.SN;
                items << (object.Name.empty() ? QString::number(object.SN) : fromNarrow(object.Name));
            }
        }
    } catch (...) {
        showDatabaseError();
        return;
    }
    chooser.setItems(items);
    if (shellDialogs().exec(chooser) != QDialog::Accepted)
        return;
    const QString group = groupReport ? chooser.value() : QString();
    const auto chosen = serialAt.find(chooser.currentIndex());
    const int serial = groupReport ? -1 : chosen == serialAt.end() ? 0 : chosen->second;

    if (activateWindow(openWindow(reportWindows, path)))
        return;
    ChildWindow* window = newReportWindow(this, QStringLiteral("Отчёт - ") + fromNarrow(report.Name));
    if (ReportView* view = createReportView(report, this)) {
        window->setWidget(view);
        view->setDatabase(database);
        view->assignObjectId(serial);
        view->setObjectName(toNarrow(group));
        view->analyse();
        view->updateView();
    } else {
        window->setWidget(nullptr);
    }
    connect(window, &ChildWindow::windowDestroy, this, &MainWindow::reportWindowDestroyed);
    mdiArea->addSubWindow(window, Qt::WindowFlags());
    reportWindows[path] = window;
    window->show();
    window->setWindowState(Qt::WindowMaximized);
}

void MainWindow::showReportDesigner()
{
    QModelIndex row;
    if (!currentReportIndex(row))
        return;
    const std::string path = pathAt(reportPaths, row);
    if (path.empty())
        return;
    if (activateWindow(openWindow(designerWindows, path)))
        return;
    Report report;
    if (!report.load(path))
        return;
    ChildWindow* window = newReportWindow(
        this, QStringLiteral("Дизайнер отчётов (%1 - %2)").arg(fromNarrow(report.Name), fromNarrow(path)));
    window->setWidget(createReportDesignerView(report, path.c_str(), window));
    connect(window, &ChildWindow::windowDestroy, this, &MainWindow::reportDesignerWindowDestroyed);
    designerWindows[path] = window;
    mdiArea->addSubWindow(window, Qt::WindowFlags());
    window->show();
    window->setWindowState(Qt::WindowMaximized);
}

void MainWindow::reportSaved(Report)
{
    fillReportTree();
}

void MainWindow::reportWindowDestroyed(const ChildWindow* window)
{
    forgetWindow(reportWindows, window);
}

void MainWindow::reportDesignerWindowDestroyed(const ChildWindow* window)
{
    forgetWindow(designerWindows, window);
}
