/*
 * Runs the reading dialog: a table with one row per object, filled in as the worker thread's
 * signals arrive. startReading lays out the rows, creates the ReadObjectDataThread, connects each
 * of its signals to a slot here, starts it and runs the dialog. readObjectBegin points the status,
 * time and signal cells at the object's row, and the progress, end and failure slots write only
 * into those cells. A one-second timer refreshes the elapsed time until the object ends. The
 * button cancels until readEnd makes it a close button; closing before then cancels instead, or
 * gives the thread up when the program is terminating.
 */
#include "app/shell/reading/ReadObjectForm.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "app/shell/LetGoThreads.h"
#include "app/shell/ShellDialogs.h"
#include "app/shell/TerminationSignals.h"
#include "app/shell/reading/ReadObjectDataThread.h"
#include "app/views/NarrowText.h"

namespace {

// Order of the model's columns; ColumnCount stays last so that it counts them, sizing both the
// model and the header list.
enum Column {
    SerialColumn,
    StatusColumn,
    TimeColumn,
    SignalColumn,
    BatteryColumn,
    NameColumn,
    PortColumn,
    SpeedColumn,
    ColumnCount
};

// Period of the elapsed-time refresh while an object is read.
const int kTickMs = 1000;
// Far below an attempt's time-out: a silent object is given up at the
// attempt after the one that went unanswered.
const int kSilenceWatchMs = 50;

// Milliseconds since the first call, from one clock shared by every caller; it is the dialog's
// default clock, which setClock can replace.
qint64 monotonicMs()
{
    // Started on first use, so the first call returns about 0.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

// current / total in percent, truncated. A journal that reports progress
// against a total of 0 has nothing left to read.
int percentOf(int current, int total)
{
    // Checked before dividing, so a total of 0 never divides by zero.
    if (total == 0)
        return 100;
    const float percent = float(current) / float(total) * 100.0f;
    // Clamped because converting a float outside int's range to int is undefined; in range it
    // truncates, e.g. 1 of 3 gives 33.33 and returns 33.
    if (percent >= float(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (percent <= float(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(percent);
}

}  // namespace

// Builds an empty model with the column count, the table and the button; rows come only from
// showObjects, and the button starts out connected to cancel.
ReadObjectForm::ReadObjectForm(QWidget* parent)
    : QDialog(parent),
      model_(new QStandardItemModel(0, ColumnCount, this)),
      timer_(new QTimer(this)),
      silenceWatch_(new QTimer(this)),
      clock_(monotonicMs),
      table_(new QTableView(this)),
      button_(new QPushButton(QStringLiteral("Прервать"), this))
{
    setWindowTitle(QStringLiteral("Чтение данных объекта"));
    // Starting size; fitColumns only ever widens the window.
    resize(827, 267);

    const QStringList headers{QStringLiteral("Серийный номер"), QStringLiteral("Статус"), QStringLiteral("Время"),
                              QStringLiteral("Сигнал"),         QStringLiteral("Батарея"), QStringLiteral("Название"),
                              QStringLiteral("COM порт"),       QStringLiteral("Скорость")};
    // headers must hold exactly ColumnCount entries, in Column order.
    for (int column = 0; column < ColumnCount; ++column)
        model_->setHeaderData(column, Qt::Horizontal, headers[column]);
    table_->setModel(model_);
    table_->setAlternatingRowColors(true);
    table_->horizontalHeader()->setMinimumSectionSize(60);
    // The table only displays; its cells cannot be edited.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(button_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addLayout(buttons);

    connect(button_, &QPushButton::clicked, this, &ReadObjectForm::cancel);
    connect(timer_, &QTimer::timeout, this, &ReadObjectForm::timeout);
    // Once cancel has started this timer, it asks the thread every kSilenceWatchMs to give up a
    // silent object; thread_ is null after a let-go, and then nothing is asked.
    connect(silenceWatch_, &QTimer::timeout, this, [this] {
        if (thread_)
            thread_->giveUpIfSilent();
    });
}

// cancel keeps the next object from being begun, but wait still lasts until the object being read
// ends; a thread that was let go has thread_ null and is not waited on.
ReadObjectForm::~ReadObjectForm()
{
    // The thread object may only go once its run has returned.
    if (thread_) {
        thread_->cancel();
        thread_->wait();
    }
}

// The start time and every later reading must come from the same clock, so this is set before any
// object begins.
void ReadObjectForm::setClock(Clock clock)
{
    clock_ = std::move(clock);
}

void ReadObjectForm::showObjects(const std::vector<CommonData::Device>& objects)
{
    // Rows are inserted in list order, so row i shows objects[i]; rows_ maps serial to row, and
    // for a repeated serial the later row wins.
    model_->insertRows(0, int(objects.size()));
    for (int row = 0; row < int(objects.size()); ++row) {
        const CommonData::Device& object = objects[size_t(row)];
        rows_[object.SN] = row;
        model_->setData(model_->index(row, SerialColumn), QString::number(object.SN));
        model_->setData(model_->index(row, NameColumn), fromNarrow(object.Name));
        model_->setData(model_->index(row, PortColumn), fromNarrow(object.COMPort));
        model_->setData(model_->index(row, SpeedColumn), QString::number(object.BaudRate));
    }
    fitColumns();
}

void ReadObjectForm::fitColumns()
{
    // Every header and name whole, and every column in view without
    // scrolling: the window grows to the table's width where it must.
    table_->resizeColumnsToContents();
    // Room for what the reading writes later.
    const struct {
        int column;
        const char* widest;
    } later[] = {{StatusColumn, "Скачено 100%"},
                 {TimeColumn, "00:00:00"},
                 {SignalColumn, "0.952381%"},
                 {BatteryColumn, "Разряжена"}};
    for (const auto& cell : later) {
        // Width of the widest expected text plus 16 pixels; a column that is already wider keeps
        // its width.
        const int needed = table_->fontMetrics().horizontalAdvance(QString::fromUtf8(cell.widest)) + 16;
        table_->setColumnWidth(cell.column, std::max(table_->columnWidth(cell.column), needed));
    }
    // The row numbers' header has its width only once shown: its hint counts.
    int width = table_->verticalHeader()->sizeHint().width() + 2 * table_->frameWidth() + 4;
    for (int column = 0; column < ColumnCount; ++column)
        width += table_->columnWidth(column);
    const QMargins margins = layout()->contentsMargins();
    // The scroll bar's width is counted whether or not the bar shows.
    const int needed = width + margins.left() + margins.right() + table_->verticalScrollBar()->sizeHint().width();
    // Only grows the window; a smaller fit never shrinks it.
    if (needed > this->width())
        resize(needed, height());
}

// Meant to be called once. The thread is parented to the dialog and emits from its own thread, so
// its signals are queued and the slots run on the dialog's thread.
void ReadObjectForm::startReading(Common::InterfacePtr<ArchiverService::IArchiver> archiver,
                                  const std::vector<CommonData::Device>& objects)
{
    showObjects(objects);
    thread_ = new ReadObjectDataThread(archiver, objects, this);
    // Every connection is made before start, so no signal from run is missed.
    connect(thread_, &ReadObjectDataThread::readObjectBegin, this, &ReadObjectForm::readObjectBegin);
    connect(thread_, &ReadObjectDataThread::readObjectEnd, this, &ReadObjectForm::readObjectEnd);
    connect(thread_, &ReadObjectDataThread::readObjectWrittenOver, this, &ReadObjectForm::readObjectWrittenOver);
    connect(thread_, &ReadObjectDataThread::readIteration, this, &ReadObjectForm::readIteration);
    connect(thread_, &ReadObjectDataThread::readEnd, this, &ReadObjectForm::readEnd);
    connect(thread_, &ReadObjectDataThread::readObjectError, this, &ReadObjectForm::readObjectError);
    connect(thread_, &ReadObjectDataThread::readObjectPortDenied, this, &ReadObjectForm::readObjectPortDenied);
    connect(thread_, &ReadObjectDataThread::readObjectGivenUp, this, &ReadObjectForm::readObjectGivenUp);
    connect(thread_, &ReadObjectDataThread::readObjectEndBatteryUnknown, this,
            &ReadObjectForm::readObjectEndBatteryUnknown);
    thread_->start(QThread::InheritPriority);
    shellDialogs().exec(*this);
}

// Writes only into a valid index: an object without a row has invalid cells, so whatever is
// reported for it is dropped.
void ReadObjectForm::setCell(const QModelIndex& index, const QString& text)
{
    if (index.isValid())
        model_->setData(index, text);
}

void ReadObjectForm::showElapsedTime()
{
    // Integer division truncates; e.g. 3,723,500 ms gives 3723 s, shown as 01:02:03.
    const qint64 seconds = (clock_() - objectStarted_) / 1000;
    setCell(timeCell_, QStringLiteral("%1:%2:%3")
                           .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                           .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                           .arg(seconds % 60, 2, 10, QLatin1Char('0')));
}

void ReadObjectForm::timeout()
{
    // Restarted so that the next tick comes a full period after this one.
    timer_->stop();
    showElapsedTime();
    timer_->start(kTickMs);
}

void ReadObjectForm::readObjectBegin(int serialNumber)
{
    // Reset for each object, so the end slots show only this object's progress and overwrite
    // count.
    percentage_ = 0;
    writtenOver_ = 0;
    auto row = rows_.find(serialNumber);
    if (row == rows_.end()) {
        // Persistent indexes keep pointing at their row even if the model's rows move.
        statusCell_ = timeCell_ = signalCell_ = QPersistentModelIndex();
    } else {
        statusCell_ = model_->index(row->second, StatusColumn);
        timeCell_ = model_->index(row->second, TimeColumn);
        signalCell_ = model_->index(row->second, SignalColumn);
    }
    setCell(timeCell_, QStringLiteral("00:00:00"));
    // Taken after the cell is reset, so the first tick shows about one second.
    objectStarted_ = clock_();
    timer_->start(kTickMs);
}

void ReadObjectForm::readIteration(int current, int total, float quality)
{
    // Shown on every step, even one that leaves the percentage unchanged.
    setCell(signalCell_, QString::number(double(quality), 'g', 6) + QLatin1Char('%'));
    // 0 of 0 means nothing is left to read: the object counts as done (100), but the status cell
    // keeps its text until an end slot writes it.
    if (current == 0 && total == 0) {
        percentage_ = 100;
        return;
    }
    // A negative total is ignored, and the last percentage stays.
    if (total < 0)
        return;
    percentage_ = percentOf(current, total);
    setCell(statusCell_, QString::number(percentage_) + QLatin1Char('%'));
}

void ReadObjectForm::showObjectRead()
{
    // A percentage of 100 or more shows as finished; below that, the status shows how far the read
    // got.
    QString status = percentage_ >= 100 ? QStringLiteral("Готово") : QStringLiteral("Скачено %1%").arg(percentage_);
    if (writtenOver_ > 0)
        status += QStringLiteral(", перезаписано до чтения: %1").arg(writtenOver_);
    setCell(statusCell_, status);
    // Wider than the room kept for the status: read whole, it says what was lost.
    if (writtenOver_ > 0)
        fitColumns();
    // Stops the refresh so that the time cell keeps the object's final duration.
    timer_->stop();
}

void ReadObjectForm::readObjectWrittenOver(int, int count)
{
    // Only stored here; the end slot that follows shows it.
    writtenOver_ = count;
}

void ReadObjectForm::readObjectEnd(int, bool batteryNormal)
{
    showObjectRead();
    // The battery cell is found through the status cell's row, so an object without a row gets no
    // battery text.
    if (statusCell_.isValid()) {
        const QModelIndex battery = model_->index(statusCell_.row(), BatteryColumn);
        if (batteryNormal) {
            model_->setData(battery, QStringLiteral("Норма"));
        } else {
            model_->setData(battery, QStringLiteral("Разряжена"));
            // A low battery is shown in bold, on top of the dialog's own font.
            QFont bold = font();
            bold.setBold(true);
            model_->setData(battery, bold, Qt::FontRole);
        }
    }
}

void ReadObjectForm::readObjectEndBatteryUnknown(int)
{
    // Same status as a finished read, but the battery cell stays empty.
    showObjectRead();
}

void ReadObjectForm::readObjectGivenUp(int)
{
    setCell(statusCell_, QStringLiteral("Прервано"));
    timer_->stop();
}

void ReadObjectForm::readObjectError(int)
{
    setCell(statusCell_, QStringLiteral("Ошибка"));
    timer_->stop();
}

void ReadObjectForm::readObjectPortDenied(int, const QString& port)
{
    setCell(statusCell_, QStringLiteral("Нет доступа к порту %1").arg(port));
    // Wider than the room kept for the status: read whole, it says what to do.
    fitColumns();
    timer_->stop();
}

// Reached through the thread's last signal or through giveUp's timer. The button is moved from
// cancel to accept, and finished_ then lets reject and close go through.
void ReadObjectForm::readEnd()
{
    disconnect(button_, &QPushButton::clicked, this, &ReadObjectForm::cancel);
    button_->setText(QStringLiteral("Закрыть"));
    connect(button_, &QPushButton::clicked, this, &QDialog::accept);
    finished_ = true;
    timer_->stop();
    silenceWatch_->stop();
    // A close asked for during the read was turned into a cancel, and it is carried out now that
    // the read has ended.
    if (closeAsked_)
        QDialog::reject();
}

void ReadObjectForm::cancel()
{
    // The button keeps its connection to cancel, so each further click repeats the request and
    // restarts the silence watch.
    if (thread_)
        thread_->cancel();
    button_->setText(QStringLiteral("Отмена чтения..."));
    // Once the read has ended, nothing is left to watch.
    if (!finished_)
        silenceWatch_->start(kSilenceWatchMs);
}

// Escape and other rejects do nothing until the read has ended, so the dialog cannot close while
// the thread runs.
void ReadObjectForm::reject()
{
    if (finished_)
        QDialog::reject();
}

void ReadObjectForm::closeEvent(QCloseEvent* event)
{
    if (finished_) {
        QDialog::closeEvent(event);
        return;
    }
    // The window stays open while reading; closing becomes a cancel, or a give-up when a
    // termination has been requested.
    event->ignore();
    if (TerminationSignals::requested()) {
        giveUp();
        return;
    }
    closeAsked_ = true;
    cancel();
}

void ReadObjectForm::giveUp()
{
    // Runs at most once per dialog; without a thread there is nothing to give up.
    if (givingUp_ || !thread_)
        return;
    givingUp_ = true;
    thread_->giveUp();
    button_->setText(QStringLiteral("Отмена чтения..."));
    // One attempt on a silent line can take seconds: the program does not
    // wait them out. The thread stores nothing of the object it gives up.
    QTimer::singleShot(threadEndLimit(), this, [this] {
        // If readEnd arrived within the limit, nothing is left to do.
        if (finished_ || !thread_)
            return;
        // The thread's signals are cut first, so a late readEnd from it cannot follow the one
        // called here.
        thread_->disconnect(this);
        // When endedOrLetGo reports the thread not ended, thread_ is dropped, so neither the
        // destructor nor the silence watch touches it again.
        if (!endedOrLetGo(*thread_, std::chrono::milliseconds(0)))
            thread_ = nullptr;
        readEnd();
    });
}
