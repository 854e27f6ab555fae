#pragma once
// The dialog in which the operator edits one report variable: name,
// visibility, source (a group and an item of it), the source's numbers,
// calculation and value types, multiplier, colour and tag value type.

#include <QDialog>
#include <QString>

#include "app/reports/Report.h"

namespace Ui {
class RepVarSettingsFormClass;
}
class QLabel;

class RepVarSettingsForm : public QDialog {
    Q_OBJECT

public:
    explicit RepVarSettingsForm(QWidget* parent);
    ~RepVarSettingsForm() override;

    void loadDescriptor(const VariableDescriptor& d);
    void storeDescriptor(VariableDescriptor& d);

public slots:
    void on_toolButton_clicked();
    void on_btAcEdit_clicked();
    void on_btAcRemove_clicked();
    void on_btAcAdd_clicked();
    void on_btConEdit_clicked();
    void on_btConRemove_clicked();
    void on_btConAdd_clicked();
    void OnSourceVarItemChanged(int group);
    void OnChildVarItemChanged(int item);

private:
    void showColour(const QColor& colour);

    Ui::RepVarSettingsFormClass* ui_;
    QLabel* swatch_;
    QString colourName_;
};
