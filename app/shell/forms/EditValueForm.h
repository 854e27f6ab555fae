#pragma once
// A small dialog that asks for a line of text (mode 0) or offers a choice
// from a list (mode 1); the shell's object and group chooser.

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;

class EditValueForm : public QDialog {
    Q_OBJECT

public:
    explicit EditValueForm(QWidget* parent);

    // Any other mode is kept and changes what is shown not at all.
    void setMode(int mode);
    void setItems(const QStringList& items);
    // The text entered (mode 0) or chosen (mode 1); else empty.
    QString value() const;
    // The chosen position in mode 1 (-1 for none); else -1.
    int currentIndex() const;

protected:
    // A title set on the form gets the room it needs.
    void changeEvent(QEvent* event) override;

private:
    int mode_ = 0;
    QLineEdit* lineEdit_;
    QComboBox* comboBox_;
};
