// The main window's frame: its actions, menus and tool bar, its meta-object,
// the explorer dock and the saved layout.

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QSettings>
#include <QTest>
#include <QToolBar>

#include "app/core/SettingsKeys.h"
#include "tests/app/shell/support/ShellTest.h"

namespace {

class MainWindowTest : public ShellTest {};

// "|" for a separator, ">Name" for a submenu followed by its entries up to "<".
QStringList entries(const QList<QAction*>& actions)
{
    // The list is flattened depth first, and submenus are recursed into. For example, a menu
    // holding action X, a separator and submenu S with action Y gives "X", "|", ">S", "Y", "<".
    // Matching ">" and "<" pairs show how deep each entry sits.
    QStringList texts;
    for (QAction* action : actions) {
        if (action->isSeparator()) {
            texts << "|";
        } else if (action->menu()) {
            texts << ">" + action->text();
            texts << entries(action->menu()->actions());
            texts << "<";
        } else {
            texts << action->text();
        }
    }
    return texts;
}

TEST_F(MainWindowTest, ActionsMenusAndToolBar)
{
    auto window = newWindow();
    EXPECT_EQ(window->windowTitle(), "Lettrova");

    // Each row gives an action's expected text, whether it has an icon, whether it starts enabled,
    // and the MainWindow slot its triggered() must reach. Row i is checked against the i-th plain
    // action among the window's children, so the table must follow the order in which those
    // actions became children.
    struct Row {
        const char* text;
        bool icon;
        bool enabled;
        void (MainWindow::*slot)();
    };
    const Row table[] = {
        {"Выход", false, true, &MainWindow::exit},
        {"Данные объекта...", true, true, &MainWindow::showObjectData},
        {"Добавить объект...", true, true, &MainWindow::addObject},
        {"Редактировать объект...", true, true, &MainWindow::editObject},
        {"Удалить объект", true, true, &MainWindow::removeObject},
        {"Прочитать данные со всех объектов", true, true, &MainWindow::readAllObjectsData},
        {"Начать автоматическое чтение", false, true, &MainWindow::startAutoRead},
        {"Остановить автоматическое чтение", false, false, &MainWindow::stopAutoRead},
        {"Прочитать данные с объекта", true, true, &MainWindow::readObjectData},
        {"Очистить объект", false, true, &MainWindow::clearObject},
        {"Добавить отчёт...", true, true, &MainWindow::addReport},
        {"Добавить новый отчёт...", true, true, &MainWindow::addNewReport},
        {"Добавить существующий отчёт...", true, true, &MainWindow::addExistingReport},
        {"Удалить отчёт", true, true, &MainWindow::removeReport},
        {"Запустить отчёт...", true, true, &MainWindow::executeReport},
        {"Дизайнер отчётов...", true, true, &MainWindow::showReportDesigner},
        {"Экспорт трека...", false, true, &MainWindow::exportTrack},
        {"Параметры...", false, true, &MainWindow::showSettings},
        {"Отключиться от базы данных", true, true, &MainWindow::databaseConnectDisconnect},
        {"Синхронизация с сервером...", false, true, &MainWindow::replicateDatabase},
        {"Помощь...", true, true, &MainWindow::showHelp},
        {"О программе...", false, true, &MainWindow::showAbout},
        {"Проводник", false, true, &MainWindow::explorerVisibility},
        {"Добавить группу", false, true, &MainWindow::addObjectGroup},
        {"Удалить группу", false, true, &MainWindow::removeObjectGroup},
        {"Изменить группу", false, true, &MainWindow::editObjectGroup},
    };
    QList<QAction*> actions;
    // Only the window's direct children that are plain actions count. Separators and the action
    // that opens the report submenu are skipped, which is why "Добавить отчёт..." in the table is
    // a different action from the submenu's ">Добавить отчёт" below.
    for (QObject* child : window->children()) {
        if (auto* action = qobject_cast<QAction*>(child); action && !action->isSeparator() && !action->menu())
            actions << action;
    }
    // ASSERT rather than EXPECT, because the loop below indexes actions[0..25] and would read past
    // a shorter list.
    ASSERT_EQ(actions.size(), 26);
    for (int i = 0; i < 26; ++i) {
        SCOPED_TRACE(table[i].text);
        QAction* action = actions[i];
        EXPECT_EQ(action->text(), QString::fromUtf8(table[i].text));
        // The row's icon flag is compared with whether the action has a non-null icon, so an
        // action that should have none must carry an empty QIcon.
        EXPECT_EQ(!action->icon().isNull(), table[i].icon);
        EXPECT_EQ(action->isEnabled(), table[i].enabled);
        // disconnect with a pointer-to-member returns true only if exactly that connection
        // existed, so this proves the wiring. It also removes the connection, so after this loop
        // these actions no longer reach their slots in this window.
        EXPECT_TRUE(QObject::disconnect(action, &QAction::triggered, window.get(), table[i].slot))
            << "triggered() reaches the slot";
    }
    EXPECT_EQ(window->settingsAction()->shortcut(), QKeySequence("Ctrl+P"));
    // The explorer action starts checked because the dock starts visible. The database action is
    // checkable, and its unchecked/checked states are what the other tests toggle with trigger().
    EXPECT_TRUE(window->explorerAction()->isCheckable());
    EXPECT_TRUE(window->explorerAction()->isChecked());
    EXPECT_TRUE(window->databaseConnectAction()->isCheckable());

    QStringList menus;
    // Every menu bar action is expected to own a menu: menu->menu() is dereferenced without a
    // check. Each menu becomes one string, "Title: entry, entry, ...".
    for (QAction* menu : window->mainMenuBar()->actions())
        menus << menu->text() + ": " + entries(menu->menu()->actions()).join(", ");
    EXPECT_EQ(menus, QStringList({
                         "Файл: Выход",
                         "Действия: Данные объекта..., |, Добавить объект..., Редактировать объект..., "
                         "Удалить объект, |, Добавить группу, Удалить группу, Изменить группу, |, "
                         "Прочитать данные со всех объектов, Прочитать данные с объекта, "
                         "Начать автоматическое чтение, Остановить автоматическое чтение, Очистить объект, |, "
                         ">Добавить отчёт, Добавить новый отчёт..., Добавить существующий отчёт..., <, "
                         "Удалить отчёт, Запустить отчёт..., Дизайнер отчётов..., |, Экспорт трека...",
                         "Настройки: Параметры...",
                         "Вид: Проводник",
                         "База данных: Отключиться от базы данных, |, Синхронизация с сервером...",
                         "Помощь: Помощь..., |, О программе...",
                     }));

    EXPECT_EQ(window->mainToolBar()->windowTitle(), "Главная панель инструментов");
    EXPECT_EQ(window->mainToolBar()->iconSize(), QSize(32, 32));
    EXPECT_EQ(window->toolBarArea(window->mainToolBar()), Qt::TopToolBarArea);
    // The tool bar uses the same flattening. It has no submenus, so only "|" marks appear between
    // groups.
    EXPECT_EQ(entries(window->mainToolBar()->actions()).join(", "),
              "Отключиться от базы данных, |, Данные объекта..., |, Добавить объект..., "
              "Редактировать объект..., Удалить объект, Прочитать данные с объекта, "
              "Прочитать данные со всех объектов, |, Добавить отчёт..., Удалить отчёт, Запустить отчёт..., "
              "Дизайнер отчётов...");
    EXPECT_EQ(window->explorerDock()->windowTitle(), "Проводник");
    EXPECT_EQ(window->dockWidgetArea(window->explorerDock()), Qt::LeftDockWidgetArea);
}

// No window is built here; the test reads MainWindow::staticMetaObject directly.
TEST_F(MainWindowTest, MetaObjectHoldsOneSignalAndTheSlotsInOrder)
{
    const QStringList expected = {
        "settingsChanged()",
        "exit()",
        "showObjectData()",
        "addObject()",
        "editObject()",
        "removeObject()",
        "readAllObjectsData()",
        "startAutoRead()",
        "stopAutoRead()",
        "readObjectData()",
        "clearObject()",
        "addReport()",
        "addNewReport()",
        "addExistingReport()",
        "removeReport()",
        "executeReport()",
        "showReportDesigner()",
        "exportTrack()",
        "showSettings()",
        "databaseConnectDisconnect()",
        "replicateDatabase()",
        "showHelp()",
        "showAbout()",
        "explorerContextMenu(QContextMenuEvent*)",
        "explorerDoubleClicked(QModelIndex)",
        "objectDataWindowDestroyed(const ChildWindow*)",
        "reportWindowDestroyed(const ChildWindow*)",
        "reportDesignerWindowDestroyed(const ChildWindow*)",
        "reportSaved(Report)",
        "explorerVisibility()",
        "explorerVisChanged(bool)",
        "autoReadTimerTimeout()",
        "addObjectGroup()",
        "removeObjectGroup()",
        "editObjectGroup()",
        "groupExists(QString)",
    };
    const QMetaObject& meta = MainWindow::staticMetaObject;
    QStringList methods;
    // Starting at methodOffset skips the methods inherited from Qt base classes, so only
    // MainWindow's own signals and slots are listed, in the order moc records them.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        methods << QString::fromLatin1(meta.method(i).methodSignature());
    EXPECT_EQ(methods, expected);
    // The first own method must be the signal and the last, groupExists(QString), must return
    // bool. This pins the count of signals to the one expected at the head of the list.
    EXPECT_EQ(meta.method(meta.methodOffset()).methodType(), QMetaMethod::Signal);
    EXPECT_STREQ(meta.method(meta.methodCount() - 1).typeName(), "bool");
}

TEST_F(MainWindowTest, ClosingTheDockUnchecksTheExplorerEntry)
{
    auto window = newWindow();
    window->show();
    // The window must be exposed before closing the dock, so that the close is a real change in
    // visibility that the explorer action can follow.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->explorerDock()->close();
    EXPECT_FALSE(window->explorerAction()->isChecked());
    // Triggering the checkable action flips it back to checked, and the dock must reappear with
    // it.
    window->explorerAction()->trigger();
    EXPECT_TRUE(window->explorerAction()->isChecked());
    EXPECT_TRUE(window->explorerDock()->isVisible());
}

TEST_F(MainWindowTest, LayoutIsSavedWhenTheWindowDies)
{
    // This QSettings uses the same organization and application keys as the window, so it reads
    // the store the window writes.
    QSettings settings(Settings::Organization, Settings::Application);
    {
        auto window = newWindow();
        window->show();
        window->explorerDock()->close();
    }
    // sync also reloads what was written through the window's own QSettings, so the values below
    // are the stored ones and not a stale cache.
    settings.sync();
    EXPECT_FALSE(settings.value("MainState").toByteArray().isEmpty());
    EXPECT_FALSE(settings.value("MainGeometry").toByteArray().isEmpty());

    // A second window must restore the saved state: the dock stays hidden and the action follows
    // it, unchecked.
    auto again = newWindow();
    again->show();
    EXPECT_FALSE(again->explorerDock()->isVisible()) << "the closed dock stays closed";
    EXPECT_FALSE(again->explorerAction()->isChecked());
}

}  // namespace

int main(int argc, char** argv)
{
    return runShellTests(argc, argv);
}
