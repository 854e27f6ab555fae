/*
 * Shows one report variable in a dialog and copies it to and from a VariableDescriptor. The source
 * is picked in two steps: the source combo chooses a group, which fills the variable combo from
 * the groupSources table, and the variable's index within that group then selects the source type.
 * A change in either combo re-runs the visibility rules, so the fields shown follow the current
 * group and item. loadDescriptor runs before the dialog is shown and storeDescriptor after it is
 * accepted; between them the chosen colour is held as a name.
 */
#include "app/views/designer/RepVarSettingsForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>

#include "app/reports/SourceTypes.h"
#include "app/views/EditDialogs.h"
#include "app/views/NarrowText.h"
#include "ui_RepVarSettingsForm.h"

using namespace VariableLibrary;

namespace {

// The code reads the source combo's current index as one of these values and as a row of
// groupSources.
enum SourceGroup { DieselGroup = 0, GpsGroup = 1, TagGroup = 2, AnalyticsGroup = 3, SystemGroup = 4 };

// The source type of each item of each group.
const std::vector<std::vector<int>>& groupSources()
{
    // Row order follows SourceGroup and item order follows the variable combo, so
    // groupSources()[group][item] is the chosen source type; OnChildVarItemChanged tests items by
    // position, e.g. item 7 of the diesel row is ThermocoupleSource.
    static const std::vector<std::vector<int>> sources = {
        {FuelCounterSource, WorkTimeSource, CoolantTempSource, OilPressureSource, OilTempSource, AirTempSource,
         FuelLevelSource, ThermocoupleSource},
        {SpeedSource, MileageSource},
        {BitTagSource, ByteTagSource, IntTagSource, FloatTagSource},
        {RefuelSource, DrainSource, FuelPer100KmSource, FuelPerHourSource, EngineIdleSource, TagRiseSource,
         TagFallSource, TruckSerialSource, TruckFuelSource, TruckTimeSource},
        {OnOffSource},
    };
    return sources;
}

// Sources whose two numbers come from the analytics fields.
bool usesAnalyticsNumbers(int source)
{
    // Compares by value, so it counts every source type whose number lies between those two, not
    // only the entries listed between them in the analytics row.
    return source >= TagRiseSource && source <= TruckTimeSource;
}

}  // namespace

RepVarSettingsForm::RepVarSettingsForm(QWidget* parent) : QDialog(parent), ui_(new Ui::RepVarSettingsFormClass)
{
    ui_->setupUi(this);
    connect(ui_->btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->cbSource, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &RepVarSettingsForm::OnSourceVarItemChanged);
    connect(ui_->cbVariable, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &RepVarSettingsForm::OnChildVarItemChanged);
    // Fills the variable list for the first group directly, since no index change of the source
    // combo has yet arrived through the new connection.
    OnSourceVarItemChanged(DieselGroup);
    ui_->gbCondition->hide();
    ui_->gbAction->hide();

    // The colour frame holds one label that fills it; showColour paints that label's background,
    // which is drawn only because auto-fill is on.
    auto* colourLayout = new QHBoxLayout(ui_->frmColor);
    colourLayout->setContentsMargins(0, 0, 0, 0);
    colourLayout->setSpacing(0);
    swatch_ = new QLabel(ui_->frmColor);
    swatch_->setAutoFillBackground(true);
    colourLayout->addWidget(swatch_);
}

RepVarSettingsForm::~RepVarSettingsForm()
{
    delete ui_;
}

void RepVarSettingsForm::OnSourceVarItemChanged(int group)
{
    // The analytics parameter fields start hidden for every group; only OnChildVarItemChanged
    // shows them, for the rise/fall and truck items.
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->lbParam1, ui_->sbParam1, ui_->lbParam2, ui_->sbParam2})
        w->hide();
    switch (group) {
    case DieselGroup:
    case TagGroup:
        ui_->lbParentVarNum->show();
        ui_->sbParentVarNum->show();
        ui_->lbVariable->show();
        ui_->cbVariable->show();
        ui_->lbVarCalcType->show();
        ui_->cbVarCalcType->show();
        ui_->lbChildVarNum->hide();
        ui_->sbChildVarNum->hide();
        if (group == DieselGroup) {
            ui_->lbVarValType->show();
            ui_->cbVarValType->show();
        }
        break;
    case GpsGroup:
    case SystemGroup:
    case AnalyticsGroup:
        ui_->lbParentVarNum->hide();
        ui_->sbParentVarNum->hide();
        ui_->lbChildVarNum->hide();
        ui_->sbChildVarNum->hide();
        ui_->lbVariable->show();
        ui_->cbVariable->show();
        // Of these three groups, only analytics has a calculation type to choose.
        ui_->lbVarCalcType->setVisible(group == AnalyticsGroup);
        ui_->cbVarCalcType->setVisible(group == AnalyticsGroup);
        break;
    default:
        break;
    }
    // After the refill, item 0 is current and the index change reaches OnChildVarItemChanged, so
    // the item-dependent fields follow the new group's first item; a group outside the table
    // leaves the list empty.
    ui_->cbVariable->clear();
    if (group >= 0 && group < int(groupSources().size()))
        for (int source : groupSources()[group])
            ui_->cbVariable->addItem(fromNarrow(sourceTypeName(source)));
    ui_->cbVariable->setCurrentIndex(0);
}

void RepVarSettingsForm::OnChildVarItemChanged(int item)
{
    ui_->cbTagValType->hide();
    ui_->lbTagValType->hide();
    // The group comes from the source combo itself, so during a group change it is already the new
    // group.
    switch (ui_->cbSource->currentIndex()) {
    case DieselGroup:
        // Item 7 of the diesel row is the thermocouple source, the only diesel item that shows the
        // child number.
        ui_->lbChildVarNum->setVisible(item == 7);
        ui_->sbChildVarNum->setVisible(item == 7);
        break;
    case GpsGroup:
        // Item 1 of the GPS row is mileage, whose value type storeDescriptor forces to total, so
        // its selector is hidden.
        ui_->lbVarValType->setVisible(item != 1);
        ui_->cbVarValType->setVisible(item != 1);
        break;
    case TagGroup:
        ui_->cbTagValType->show();
        ui_->lbTagValType->show();
        break;
    case AnalyticsGroup: {
        // Items 2 and 3 are the fuel-per-100-km and fuel-per-hour sources, whose value type
        // storeDescriptor fixes to total.
        ui_->lbVarValType->setVisible(item != 2 && item != 3);
        ui_->cbVarValType->setVisible(item != 2 && item != 3);
        // Items 5 and 6 are tag rise and fall, and items 7 to 9 are the three truck sources; both
        // sets reuse the two parameter spin boxes under different captions.
        const bool rises = item == 5 || item == 6;
        const bool truck = item >= 7 && item <= 9;
        if (rises) {
            ui_->lbParam1->setText(QStringLiteral("Порог переключения:"));
            ui_->lbParam2->setText(QStringLiteral("Номер целого тега:"));
        } else if (truck) {
            ui_->lbParam1->setText(QStringLiteral("Тег карточки:"));
            ui_->lbParam2->setText(QStringLiteral("Тег значения:"));
        }
        for (QWidget* w : std::initializer_list<QWidget*>{ui_->lbParam1, ui_->sbParam1, ui_->lbParam2, ui_->sbParam2})
            w->setVisible(rises || truck);
        break;
    }
    default:
        break;
    }
}

void RepVarSettingsForm::loadDescriptor(const VariableDescriptor& d)
{
    // Param1 and Param2 go to the parent and child number boxes first; for analytics-number
    // sources they are copied again into the parameter boxes below.
    ui_->edVarName->setText(fromNarrow(d.Name));
    ui_->sbParentVarNum->setValue(d.Param1);
    ui_->sbChildVarNum->setValue(d.Param2);
    ui_->cbVarCalcType->setCurrentIndex(d.CalcType);
    ui_->cbVarValType->setCurrentIndex(d.ValType);
    ui_->cbVisible->setChecked(d.Visible);
    ui_->cbTagValType->setCurrentIndex(d.TagValueType);
    ui_->edMultiplier->setText(QString::number(double(d.Multiplier), 'g', 6));
    colourName_ = fromNarrow(d.Color);
    showColour(QColor(colourName_));

    // Setting the group refills the variable combo, so the item index must be set after it; a
    // source type found in no row leaves both combos as they were.
    for (int group = 0; group < int(groupSources().size()); ++group) {
        const std::vector<int>& sources = groupSources()[group];
        for (int item = 0; item < int(sources.size()); ++item) {
            if (sources[item] != d.SourceType)
                continue;
            ui_->cbSource->setCurrentIndex(group);
            ui_->cbVariable->setCurrentIndex(item);
        }
    }
    if (usesAnalyticsNumbers(d.SourceType)) {
        ui_->sbParam1->setValue(d.Param1);
        ui_->sbParam2->setValue(d.Param2);
    }
}

void RepVarSettingsForm::storeDescriptor(VariableDescriptor& d)
{
    d.Name = toNarrow(ui_->edVarName->text());
    // Param1 and Param2 are taken from the parent and child number boxes even when those are
    // hidden; analytics-number sources overwrite them at the end.
    d.Param1 = ui_->sbParentVarNum->value();
    d.Param2 = ui_->sbChildVarNum->value();
    d.CalcType = ui_->cbVarCalcType->currentIndex();
    d.ValType = ui_->cbVarValType->currentIndex();
    d.Visible = ui_->cbVisible->isChecked();
    d.Color = toNarrow(colourName_);
    // Written with a full stop whatever the locale, so read it the same way.
    bool isNumber = false;
    const float multiplier = QLocale::c().toFloat(ui_->edMultiplier->text().trimmed(), &isNumber);
    // Text that is not a number, e.g. an empty field, stores a multiplier of 0.
    d.Multiplier = isNumber ? multiplier : 0.0f;
    d.TagValueType = ui_->cbTagValType->currentIndex();

    const int group = ui_->cbSource->currentIndex();
    const int item = ui_->cbVariable->currentIndex();
    // An out-of-range selection leaves SourceType and the forced types unchanged, but every field
    // above has already been written.
    if (group < 0 || group >= int(groupSources().size()) || item < 0 || item >= int(groupSources()[group].size()))
        return;
    d.SourceType = groupSources()[group][item];
    // These sources fix their calculation or value type whatever the combos show: speed is
    // integral, mileage is differential and total, and both fuel rates are totals.
    switch (d.SourceType) {
    case SpeedSource:
        d.CalcType = CalcIntegral;
        break;
    case MileageSource:
        d.CalcType = CalcDifferential;
        d.ValType = ValTotal;
        break;
    case FuelPer100KmSource:
    case FuelPerHourSource:
        d.ValType = ValTotal;
        break;
    default:
        break;
    }
    if (usesAnalyticsNumbers(d.SourceType)) {
        d.Param1 = ui_->sbParam1->value();
        d.Param2 = ui_->sbParam2->value();
    }
}

void RepVarSettingsForm::showColour(const QColor& colour)
{
    QPalette palette = swatch_->palette();
    palette.setColor(QPalette::Window, colour);
    swatch_->setPalette(palette);
}

void RepVarSettingsForm::on_toolButton_clicked()
{
    // The dialog opens on the colour currently shown in the swatch.
    const QColor chosen = editDialogs().colour(swatch_->palette().color(QPalette::Window), this);
    // A cancelled dialog answers an invalid colour: keep the one shown.
    if (!chosen.isValid())
        return;
    showColour(chosen);
    // Kept as a name such as #ff0000 so storeDescriptor can write it as text.
    colourName_ = chosen.name();
}

void RepVarSettingsForm::on_btConRemove_clicked()
{
    editDialogs().ask(this, QStringLiteral("Удаление условия"), QStringLiteral("Удалить условие?"));
}

void RepVarSettingsForm::on_btAcRemove_clicked()
{
    editDialogs().ask(this, QStringLiteral("Удаление действия"), QStringLiteral("Удалить действие?"));
}

void RepVarSettingsForm::on_btAcEdit_clicked() {}
void RepVarSettingsForm::on_btAcAdd_clicked() {}
void RepVarSettingsForm::on_btConEdit_clicked() {}
void RepVarSettingsForm::on_btConAdd_clicked() {}
