// The main window's frame: actions, menus, tool bar, the explorer dock, the
// saved layout, the jobs it is made of, and the small commands of the window
// itself.

#include "app/shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDockWidget>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QToolBar>
#include <QUrl>
#include <algorithm>

#include "app/core/SettingsKeys.h"
#include "app/resources/ResourceImages.h"
#include "app/shell/LetGoThreads.h"
#include "app/shell/ShellDialogs.h"
#include "app/shell/connection/CurrentDatabase.h"
#include "app/shell/explorer/Explorer.h"
#include "app/shell/forms/AboutForm.h"
#include "app/shell/reading/AutoReading.h"
#include "app/shell/windows/ChildWindows.h"
#include "app/views/MainWindowRegistry.h"
#include "app/views/designer/TreeView.h"

namespace {

const char* const ManualFileName = "Lettrova - руководство пользователя.pdf";

}  // namespace

MainWindow::MainWindow(QWidget* parent, const QString& programFolder)
    : QMainWindow(parent, Qt::WindowFlags()),
      programFolder_(programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder)
{
    // Views connect to the window registered here; none exists yet.
    registerMainWindow(this);
    setWindowIcon(resourceIcon("Quillmark.png"));
    setWindowTitle(QStringLiteral("Lettrova"));
    mdiArea_ = new QMdiArea(this);
    setCentralWidget(mdiArea_);

    explorerDock_ = new QDockWidget(QStringLiteral("Проводник"), this, Qt::WindowFlags());
    explorerDock_->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    // Named, so that the saved window state can restore them.
    explorerDock_->setObjectName(QStringLiteral("explorerDock"));
    explorerView_ = new TreeView(explorerDock_);
    explorerDock_->setWidget(explorerView_);
    addDockWidget(Qt::LeftDockWidgetArea, explorerDock_);
    connect(explorerDock_, &QDockWidget::visibilityChanged, this, &MainWindow::explorerVisChanged);

    createActions();
    createMenus();
    createToolBar();

    explorer_ = std::make_unique<Explorer>(explorerView_, this);
    connect(explorerView_, &TreeView::contextMenu, this, &MainWindow::explorerContextMenu);
    connect(explorerView_, &QAbstractItemView::activated, this, &MainWindow::explorerDoubleClicked);
    windows_ = std::make_unique<ChildWindows>(mdiArea_);
    autoReading_ = new AutoReading(this);
    watchAutoReading();
    connection_ = new CurrentDatabase(programFolder_, this);
    watchConnection();

    const bool firstStart = !restoreLayout();
    databaseConnectDisconnect();
    fillReportTree();
    // Without a layout of the operator's, the explorer opens as wide as its
    // names and a glimpse of their notes, up to a limit and to a modest share
    // of the window, which keeps the rest for the report windows. The window
    // takes the size it would open with now, so that the share is known.
    if (firstStart) {
        adjustSize();
        const int share = width() * 3 / 10;
        resizeDocks({explorerDock_}, {std::min({explorerView_->columnWidth(0) + 120, 450, share})}, Qt::Horizontal);
    }
}

MainWindow::~MainWindow()
{
    saveLayout();
    autoReading_->stopForGood();
    autoReading_->disconnect(this);
    connection_->disconnect(this);
    // The child windows tell the registry of their end; they go while it
    // still lives, closed ones still waiting for deletion included.
    windows_->deleteAll();
    registerMainWindow(nullptr);
    // The base class hides the dock while it tears the window down; that
    // must no longer reach this window's slots.
    explorerDock_->disconnect(this);
}

void MainWindow::shutDown()
{
    autoReading_->stopForGood();
    if (!threadsLetGo())
        connection_->close();
}

void MainWindow::createActions()
{
    struct Entry {
        QAction** action;
        const char* text;
        const char* icon;
        void (MainWindow::*slot)();
    };
    MainActions& a = actions_;
    const Entry entries[] = {
        {&a.exit, "Выход", nullptr, &MainWindow::exit},
        {&a.objectData, "Данные объекта...", "dev_data.png", &MainWindow::showObjectData},
        {&a.addObject, "Добавить объект...", "dev_add.png", &MainWindow::addObject},
        {&a.editObject, "Редактировать объект...", "dev_edit.png", &MainWindow::editObject},
        {&a.removeObject, "Удалить объект", "dev_delete.png", &MainWindow::removeObject},
        {&a.readAllObjects, "Прочитать данные со всех объектов", "dev_read_list.png", &MainWindow::readAllObjectsData},
        {&a.startAutoRead, "Начать автоматическое чтение", nullptr, &MainWindow::startAutoRead},
        {&a.stopAutoRead, "Остановить автоматическое чтение", nullptr, &MainWindow::stopAutoRead},
        {&a.readObject, "Прочитать данные с объекта", "dev_read.png", &MainWindow::readObjectData},
        {&a.clearObject, "Очистить объект", nullptr, &MainWindow::clearObject},
        {&a.addReport, "Добавить отчёт...", "report_add.png", &MainWindow::addReport},
        {&a.addNewReport, "Добавить новый отчёт...", "report_add.png", &MainWindow::addNewReport},
        {&a.addExistingReport, "Добавить существующий отчёт...", "report_add.png", &MainWindow::addExistingReport},
        {&a.removeReport, "Удалить отчёт", "report_delete.png", &MainWindow::removeReport},
        {&a.executeReport, "Запустить отчёт...", "report_exec.png", &MainWindow::executeReport},
        {&a.reportDesigner, "Дизайнер отчётов...", "report_edit.png", &MainWindow::showReportDesigner},
        {&a.exportTrack, "Экспорт трека...", nullptr, &MainWindow::exportTrack},
        {&a.settings, "Параметры...", nullptr, &MainWindow::showSettings},
        {&a.databaseConnect, "Подключиться к базе данных", "database.png", &MainWindow::databaseConnectDisconnect},
        {&a.replicateDatabase, "Синхронизация с сервером...", nullptr, &MainWindow::replicateDatabase},
        {&a.help, "Помощь...", "help.png", &MainWindow::showHelp},
        {&a.about, "О программе...", nullptr, &MainWindow::showAbout},
        {&a.explorer, "Проводник", nullptr, &MainWindow::explorerVisibility},
        {&a.addGroup, "Добавить группу", nullptr, &MainWindow::addObjectGroup},
        {&a.removeGroup, "Удалить группу", nullptr, &MainWindow::removeObjectGroup},
        {&a.editGroup, "Изменить группу", nullptr, &MainWindow::editObjectGroup},
    };
    for (const Entry& entry : entries) {
        QAction* action = new QAction(QString::fromUtf8(entry.text), this);
        if (entry.icon)
            action->setIcon(resourceIcon(entry.icon));
        connect(action, &QAction::triggered, this, entry.slot);
        *entry.action = action;
    }
    a.stopAutoRead->setEnabled(false);
    a.settings->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    a.databaseConnect->setCheckable(true);
    a.explorer->setCheckable(true);
    a.explorer->setChecked(true);
}

void MainWindow::createMenus()
{
    const MainActions& a = actions_;
    mainMenuBar_ = new QMenuBar(this);
    setMenuBar(mainMenuBar_);

    QMenu* file = mainMenuBar_->addMenu(QStringLiteral("Файл"));
    file->addAction(a.exit);

    QMenu* actions = mainMenuBar_->addMenu(QStringLiteral("Действия"));
    actions->addAction(a.objectData);
    actions->addSeparator();
    actions->addActions({a.addObject, a.editObject, a.removeObject});
    actions->addSeparator();
    actions->addActions({a.addGroup, a.removeGroup, a.editGroup});
    actions->addSeparator();
    actions->addActions({a.readAllObjects, a.readObject, a.startAutoRead, a.stopAutoRead, a.clearObject});
    actions->addSeparator();
    QMenu* addReportMenu = actions->addMenu(QStringLiteral("Добавить отчёт"));
    addReportMenu->addActions({a.addNewReport, a.addExistingReport});
    actions->addActions({a.removeReport, a.executeReport, a.reportDesigner});
    actions->addSeparator();
    actions->addAction(a.exportTrack);

    QMenu* settings = mainMenuBar_->addMenu(QStringLiteral("Настройки"));
    settings->addAction(a.settings);

    QMenu* view = mainMenuBar_->addMenu(QStringLiteral("Вид"));
    view->addAction(a.explorer);

    QMenu* databaseMenu = mainMenuBar_->addMenu(QStringLiteral("База данных"));
    databaseMenu->addAction(a.databaseConnect);
    databaseMenu->addSeparator();
    databaseMenu->addAction(a.replicateDatabase);

    QMenu* help = mainMenuBar_->addMenu(QStringLiteral("Помощь"));
    help->addAction(a.help);
    help->addSeparator();
    help->addAction(a.about);
}

void MainWindow::createToolBar()
{
    const MainActions& a = actions_;
    mainToolBar_ = new QToolBar(QStringLiteral("Главная панель инструментов"), this);
    mainToolBar_->setObjectName(QStringLiteral("mainToolBar"));
    mainToolBar_->setIconSize(QSize(32, 32));
    addToolBar(mainToolBar_);
    mainToolBar_->addAction(a.databaseConnect);
    mainToolBar_->addSeparator();
    mainToolBar_->addAction(a.objectData);
    mainToolBar_->addSeparator();
    mainToolBar_->addActions({a.addObject, a.editObject, a.removeObject, a.readObject, a.readAllObjects});
    mainToolBar_->addSeparator();
    mainToolBar_->addActions({a.addReport, a.removeReport, a.executeReport, a.reportDesigner});
}

bool MainWindow::restoreLayout()
{
    QSettings settings(Settings::Organization, Settings::Application);
    const bool stored = settings.contains(Settings::MainStateKey);
    restoreState(settings.value(Settings::MainStateKey, QByteArray()).toByteArray(), 0);
    restoreGeometry(settings.value(Settings::MainGeometryKey).toByteArray());
    // A dock saved as closed stays closed; its menu entry says so.
    actions_.explorer->setChecked(!explorerDock_->isHidden());
    return stored;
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
    explorerDock_->setVisible(actions_.explorer->isChecked());
}

void MainWindow::explorerVisChanged(bool visible)
{
    actions_.explorer->setChecked(visible);
}
