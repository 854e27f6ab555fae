#include "app/views/View.h"

#include <QFrame>
#include <QGridLayout>
#include <QVBoxLayout>

#include "app/resources/ResourceImages.h"

View::View(QWidget* parent) : QWidget(parent)
{
    loadResourceImages();
    layout_ = new QVBoxLayout(this);
    layout_->setSpacing(2);
    layout_->setContentsMargins(2, 2, 2, 2);
    panel_ = new QFrame(this);
    panel_->setFrameShape(QFrame::Panel);
    panel_->setFrameShadow(QFrame::Raised);
    panelLayout_ = new QGridLayout(panel_);
    panelLayout_->setSpacing(5);
    panelLayout_->setContentsMargins(3, 3, 3, 3);
    layout_->addWidget(panel_);
    content_ = new QWidget(this);
    layout_->addWidget(content_);
}

void View::setContent(QWidget* w)
{
    delete content_;
    content_ = w;
    if (w)
        layout_->addWidget(w, 1);
}

void View::updateView() {}
