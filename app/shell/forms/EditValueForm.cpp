#include "app/shell/forms/EditValueForm.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/views/DialogTitle.h"

EditValueForm::EditValueForm(QWidget* parent) : QDialog(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QVBoxLayout;
    lineEdit_ = new QLineEdit(this);
    comboBox_ = new QComboBox(this);
    fields->addWidget(lineEdit_);
    fields->addWidget(comboBox_);
    fields->addStretch();
    layout->addLayout(fields);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    layout->addLayout(buttons);

    setMode(0);
}

void EditValueForm::setMode(int mode)
{
    mode_ = mode;
    if (mode == 0 || mode == 1) {
        lineEdit_->setVisible(mode == 0);
        comboBox_->setVisible(mode == 1);
    }
}

void EditValueForm::setItems(const QStringList& items)
{
    comboBox_->clear();
    comboBox_->addItems(items);
}

QString EditValueForm::value() const
{
    if (mode_ == 0)
        return lineEdit_->text();
    if (mode_ == 1)
        return comboBox_->currentText();
    return QString();
}

int EditValueForm::currentIndex() const
{
    return mode_ == 1 ? comboBox_->currentIndex() : -1;
}

void EditValueForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowTitleChange)
        fitTitle(*this);
    QDialog::changeEvent(event);
}
