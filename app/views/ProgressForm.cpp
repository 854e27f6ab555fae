#include "app/views/ProgressForm.h"

#include "app/views/NarrowText.h"
#include "common/Cp1251.h"

ProgressForm::ProgressForm(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
}

void ProgressForm::setState(const char* title, const char* text, bool showCancel)
{
    cancelled = false;
    setWindowTitle(fromNarrow(title));
    lbText->setText(fromNarrow(text));
    btCancel->setVisible(showCancel);
}

void ProgressForm::setStateWithoutBar(const char* title, const char* text, bool showCancel)
{
    setState(title, text, showCancel);
    progressBar->hide();
}

void ProgressForm::on_btCancel_clicked()
{
    cancelled = true;
}

ProgressNotice::ProgressNotice(QWidget* parent, const char* title) : form_(new ProgressForm(parent))
{
    form_->setWindowModality(Qt::WindowModal);
    form_->setStateWithoutBar(Common::Utf8ToCp1251(title).c_str(),
                              Common::Utf8ToCp1251("Подождите пожалуйста...").c_str(), false);
    form_->show();
}

ProgressNotice::~ProgressNotice()
{
    delete form_;
}
