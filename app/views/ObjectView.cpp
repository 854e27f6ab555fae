/*
 * Builds the filter bar of object views and keeps the stored time range in step with it. Editor
 * changes write begin and end through TimeRangeContainer, beginChanged() and endChanged() put
 * given record times into the editors, and the filter button decides whether the range is in
 * force. A preset sets both editors while suppressRefresh_ is held, then refreshes once;
 * lockFilter() and unlockFilter() hold the same flag over a caller's own batch of changes.
 * refresh() and analyse() do nothing here; subclasses give them their work.
 */
#include "app/views/ObjectView.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "app/views/DateTimeConversion.h"
#include "app/views/FlowLayout.h"
#include "app/views/OperatorLocale.h"
#include "app/views/ViewClock.h"

namespace {

// In the order of on_filter_changed()'s cases: index 0 is yesterday, index 5 the past year.
const char* const presetNames[] = {"Вчерашний день", "Сегодняшний день", "Последние 24 часа",
                                   "Неделя",         "Месяц",            "Год"};

QDateTimeEdit* newEditor()
{
    auto* editor = new QDateTimeEdit;
    // Russian whatever the machine: the calendar's month and day names, and
    // the day, month and year in the operator's order from the start.
    editor->setLocale(operatorLocale());
    editor->setDisplayFormat(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    editor->setCalendarPopup(true);
    // Edits zone-less record times: every clock time of every day exists.
    editor->setTimeSpec(Qt::UTC);
    editor->setMinimumWidth(130);
    return editor;
}

// A control with its label before it (none for a null `label`), kept on one
// line of the filter bar.
QWidget* labelled(const char* label, QWidget* control, QWidget* bar)
{
    auto* group = new QWidget(bar);
    auto* layout = new QHBoxLayout(group);
    layout->setSpacing(3);
    layout->setContentsMargins(0, 0, 0, 0);
    if (label)
        layout->addWidget(new QLabel(QString::fromUtf8(label), group));
    layout->addWidget(control);
    return group;
}

CommonData::DateTime toRecordTime(const QDateTime& t)
{
    CommonData::DateTime out;
    qDateTimeToDateTime(t, out);
    return out;
}

}  // namespace

ObjectView::ObjectView(QWidget* parent) : View(parent)
{
    filterBar_ = new QWidget(this);
    panelLayout()->addWidget(filterBar_, 0, 0);
    panelLayout()->setColumnStretch(1, 1);
    // In a narrow window the bar wraps between its groups, a label staying
    // with its control.
    barLayout_ = new FlowLayout(filterBar_);
    barLayout_->setSpacing(3);
    barLayout_->setContentsMargins(3, 3, 3, 3);
    presetSelector_ = new QComboBox;
    presetSelector_->setMinimumWidth(130);
    for (const char* name : presetNames)
        presetSelector_->addItem(QString::fromUtf8(name));
    beginEditor_ = newEditor();
    endEditor_ = newEditor();
    filterButton_ = new QPushButton(QStringLiteral("Фильтровать"));
    filterButton_->setCheckable(true);
    // Starts checked, so the first preset or edit puts the range in force.
    filterButton_->setChecked(true);
    barLayout_->addWidget(labelled("Фильтр: ", presetSelector_, filterBar_));
    barLayout_->addWidget(labelled(" С ", beginEditor_, filterBar_));
    barLayout_->addWidget(labelled(" по ", endEditor_, filterBar_));
    barLayout_->addWidget(labelled(nullptr, filterButton_, filterBar_));

    connect(filterButton_, &QPushButton::clicked, this, &ObjectView::on_filter_clicked);
    connect(beginEditor_, &QDateTimeEdit::dateTimeChanged, this, &ObjectView::on_begin_dt_changed);
    connect(endEditor_, &QDateTimeEdit::dateTimeChanged, this, &ObjectView::on_end_dt_changed);
    connect(presetSelector_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ObjectView::on_filter_changed);

    // The slots are already connected, so this runs on_filter_changed(1); refresh() called from a
    // constructor reaches only ObjectView's own. The editors are then set to the span from a day
    // before now to now.
    presetSelector_->setCurrentIndex(1);
    const QDateTime now = zonelessDateTime(viewNow());
    beginEditor_->setDateTime(now.addDays(-1));
    endEditor_->setDateTime(now);
    // Stored again from the editors themselves: setDateTime() emits nothing when the value does
    // not change, and then the slots would not have stored it.
    setBegin(toRecordTime(beginEditor_->dateTime()));
    setEnd(toRecordTime(endEditor_->dateTime()));
}

void ObjectView::analyse() {}

void ObjectView::refresh() {}

void ObjectView::setEditorsFormat(bool withTime)
{
    const QString format = withTime ? QStringLiteral("dd.MM.yyyy hh:mm:ss") : QStringLiteral("dd.MM.yyyy");
    beginEditor_->setDisplayFormat(format);
    endEditor_->setDisplayFormat(format);
}

void ObjectView::unlockFilter()
{
    suppressRefresh_ = false;
    applyFilterState();
}

void ObjectView::applyFilterState()
{
    if (!filterButton_->isChecked())
        return;
    setUseRange(true);
    if (!suppressRefresh_)
        refresh();
}

void ObjectView::beginChanged(const CommonData::DateTime& t)
{
    QDateTime shown;
    dateTimeToQDateTime(t, shown);
    beginEditor_->setDateTime(shown);
}

void ObjectView::endChanged(const CommonData::DateTime& t)
{
    QDateTime shown;
    dateTimeToQDateTime(t, shown);
    endEditor_->setDateTime(shown);
}

void ObjectView::on_filter_clicked()
{
    // Unchecking takes the range out of force; the view refreshes unless it is held.
    setUseRange(filterButton_->isChecked());
    if (!suppressRefresh_)
        refresh();
}

void ObjectView::on_begin_dt_changed(QDateTime)
{
    setBegin(toRecordTime(beginEditor_->dateTime()));
    rangeEdited();
}

void ObjectView::on_end_dt_changed(QDateTime)
{
    setEnd(toRecordTime(endEditor_->dateTime()));
    rangeEdited();
}

void ObjectView::rangeEdited()
{
    // While no range is in force, edits only store the times; the next check of the button puts
    // them in force.
    if (!useRange())
        return;
    setUseRange(filterButton_->isChecked());
    if (!suppressRefresh_)
        refresh();
}

void ObjectView::on_filter_changed(int index)
{
    suppressRefresh_ = true;
    // Presets start from the wall clock read as record time, in UTC, so midnight and 23:59:59
    // exist on every day.
    const QDateTime now = zonelessDateTime(viewNow());
    const QDate today = now.date();
    const QTime dayStart(0, 0, 0);
    const QTime dayEnd(23, 59, 59);
    QDateTime begin;
    // The last second of today, kept by the presets that set only begin.
    QDateTime end(today, dayEnd, Qt::UTC);
    switch (index) {
    case 0:
        begin = QDateTime(today.addDays(-1), dayStart, Qt::UTC);
        end = QDateTime(today.addDays(-1), dayEnd, Qt::UTC);
        break;
    case 1:
        begin = QDateTime(today, dayStart, Qt::UTC);
        break;
    case 2:
        // At 10:15 on the 5th, this gives 10:15 on the 4th through 10:15 on the 5th.
        begin = now.addDays(-1);
        end = now;
        break;
    case 3:
        begin = QDateTime(today.addDays(-7), dayStart, Qt::UTC);
        break;
    case 4:
        // QDate::addMonths uses the month's last valid day: one month before 31 March is 28 or 29
        // February.
        begin = QDateTime(today.addMonths(-1), dayStart, Qt::UTC);
        break;
    case 5:
        begin = QDateTime(today.addYears(-1), dayStart, Qt::UTC);
        break;
    default:
        break;
    }
    // An index with no case, such as -1 from an emptied list, leaves begin invalid and the editors
    // untouched.
    if (begin.isValid()) {
        // Each setDateTime() fires its editor's slot, which stores the time but cannot refresh
        // while suppressRefresh_ is set.
        beginEditor_->setDateTime(begin);
        endEditor_->setDateTime(end);
    }
    suppressRefresh_ = false;
    // One refresh for both editors, and only when the button is checked.
    applyFilterState();
}
