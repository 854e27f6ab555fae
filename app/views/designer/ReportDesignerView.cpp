/*
 * Lays out a scrolling form for editing one report file and converts between that form and a
 * Report. reportChanged fills the controls from the container's report, collectReport builds a
 * fresh Report from them, and isModified compares that result with the file re-read from
 * reportPath. save writes the collected report, stores it back through setReport and emits
 * reportSaved; parentClosing uses the same comparison to offer saving before the window closes.
 * The report type decides which option frames are visible, and arrangeOptions places the graph and
 * gradation frames side by side or stacked according to the available width.
 */
#include "app/views/designer/ReportDesignerView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>

#include "app/reports/ScaleNames.h"
#include "app/views/EditDialogs.h"
#include "app/views/NarrowText.h"
#include "app/views/ViewDialogs.h"
#include "app/views/designer/VariableView.h"

namespace {

// Indexes of the gradation combo: 0 means no scale, 1 to 4 equal the report's ScaleIntervalType,
// and 5 stands for shift work.
enum Gradation { NoGradation = 0, HourGradation = 1, YearGradation = 4, ShiftGradation = 5 };

QFrame* newFrame(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    return frame;
}

}  // namespace

ReportDesignerView::ReportDesignerView(QWidget* parent) : View(parent)
{
    // A form taller or wider than a small window scrolls.
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    auto* form = new QWidget;
    scroll_->setWidget(form);
    setContent(scroll_);
    auto* grid = new QGridLayout(form);
    grid->addWidget(buildHeaderFrame(form), 0, 0, 1, 2);
    // Kept in a member so arrangeOptions can switch its direction later.
    options_ = new QBoxLayout(QBoxLayout::LeftToRight);
    options_->addWidget(buildGraphFrame(form));
    options_->addWidget(buildGradationFrame(form));
    grid->addLayout(options_, 1, 0, 1, 2);
    grid->addWidget(buildMapFrame(form), 3, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Переменные:"), form), 4, 0, 1, 2);
    variables_ = new VariableView(form);
    grid->addWidget(variables_, 5, 0, 1, 2);
    // Only the variables row takes extra height when the form grows.
    grid->setRowStretch(5, 1);

    // The frame builders must run first, because these connections use the combo box, check box
    // and tool button they create.
    connect(type_, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ReportDesignerView::reportTypeChanged);
    connect(alternate_, &QCheckBox::stateChanged, this, &ReportDesignerView::alterBackStateChanged);
    connect(mapButton_, &QToolButton::clicked, this, &ReportDesignerView::setMapFile);
    // The box starts unchecked, so this change reaches alterBackStateChanged and enables the
    // interval controls.
    alternate_->setChecked(true);
    // Called directly because the type combo was already at index 0 before the connection existed,
    // so no change signal would set the frames' visibility and arrangement.
    reportTypeChanged(0);

    auto* saveAction = new QAction(QIcon(QStringLiteral(":/Resources/disk.png")), QStringLiteral("Сохранить отчёт"), this);
    connect(saveAction, &QAction::triggered, this, &ReportDesignerView::saveReport);
    auto* saveButton = new QToolButton(this);
    saveButton->setAutoRaise(true);
    saveButton->setDefaultAction(saveAction);
    // The save button goes in the panel row; the stretch in column 1 keeps it at the left.
    panelLayout()->addWidget(saveButton, 0, 0);
    panelLayout()->setColumnStretch(1, 1);
}

QFrame* ReportDesignerView::buildHeaderFrame(QWidget* content)
{
    QFrame* frame = newFrame(content);
    auto* grid = new QGridLayout(frame);
    reportFile_ = new QLineEdit(frame);
    reportFile_->setReadOnly(true);
    reportFile_->setObjectName(QStringLiteral("reportFile"));
    name_ = new QLineEdit(frame);
    name_->setObjectName(QStringLiteral("reportName"));
    note_ = new QLineEdit(frame);
    note_->setObjectName(QStringLiteral("reportNote"));
    type_ = new QComboBox(frame);
    type_->setObjectName(QStringLiteral("reportType"));
    // The type names fill the combo in their given order, and reportChanged and collectReport
    // treat the combo index plus one as the report Type.
    std::vector<std::string> typeNames;
    reportTypeNames(typeNames);
    for (const std::string& name : typeNames)
        type_->addItem(fromNarrow(name));
    // Labels and fields are paired by position, one grid row each.
    const char* const labels[] = {"Файл отчёта:", "Название отчёта:", "Примечание:", "Тип отчёта:"};
    QWidget* const fields[] = {reportFile_, name_, note_, type_};
    for (int row = 0; row < 4; ++row) {
        grid->addWidget(new QLabel(QString::fromUtf8(labels[row]), frame), row, 0);
        grid->addWidget(fields[row], row, 1);
    }
    return frame;
}

QFrame* ReportDesignerView::buildGraphFrame(QWidget* content)
{
    graphFrame_ = newFrame(content);
    graphFrame_->setObjectName(QStringLiteral("graphOptions"));
    auto* grid = new QGridLayout(graphFrame_);
    alternate_ = new QCheckBox(QStringLiteral("Чередовать фон"), graphFrame_);
    alternationLabel_ = new QLabel(QStringLiteral("Интервал чередования:"), graphFrame_);
    alternationValue_ = new QSpinBox(graphFrame_);
    alternationUnit_ = new QComboBox(graphFrame_);
    alternate_->setObjectName(QStringLiteral("alternateBack"));
    alternationValue_->setObjectName(QStringLiteral("alternationValue"));
    alternationUnit_->setObjectName(QStringLiteral("alternationUnit"));
    // The unit's index is stored as the report's AlterIntervalType, so this order carries meaning
    // in the file.
    alternationUnit_->addItems({QStringLiteral("Минуты"), QStringLiteral("Часы"), QStringLiteral("Дни")});
    grid->addWidget(alternate_, 0, 0, 1, 3);
    grid->addWidget(alternationLabel_, 1, 0);
    grid->addWidget(alternationValue_, 1, 1);
    grid->addWidget(alternationUnit_, 1, 2);
    grid->setRowStretch(2, 1);
    return graphFrame_;
}

QFrame* ReportDesignerView::buildGradationFrame(QWidget* content)
{
    QFrame* frame = newFrame(content);
    gradationFrame_ = frame;
    auto* grid = new QGridLayout(frame);
    gradation_ = new QComboBox(frame);
    gradation_->setObjectName(QStringLiteral("gradation"));
    // The combo index is read as a Gradation value, so the scale names must come in that order.
    for (const std::string& name : scaleNames())
        gradation_->addItem(fromNarrow(name));
    totals_ = new QCheckBox(QStringLiteral("Выводить итог для переменных"), frame);
    continuity_ = new QCheckBox(QStringLiteral("Непрерывность данных"), frame);
    totals_->setObjectName(QStringLiteral("displayTotal"));
    continuity_->setObjectName(QStringLiteral("dataContinuity"));
    grid->addWidget(new QLabel(QStringLiteral("Интервал градации переменной:"), frame), 0, 0);
    grid->addWidget(gradation_, 0, 1);
    grid->addWidget(totals_, 1, 0, 1, 2);
    grid->addWidget(continuity_, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);
    return frame;
}

QFrame* ReportDesignerView::buildMapFrame(QWidget* content)
{
    mapFrame_ = newFrame(content);
    mapFrame_->setObjectName(QStringLiteral("mapOptions"));
    auto* row = new QHBoxLayout(mapFrame_);
    mapFile_ = new QLineEdit(mapFrame_);
    mapFile_->setObjectName(QStringLiteral("mapFile"));
    mapButton_ = new QToolButton(mapFrame_);
    mapButton_->setText(QStringLiteral("..."));
    mapButton_->setMaximumSize(32, 32);
    row->addWidget(new QLabel(QStringLiteral("Файл карты:"), mapFrame_));
    row->addWidget(mapFile_);
    row->addWidget(mapButton_);
    return mapFrame_;
}

void ReportDesignerView::setReportPath(const char* path)
{
    // The path is held only in this read-only field, and reportPath reads it back from there.
    reportFile_->setText(fromNarrow(path));
}

std::string ReportDesignerView::reportPath() const
{
    return toNarrow(reportFile_->text());
}

void ReportDesignerView::reportChanged()
{
    // Works on a copy of the container's report; Type 1 selects combo index 0.
    Report r;
    report(r);
    name_->setText(fromNarrow(r.Name));
    note_->setText(fromNarrow(r.Note));
    mapFile_->setText(fromNarrow(r.MapFile));
    type_->setCurrentIndex(r.Type - 1);
    alternate_->setChecked(r.AlternateBack);
    alternationValue_->setValue(r.AlterIntervalValue);
    alternationUnit_->setCurrentIndex(r.AlterIntervalType);
    totals_->setChecked(r.DisplayTableTotal);
    continuity_->setChecked(r.DataContinuity);
    // Shift work takes precedence over the interval type, e.g. UseScale true, ShiftWork false and
    // ScaleIntervalType 2 selects entry 2, while ShiftWork true selects entry 5.
    if (!r.UseScale)
        gradation_->setCurrentIndex(NoGradation);
    else if (r.ShiftWork)
        gradation_->setCurrentIndex(ShiftGradation);
    else if (r.ScaleIntervalType >= HourGradation && r.ScaleIntervalType <= YearGradation)
        gradation_->setCurrentIndex(r.ScaleIntervalType);
    // A minute scale, which only a hand-written file holds, has no entry: the
    // selector keeps what it shows.
    variables_->setVariables(r.Variables);
    // The tree is rebuilt from the variable list just handed over.
    variables_->updateView();
}

void ReportDesignerView::collectReport(Report& out) const
{
    // Starting from a default Report leaves every field that has no control at its default value.
    out = Report();
    out.Name = toNarrow(name_->text());
    out.Note = toNarrow(note_->text());
    out.MapFile = toNarrow(mapFile_->text());
    out.Type = type_->currentIndex() + 1;
    out.AlternateBack = alternate_->isChecked();
    out.AlterIntervalType = alternationUnit_->currentIndex();
    out.AlterIntervalValue = alternationValue_->value();
    out.DataContinuity = continuity_->isChecked();
    out.DisplayTableTotal = totals_->isChecked();
    const int gradation = gradation_->currentIndex();
    // Example: entry 3 gives UseScale true, ShiftWork false and ScaleIntervalType 3 with value 1;
    // entry 5 sets only ShiftWork, and entry 0 clears both flags.
    out.UseScale = gradation != NoGradation;
    out.ShiftWork = gradation == ShiftGradation;
    if (gradation >= HourGradation && gradation <= YearGradation) {
        out.ScaleIntervalType = gradation;
        out.ScaleIntervalValue = 1;
    }
    variables_->variables(out.Variables);
}

bool ReportDesignerView::isModified() const
{
    Report shown;
    collectReport(shown);
    Report stored;
    // The file is read again on each call, so the comparison is against its current contents.
    stored.load(reportPath());
    return shown.differs(stored);
}

bool ReportDesignerView::save()
{
    // When the controls already match the file, there is nothing to write and the call counts as a
    // success.
    if (!isModified())
        return true;
    Report r;
    collectReport(r);
    if (!r.save(reportPath())) {
        viewDialogs().critical(this, QStringLiteral("Сохранение отчёта"), QStringLiteral("Невозможно сохранить отчёт"));
        return false;
    }
    // The saved report becomes the container's report before listeners are told of the save.
    setReport(r);
    emit reportSaved(r);
    return true;
}

void ReportDesignerView::saveReport()
{
    // The slot ignores the result; save has already shown its own message on failure.
    save();
}

void ReportDesignerView::parentClosing(const ChildWindow*, bool& cancel)
{
    // A window with no changes closes without asking.
    if (!isModified())
        return;
    switch (editDialogs().ask(this, QStringLiteral("Сохранение отчёта"), QStringLiteral("Сохранить изменения в отчёте?"))) {
    case QMessageBox::Yes:
        // A failed save keeps the window open with its edits, after the
        // save's own message.
        cancel = !save();
        break;
    case QMessageBox::No:
        break;
    // Any answer other than Yes or No, such as dismissing the question, keeps the window open.
    default:
        cancel = true;
        break;
    }
}

void ReportDesignerView::reportTypeChanged(int index)
{
    // Index 0 is the graph type and 1 the map type; the totals box is shown for indexes 2 and 3,
    // the two table types.
    graphFrame_->hide();
    mapFrame_->hide();
    graphFrame_->setVisible(index == 0);
    mapFrame_->setVisible(index == 1);
    totals_->setVisible(index == 2 || index == 3);
    // Showing or hiding frames changes the widths arrangeOptions compares, so the arrangement is
    // decided again.
    arrangeOptions();
}

void ReportDesignerView::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    // A narrower or wider window re-decides whether the option frames fit side by side.
    arrangeOptions();
}

void ReportDesignerView::arrangeOptions()
{
    int sideBySide = 0;
    int shown = 0;
    // Hidden frames take no width; the map frame has its own row and is not counted.
    for (const QFrame* frame : {graphFrame_, gradationFrame_}) {
        if (frame->isHidden())
            continue;
        sideBySide += frame->minimumSizeHint().width();
        ++shown;
    }
    // Example: frames needing 300 and 250 pixels with spacing 6 need 556 in all; a viewport 500
    // wide with margins of 9 on each side leaves 482, so the frames stack.
    sideBySide += std::max(0, shown - 1) * options_->spacing();
    const QMargins margins = scroll_->widget()->layout()->contentsMargins();
    const int room = scroll_->viewport()->width() - margins.left() - margins.right();
    options_->setDirection(sideBySide <= room ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void ReportDesignerView::alterBackStateChanged(int state)
{
    // Only a full check enables the interval controls.
    const bool enabled = state == Qt::Checked;
    alternationLabel_->setEnabled(enabled);
    alternationValue_->setEnabled(enabled);
    alternationUnit_->setEnabled(enabled);
}

void ReportDesignerView::setMapFile()
{
    const QString chosen = editDialogs().openFileName(this, QStringLiteral("Файл карты (*.map);;Все файлы (*.*)"));
    // An empty name leaves the field as it was.
    if (!chosen.isEmpty())
        mapFile_->setText(chosen);
}
