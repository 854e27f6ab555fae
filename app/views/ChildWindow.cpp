/*
 * Sub-window that deletes its content when the content is replaced; its close event lets receivers
 * veto the close through a bool reference.
 */
#include "app/views/ChildWindow.h"

#include <QCloseEvent>

ChildWindow::ChildWindow(QWidget* parent) : QMdiSubWindow(parent, Qt::WindowFlags())
{
    setWidget(new QWidget);
}

ChildWindow::~ChildWindow()
{
    emit windowDestroy(this);
}

void ChildWindow::setWidget(QWidget* content)
{
    // Hosting the same widget again returns here, before the delete below would destroy it.
    if (content == content_)
        return;
    delete content_.data();
    content_ = content;
    if (content)
        QMdiSubWindow::setWidget(content);
}

void ChildWindow::closeEvent(QCloseEvent* event)
{
    bool cancel = false;
    emit windowDestroing(this, cancel);
    if (cancel) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}
