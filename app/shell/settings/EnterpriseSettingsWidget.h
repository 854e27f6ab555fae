#pragma once
// The settings page of the enterprise's work shifts: whether it works in
// shifts, when a shift begins and how many hours it lasts.

#include <QTime>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QTimeEdit;

class EnterpriseSettingsWidget : public QWidget {
    Q_OBJECT
public:
    explicit EnterpriseSettingsWidget(QWidget* parent = nullptr);

    bool shiftWork() const;
    void setShiftWork(bool shiftWork);
    QTime shiftBegin() const;
    void setShiftBegin(const QTime& begin);
    // 0 when no number is selected.
    int shiftHourCount() const;
    // A number the box does not offer leaves it without a selection.
    void setShiftHourCount(int hours);

public slots:
    // The shift's begin and length apply only to shift work.
    void on_shift_work_state_changed(int state);

private:
    QCheckBox* shiftWork_;
    QLabel* beginLabel_;
    QTimeEdit* begin_;
    QLabel* hoursLabel_;
    QComboBox* hours_;
};
