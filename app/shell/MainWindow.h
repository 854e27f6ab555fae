#pragma once
// The desktop program's one main window: the explorer of objects, groups and
// reports in a dock, the child windows of the views in an MDI area, the
// database connection, and the commands of the menus and the tool bar.

#include <QMainWindow>
#include <QModelIndex>
#include <QString>
#include <map>
#include <string>
#include <vector>

#include "app/reports/Report.h"
#include "common/CommonData.h"
#include "common/InterfacePtr.h"
#include "database/IDatabase.h"

class AutoReadThread;
class ChildWindow;
class QAction;
class QContextMenuEvent;
class QDockWidget;
class QMdiArea;
class QMenuBar;
class QStandardItemModel;
class QTimer;
class QToolBar;
class TreeView;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // `programFolder` holds the template database "Archiver.fdb" that a
    // missing local database is copied from; by default the executable's
    // folder.
    explicit MainWindow(QWidget* parent = nullptr, const QString& programFolder = QString());
    ~MainWindow() override;

signals:
    void settingsChanged();

public slots:
    void exit();
    void showObjectData();
    void addObject();
    void editObject();
    void removeObject();
    void readAllObjectsData();
    void startAutoRead();
    void stopAutoRead();
    void readObjectData();
    void clearObject();
    void addReport();
    void addNewReport();
    void addExistingReport();
    void removeReport();
    void executeReport();
    void showReportDesigner();
    void exportTrack();
    void showSettings();
    void databaseConnectDisconnect();
    void replicateDatabase();
    void showHelp();
    void showAbout();
    void explorerContextMenu(QContextMenuEvent* event);
    void explorerDoubleClicked(QModelIndex index);
    void objectDataWindowDestroyed(const ChildWindow* window);
    void reportWindowDestroyed(const ChildWindow* window);
    void reportDesignerWindowDestroyed(const ChildWindow* window);
    void reportSaved(Report report);
    void explorerVisibility();
    void explorerVisChanged(bool visible);
    void autoReadTimerTimeout();
    void addObjectGroup();
    void removeObjectGroup();
    void editObjectGroup();
    bool groupExists(QString name);

protected:
    void keyPressEvent(QKeyEvent* event) override;

    // Model indexes ordered by row, column, internal pointer, then model.
    struct IndexLess {
        bool operator()(const QModelIndex& a, const QModelIndex& b) const;
    };
    template <class T>
    using IndexMap = std::map<QModelIndex, T, IndexLess>;

    // Connection (the local database file, the stored settings, the boxes).
    bool connectDatabase();
    void showDatabaseError();
    void showArchiverError();
    // Shows the connection state on the connect action.
    void showConnected(bool connected);
    void closeChildWindows();

    // Explorer.
    void createExplorerModel();
    void fillObjectTree();
    void fillReportTree();
    bool currentObjectIndex(QModelIndex& out) const;
    bool currentGroupIndex(QModelIndex& out) const;
    bool currentReportIndex(QModelIndex& out) const;

    // Reading, behind readObjectData() and readAllObjectsData().
    void readObjects(std::vector<CommonData::Device>& objects);

    // The countdown tick and the longest wait of the stop action.
    int autoReadTickMs = 1000;
    unsigned long autoReadStopWaitMs = 10000;

    QDockWidget* explorerDock = nullptr;
    TreeView* explorerView = nullptr;
    QMdiArea* mdiArea = nullptr;
    QMenuBar* mainMenuBar = nullptr;

    QAction* exitAction = nullptr;
    QAction* objectDataAction = nullptr;
    QAction* addObjectAction = nullptr;
    QAction* editObjectAction = nullptr;
    QAction* removeObjectAction = nullptr;
    QAction* readAllObjectsAction = nullptr;
    QAction* startAutoReadAction = nullptr;
    QAction* stopAutoReadAction = nullptr;
    QAction* readObjectAction = nullptr;
    QAction* clearObjectAction = nullptr;
    QAction* addReportAction = nullptr;
    QAction* addNewReportAction = nullptr;
    QAction* addExistingReportAction = nullptr;
    QAction* removeReportAction = nullptr;
    QAction* executeReportAction = nullptr;
    QAction* reportDesignerAction = nullptr;
    QAction* exportTrackAction = nullptr;
    QAction* settingsAction = nullptr;
    QAction* databaseConnectAction = nullptr;
    QAction* replicateDatabaseAction = nullptr;
    QAction* helpAction = nullptr;
    QAction* aboutAction = nullptr;
    QAction* explorerAction = nullptr;
    QAction* addGroupAction = nullptr;
    QAction* removeGroupAction = nullptr;
    QAction* editGroupAction = nullptr;

    Common::InterfacePtr<Vaultra::IDatabase> database;
    QModelIndex objectsRoot;
    QModelIndex reportsRoot;
    QStandardItemModel* explorerModel = nullptr;
    IndexMap<CommonData::Device> objectRecords;
    IndexMap<CommonData::DeviceGroup> groupRecords;
    QToolBar* mainToolBar = nullptr;
    std::map<int, ChildWindow*> objectDataWindows;
    IndexMap<std::string> reportPaths;
    IndexMap<std::string> missingReportPaths;
    std::map<std::string, ChildWindow*> reportWindows;
    std::map<std::string, ChildWindow*> designerWindows;
    AutoReadThread* autoReadThread = nullptr;
    QTimer* autoReadTimer = nullptr;

    // The open window under `key`; null when there is none.
    template <class Key>
    static ChildWindow* openWindow(const std::map<Key, ChildWindow*>& windows, const Key& key)
    {
        auto found = windows.find(key);
        return found == windows.end() ? nullptr : found->second;
    }
    // Removes the first entry that holds `window`.
    template <class Key>
    static void forgetWindow(std::map<Key, ChildWindow*>& windows, const ChildWindow* window)
    {
        for (auto entry = windows.begin(); entry != windows.end(); ++entry) {
            if (entry->second == window) {
                windows.erase(entry);
                return;
            }
        }
    }
    // The path kept for `index`; empty when there is none.
    static std::string pathAt(const IndexMap<std::string>& paths, const QModelIndex& index);

private:
    void createActions();
    void createMenus();
    void createToolBar();
    void restoreLayout();
    void saveLayout();
    // Brings `window` to the front of the MDI area; false for none.
    bool activateWindow(ChildWindow* window);
    // The automatic reader (with the database held now) and its timer.
    void createAutoReader();
    // Idle: start, manual reading enabled; stop disabled, the timer stopped.
    void showAutoReadIdle();
    // Stops automatic reading and waits for the reader to end.
    void stopAutoReaderForGood();
    // The objects and groups for the object dialog; empty when the read fails.
    std::vector<CommonData::DeviceGroup> readGroupList();

    QString programFolder_;
};
