#pragma once
// A view of one object's stored data over a time range, with the filter bar:
// time presets, the begin and end editors and the filter button.

#include <QDateTime>

#include "app/views/DatabaseContainer.h"
#include "app/views/TimeRangeContainer.h"
#include "app/views/View.h"

class QComboBox;
class QDateTimeEdit;
class FlowLayout;
class QPushButton;

class ObjectView : public View, public DatabaseContainer, public TimeRangeContainer {
    Q_OBJECT

public:
    explicit ObjectView(QWidget* parent);

    // The chosen object's name, not the Qt object name (QObject::setObjectName
    // still names the widget).
    using DatabaseContainer::objectName;
    using DatabaseContainer::setObjectName;

    // Computes the view's data.
    virtual void analyse();
    // Brings the view up to date after a change of the filter.
    virtual void refresh();

    // "dd.MM.yyyy hh:mm:ss" with time, "dd.MM.yyyy" without.
    void setEditorsFormat(bool withTime);
    void lockFilter() { suppressRefresh_ = true; }
    // Then, when the filter button is checked, the range is put in force and
    // the view refreshed.
    void unlockFilter();

protected:
    void beginChanged(const CommonData::DateTime& t) override;
    void endChanged(const CommonData::DateTime& t) override;

    QComboBox* presetSelector() const { return presetSelector_; }
    QDateTimeEdit* beginEditor() const { return beginEditor_; }
    QDateTimeEdit* endEditor() const { return endEditor_; }
    QPushButton* filterButton() const { return filterButton_; }

protected slots:
    void on_filter_clicked();
    void on_begin_dt_changed(QDateTime);
    void on_end_dt_changed(QDateTime);
    void on_filter_changed(int index);

private:
    void applyFilterState();
    // A range in force follows every edit of the editors.
    void rangeEdited();

    QWidget* filterBar_;
    QComboBox* presetSelector_;
    QDateTimeEdit* beginEditor_;
    QDateTimeEdit* endEditor_;
    QPushButton* filterButton_;
    FlowLayout* barLayout_;
    bool suppressRefresh_ = false;
};
