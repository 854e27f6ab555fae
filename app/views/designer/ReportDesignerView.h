#pragma once
// The editor of one report file: name, note, type and the type's options,
// gradation and continuity, and the variables. It saves the file and, when
// its window closes with unsaved changes, asks whether to save them.

#include <string>

#include "app/reports/Report.h"
#include "app/views/ReportContainer.h"
#include "app/views/View.h"

class ChildWindow;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QToolButton;
class VariableView;

class ReportDesignerView : public View, public ReportContainer {
    Q_OBJECT

public:
    explicit ReportDesignerView(QWidget* parent);

    void setReportPath(const char* path);
    std::string reportPath() const;
    // A default report filled from the controls, hidden ones too.
    void collectReport(Report& out) const;
    // Whether the controls differ from the file (a file that cannot be read
    // counts as a default report).
    bool isModified() const;

    VariableView* variableView() const { return variables_; }

signals:
    void reportSaved(const Report& report);

public slots:
    void reportTypeChanged(int index);
    void alterBackStateChanged(int state);
    void setMapFile();
    void saveReport();
    void parentClosing(const ChildWindow* window, bool& cancel);

protected:
    void reportChanged() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QFrame* buildHeaderFrame(QWidget* content);
    QFrame* buildGraphFrame(QWidget* content);
    QFrame* buildGradationFrame(QWidget* content);
    QFrame* buildMapFrame(QWidget* content);
    // The option frames stand side by side when the form has room for both,
    // one above the other when it has not.
    void arrangeOptions();
    // False only when the file could not be written.
    bool save();

    QScrollArea* scroll_;
    QBoxLayout* options_;
    QLineEdit* reportFile_;
    QLineEdit* name_;
    QLineEdit* note_;
    QComboBox* type_;
    QFrame* graphFrame_;
    QFrame* gradationFrame_;
    QCheckBox* alternate_;
    QLabel* alternationLabel_;
    QSpinBox* alternationValue_;
    QComboBox* alternationUnit_;
    QComboBox* gradation_;
    QCheckBox* totals_;
    QCheckBox* continuity_;
    QFrame* mapFrame_;
    QLineEdit* mapFile_;
    QToolButton* mapButton_;
    VariableView* variables_;
};
