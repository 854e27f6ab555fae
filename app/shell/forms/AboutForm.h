#pragma once
// The About dialog: the program's name, version and maker over a gradient.

#include <QDialog>
#include <memory>

namespace Ui {
class AboutFormClass;
}

class AboutForm : public QDialog {
    Q_OBJECT

public:
    explicit AboutForm(QWidget* parent);
    ~AboutForm() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<Ui::AboutFormClass> ui_;
};
