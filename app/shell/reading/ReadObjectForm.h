#pragma once
// The modal reading dialog: one row per object, filled from the reading
// thread's signals, and a button that stops the read after the current object
// (given up at its next attempt once it has fallen silent) and, once the read
// has ended, closes the dialog. Closing the dialog is the same stop, and the
// dialog goes once the read has ended. A termination signal gives the current
// object up at once instead.

#include <QDialog>
#include <QPersistentModelIndex>
#include <functional>
#include <map>
#include <vector>

#include "archiver/IArchiver.h"
#include "common/CommonData.h"
#include "common/InterfacePtr.h"

class QPushButton;
class QStandardItemModel;
class QTableView;
class QTimer;
class ReadObjectDataThread;

class ReadObjectForm : public QDialog {
    Q_OBJECT

public:
    // Milliseconds from some fixed moment; the time cells count with it.
    using Clock = std::function<qint64()>;

    explicit ReadObjectForm(QWidget* parent);
    // Waits for a reading thread that is still winding up (one let go is
    // left alone).
    ~ReadObjectForm() override;

    // Fills the rows, starts the reading thread and runs the dialog modally;
    // returns once the read has ended and the dialog was closed.
    void startReading(Common::InterfacePtr<ArchiverService::IArchiver> archiver,
                      const std::vector<CommonData::Device>& objects);
    // One row per object: serial number, name, port and speed.
    void showObjects(const std::vector<CommonData::Device>& objects);
    void setClock(Clock clock);

public slots:
    void timeout();
    void readObjectBegin(int serialNumber);
    void readObjectEnd(int serialNumber, bool batteryNormal);
    void readObjectWrittenOver(int serialNumber, int count);
    void readIteration(int current, int total, float quality);
    void readEnd();
    void readObjectError(int serialNumber);
    void readObjectPortDenied(int serialNumber, const QString& port);
    void readObjectGivenUp(int serialNumber);
    void readObjectEndBatteryUnknown(int serialNumber);
    void cancel();
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Widens the columns and, where it must, the window to show them whole.
    void fitColumns();
    // The program is asked to end: the object being read is given up at its
    // next attempt, and the dialog lets its close through once the thread has
    // ended, or threadEndLimit() later without it.
    void giveUp();
    void setCell(const QModelIndex& index, const QString& text);
    // The status of the object just read.
    void showObjectRead();
    void showElapsedTime();

    std::map<int, int> rows_;
    QPersistentModelIndex statusCell_;
    QPersistentModelIndex timeCell_;
    QPersistentModelIndex signalCell_;
    QStandardItemModel* model_;
    int percentage_ = 0;
    int writtenOver_ = 0;  // of the object being read
    QTimer* timer_;
    // After a cancel: asks the thread again and again whether the object
    // being read has fallen silent.
    QTimer* silenceWatch_;
    Clock clock_;
    qint64 objectStarted_ = 0;
    QTableView* table_;
    QPushButton* button_;
    bool finished_ = false;
    bool givingUp_ = false;
    // The dialog was closed while reading: it goes once the read has ended.
    bool closeAsked_ = false;
    ReadObjectDataThread* thread_ = nullptr;
};
