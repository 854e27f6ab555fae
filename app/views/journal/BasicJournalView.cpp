#include "app/views/journal/BasicJournalView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/views/OperatorLocale.h"
#include "app/views/journal/RecordCellDelegate.h"

BasicJournalView::BasicJournalView(QWidget* parent) : QWidget(parent)
{
    recordModel_ = new QStandardItemModel(this);
    recordTable_ = new QTreeView(this);
    recordTable_->setRootIsDecorated(false);
    recordTable_->setAlternatingRowColors(true);
    recordTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    recordTable_->setModel(recordModel_);
    recordTable_->setLocale(operatorLocale());
    recordTable_->setItemDelegate(new RecordCellDelegate(recordTable_));

    auto* layout = new QVBoxLayout(this);
    auto* labels = new QHBoxLayout;
    const char* const captions[] = {"Количество записей:", "Указатель фрейма:", "Номер сессии:",
                                    "Количество ротаций:"};
    QLabel** values[] = {&recordCount_, &framePtr_, &session_, &rotation_};
    for (int i = 0; i < 4; ++i) {
        captions_[i] = new QLabel(QString::fromUtf8(captions[i]), this);
        *values[i] = new QLabel(this);
        labels->addWidget(captions_[i]);
        labels->addWidget(*values[i]);
        labels->addSpacing(12);
    }
    labels->addStretch();
    layout->addLayout(labels);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    closeButton_ = new QPushButton(QStringLiteral("Закрыть просмотр загруженных данных"), this);
    buttonRow->addWidget(closeButton_);
    layout->addLayout(buttonRow);

    contentLayout_ = new QVBoxLayout;
    layout->addLayout(contentLayout_);

    connect(closeButton_, &QPushButton::clicked, this, &BasicJournalView::slCloseLoadedDataViewClicked);
    setMode(mode_);
}

void BasicJournalView::setMode(int mode)
{
    mode_ = mode;
    if (mode == StoredData)
        closeButton_->hide();
    else if (mode == LoadedData)
        closeButton_->show();
    const bool labelsShown = mode == StoredData;
    for (QLabel* label : captions_)
        label->setVisible(labelsShown);
    for (QLabel* label : {recordCount_, framePtr_, session_, rotation_})
        label->setVisible(labelsShown);
}

void BasicJournalView::slCloseLoadedDataViewClicked()
{
    mode_ = StoredData;
    setMode(StoredData);
    updateView();
}
