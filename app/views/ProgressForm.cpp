#include "app/views/ProgressForm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWindow>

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

namespace {

const int kExposeWaitMs = 100;

// Draws a form just shown before the caller goes on: the work after it may
// hold the GUI thread for a while before it lets a paint through, leaving the
// operator without a sign that anything happens. The window system shows the
// window after a round trip; a window it never shows is not waited for long.
void paintNow(QWidget* form)
{
    QElapsedTimer waited;
    waited.start();
    while (!form->windowHandle() || !form->windowHandle()->isExposed()) {
        if (waited.elapsed() >= kExposeWaitMs)
            return;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(1);
    }
    form->repaint();
}

}  // namespace

ProgressNotice::ProgressNotice(QWidget* parent, const char* title)
{
    // An update inside a refresh keeps the notice the refresh shows.
    for (const ProgressForm* shown : parent->findChildren<ProgressForm*>(QString(), Qt::FindDirectChildrenOnly))
        if (shown->isVisible())
            return;
    form_ = new ProgressForm(parent);
    form_->setWindowModality(Qt::WindowModal);
    form_->setStateWithoutBar(Common::Utf8ToCp1251(title).c_str(),
                              Common::Utf8ToCp1251("Подождите пожалуйста...").c_str(), false);
    form_->show();
    paintNow(form_);
}

ProgressNotice::~ProgressNotice()
{
    delete form_;
}
