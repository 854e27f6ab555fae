// The main window's frame: actions, menus, tool bar, the explorer dock, the
// saved layout, and the small commands of the window itself.

#include "app/shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDockWidget>
#include <QFileInfo>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include "app/shell/ShellDialogs.h"
#include "app/shell/core/SettingsKeys.h"
#include "app/shell/forms/AboutForm.h"
#include "app/views/ChildWindow.h"
#include "app/views/MainWindowRegistry.h"
#include "app/views/designer/TreeView.h"

namespace {

const char* const ManualFileName = "Lettrova - руководство пользователя.pdf";

QIcon resourceIcon(const char* name)
{
    return QIcon(QStringLiteral(":/Resources/") + QLatin1String(name));
}

}  // namespace

bool MainWindow::IndexLess::operator()(const QModelIndex& a, const QModelIndex& b) const
{
    if (a.row() != b.row())
        return a.row() < b.row();
    if (a.column() != b.column())
        return a.column() < b.column();
    if (a.internalPointer() != b.internalPointer())
        return std::less<void*>()(a.internalPointer(), b.internalPointer());
    return std::less<const QAbstractItemModel*>()(a.model(), b.model());
}

MainWindow::MainWindow(QWidget* parent, const QString& programFolder)
    : QMainWindow(parent, Qt::WindowFlags()),
      programFolder_(programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder)
{
    // Views connect to the window registered here; none exists yet.
    registerMainWindow(this);
    setWindowIcon(resourceIcon("Quillmark.png"));
    setWindowTitle(QStringLiteral("Lettrova"));
    mdiArea = new QMdiArea(this);
    setCentralWidget(mdiArea);

    explorerDock = new QDockWidget(QStringLiteral("Проводник"), this, Qt::WindowFlags());
    explorerDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    // Named, so that the saved window state can restore them.
    explorerDock->setObjectName(QStringLiteral("explorerDock"));
    explorerView = new TreeView(explorerDock);
    explorerDock->setWidget(explorerView);
    addDockWidget(Qt::LeftDockWidgetArea, explorerDock);
    connect(explorerDock, &QDockWidget::visibilityChanged, this, &MainWindow::explorerVisChanged);

    createActions();
    createMenus();
    createToolBar();
    createExplorerModel();
    restoreLayout();
    databaseConnectDisconnect();
    fillReportTree();
    createAutoReader();
}

MainWindow::~MainWindow()
{
    saveLayout();
    stopAutoReaderForGood();
    // The child windows tell the maps of their end; they go while the maps
    // still live, closed ones still waiting for deletion included.
    QList<QPointer<QMdiSubWindow>> windows;
    for (QMdiSubWindow* window : mdiArea->findChildren<QMdiSubWindow*>())
        windows << window;
    for (const QPointer<QMdiSubWindow>& window : windows)
        delete window.data();
    // The base class hides a visible window's dock on its way out; that news
    // must not reach a main window that is no more.
    disconnect(explorerDock, nullptr, this, nullptr);
    registerMainWindow(nullptr);
    // The base class hides the dock while it tears the window down; that
    // must no longer reach this window's slots.
    explorerDock->disconnect(this);
}

void MainWindow::createActions()
{
    struct Entry {
        QAction** action;
        const char* text;
        const char* icon;
        void (MainWindow::*slot)();
    };
    const Entry entries[] = {
        {&exitAction, "Выход", nullptr, &MainWindow::exit},
        {&objectDataAction, "Данные объекта...", "dev_data.png", &MainWindow::showObjectData},
        {&addObjectAction, "Добавить объект...", "dev_add.png", &MainWindow::addObject},
        {&editObjectAction, "Редактировать объект...", "dev_edit.png", &MainWindow::editObject},
        {&removeObjectAction, "Удалить объект", "dev_delete.png", &MainWindow::removeObject},
        {&readAllObjectsAction, "Прочитать данные со всех объектов", "dev_read_list.png",
         &MainWindow::readAllObjectsData},
        {&startAutoReadAction, "Начать автоматическое чтение", nullptr, &MainWindow::startAutoRead},
        {&stopAutoReadAction, "Остановить автоматическое чтение", nullptr, &MainWindow::stopAutoRead},
        {&readObjectAction, "Прочитать данные с объекта", "dev_read.png", &MainWindow::readObjectData},
        {&clearObjectAction, "Очистить объект", nullptr, &MainWindow::clearObject},
        {&addReportAction, "Добавить отчёт...", "report_add.png", &MainWindow::addReport},
        {&addNewReportAction, "Добавить новый отчёт...", "report_add.png", &MainWindow::addNewReport},
        {&addExistingReportAction, "Добавить существующий отчёт...", "report_add.png",
         &MainWindow::addExistingReport},
        {&removeReportAction, "Удалить отчёт", "report_delete.png", &MainWindow::removeReport},
        {&executeReportAction, "Запустить отчёт...", "report_exec.png", &MainWindow::executeReport},
        {&reportDesignerAction, "Дизайнер отчётов...", "report_edit.png", &MainWindow::showReportDesigner},
        {&exportTrackAction, "Экспорт трека...", nullptr, &MainWindow::exportTrack},
        {&settingsAction, "Параметры...", nullptr, &MainWindow::showSettings},
        {&databaseConnectAction, "Подключиться к базе данных", "database.png",
         &MainWindow::databaseConnectDisconnect},
        {&replicateDatabaseAction, "Синхронизация с сервером...", nullptr, &MainWindow::replicateDatabase},
        {&helpAction, "Помощь...", "help.png", &MainWindow::showHelp},
        {&aboutAction, "О программе...", nullptr, &MainWindow::showAbout},
        {&explorerAction, "Проводник", nullptr, &MainWindow::explorerVisibility},
        {&addGroupAction, "Добавить группу", nullptr, &MainWindow::addObjectGroup},
        {&removeGroupAction, "Удалить группу", nullptr, &MainWindow::removeObjectGroup},
        {&editGroupAction, "Изменить группу", nullptr, &MainWindow::editObjectGroup},
    };
    for (const Entry& entry : entries) {
        QAction* action = new QAction(QString::fromUtf8(entry.text), this);
        if (entry.icon)
            action->setIcon(resourceIcon(entry.icon));
        connect(action, &QAction::triggered, this, entry.slot);
        *entry.action = action;
    }
    stopAutoReadAction->setEnabled(false);
    settingsAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    databaseConnectAction->setCheckable(true);
    explorerAction->setCheckable(true);
    explorerAction->setChecked(true);
}

void MainWindow::createMenus()
{
    mainMenuBar = new QMenuBar(this);
    setMenuBar(mainMenuBar);

    QMenu* file = mainMenuBar->addMenu(QStringLiteral("Файл"));
    file->addAction(exitAction);

    QMenu* actions = mainMenuBar->addMenu(QStringLiteral("Действия"));
    actions->addAction(objectDataAction);
    actions->addSeparator();
    actions->addActions({addObjectAction, editObjectAction, removeObjectAction});
    actions->addSeparator();
    actions->addActions({addGroupAction, removeGroupAction, editGroupAction});
    actions->addSeparator();
    actions->addActions(
        {readAllObjectsAction, readObjectAction, startAutoReadAction, stopAutoReadAction, clearObjectAction});
    actions->addSeparator();
    QMenu* addReportMenu = actions->addMenu(QStringLiteral("Добавить отчёт"));
    addReportMenu->addActions({addNewReportAction, addExistingReportAction});
    actions->addActions({removeReportAction, executeReportAction, reportDesignerAction});
    actions->addSeparator();
    actions->addAction(exportTrackAction);

    QMenu* settings = mainMenuBar->addMenu(QStringLiteral("Настройки"));
    settings->addAction(settingsAction);

    QMenu* view = mainMenuBar->addMenu(QStringLiteral("Вид"));
    view->addAction(explorerAction);

    QMenu* databaseMenu = mainMenuBar->addMenu(QStringLiteral("База данных"));
    databaseMenu->addAction(databaseConnectAction);
    databaseMenu->addSeparator();
    databaseMenu->addAction(replicateDatabaseAction);

    QMenu* help = mainMenuBar->addMenu(QStringLiteral("Помощь"));
    help->addAction(helpAction);
    help->addSeparator();
    help->addAction(aboutAction);
}

void MainWindow::createToolBar()
{
    mainToolBar = new QToolBar(QStringLiteral("Главная панель инструментов"), this);
    mainToolBar->setObjectName(QStringLiteral("mainToolBar"));
    mainToolBar->setIconSize(QSize(32, 32));
    addToolBar(mainToolBar);
    mainToolBar->addAction(databaseConnectAction);
    mainToolBar->addSeparator();
    mainToolBar->addAction(objectDataAction);
    mainToolBar->addSeparator();
    mainToolBar->addActions(
        {addObjectAction, editObjectAction, removeObjectAction, readObjectAction, readAllObjectsAction});
    mainToolBar->addSeparator();
    mainToolBar->addActions({addReportAction, removeReportAction, executeReportAction, reportDesignerAction});
}

void MainWindow::restoreLayout()
{
    QSettings settings(Settings::Organization, Settings::Application);
    restoreState(settings.value(Settings::MainStateKey, QByteArray()).toByteArray(), 0);
    restoreGeometry(settings.value(Settings::MainGeometryKey).toByteArray());
    // A dock saved as closed stays closed; its menu entry says so.
    explorerAction->setChecked(!explorerDock->isHidden());
}

void MainWindow::saveLayout()
{
    QSettings settings(Settings::Organization, Settings::Application);
    settings.setValue(Settings::MainStateKey, saveState(0));
    settings.setValue(Settings::MainGeometryKey, saveGeometry());
}

void MainWindow::exit()
{
    QApplication::closeAllWindows();
}

void MainWindow::showHelp()
{
    // Only the manual installed beside the program, never a file of that name
    // wherever the program happens to run.
    const QFileInfo manual(programFolder_ + QLatin1Char('/') + QString::fromUtf8(ManualFileName));
    if (manual.isFile())
        QDesktopServices::openUrl(QUrl::fromLocalFile(manual.absoluteFilePath()));
}

void MainWindow::showAbout()
{
    AboutForm about(this);
    shellDialogs().exec(about);
}

void MainWindow::explorerVisibility()
{
    explorerDock->setVisible(explorerAction->isChecked());
}

void MainWindow::explorerVisChanged(bool visible)
{
    explorerAction->setChecked(visible);
}

bool MainWindow::activateWindow(ChildWindow* window)
{
    if (!window)
        return false;
    mdiArea->setActiveSubWindow(window);
    return true;
}
