#pragma once
// The frame of a journal view: the journal bookkeeping labels with the record
// count, the record table, the close button of the loaded-data mode, and what
// a read that failed tells in place of the records.

#include <QWidget>

#include "app/views/journal/IJournalDataAccessor.h"

class QLabel;
class QPushButton;
class JournalRecordModel;
class QTreeView;
class QVBoxLayout;

class BasicJournalView : public QWidget, public virtual IJournalDataAccessor {
    Q_OBJECT

public:
    // Stored data, the only mode the program enters; loaded data shows the
    // close button in place of the labels.
    enum Mode { StoredData = 0, LoadedData = 1 };

    explicit BasicJournalView(QWidget* parent);

    virtual void updateView() = 0;
    void setMode(int mode);
    int mode() const { return mode_; }

public slots:
    void slCloseLoadedDataViewClicked();

protected:
    JournalRecordModel* recordModel() const { return recordModel_; }
    QTreeView* recordTable() const { return recordTable_; }
    QVBoxLayout* contentLayout() const { return contentLayout_; }
    QLabel* recordCountLabel() const { return recordCount_; }
    QLabel* framePtrLabel() const { return framePtr_; }
    QLabel* sessionLabel() const { return session_; }
    QLabel* rotationLabel() const { return rotation_; }
    // Above the records, hidden while every read succeeds.
    QLabel* readFailureLabel() const { return readFailure_; }

private:
    int mode_ = StoredData;
    JournalRecordModel* recordModel_;
    QTreeView* recordTable_;
    // Each caption with its value, shown only for stored data.
    QWidget* figures_[4];
    QLabel* captions_[4];
    QLabel* recordCount_;
    QLabel* framePtr_;
    QLabel* session_;
    QLabel* rotation_;
    QLabel* readFailure_;
    QPushButton* closeButton_;
    QVBoxLayout* contentLayout_;
};
