#include "app/views/journal/BasicJournalView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/views/FlowLayout.h"
#include "app/views/OperatorLocale.h"
#include "app/views/journal/JournalRecordModel.h"
#include "app/views/journal/RecordCellDelegate.h"

BasicJournalView::BasicJournalView(QWidget* parent) : QWidget(parent)
{
    recordModel_ = new JournalRecordModel(this);
    recordTable_ = new QTreeView(this);
    recordTable_->setRootIsDecorated(false);
    // One line a record: a month of them is laid out without asking each its height.
    recordTable_->setUniformRowHeights(true);
    recordTable_->setAlternatingRowColors(true);
    recordTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    recordTable_->setModel(recordModel_);
    recordTable_->setLocale(operatorLocale());
    recordTable_->setItemDelegate(new RecordCellDelegate(recordTable_));

    auto* layout = new QVBoxLayout(this);
    // The figures wrap onto further lines in a narrow window, each caption
    // with its value.
    auto* labels = new FlowLayout;
    labels->setSpacing(12);
    const char* const captions[] = {"Количество записей:", "Указатель фрейма:", "Номер сессии:",
                                    "Количество ротаций:"};
    QLabel** values[] = {&recordCount_, &framePtr_, &session_, &rotation_};
    for (int i = 0; i < 4; ++i) {
        figures_[i] = new QWidget(this);
        auto* pair = new QHBoxLayout(figures_[i]);
        pair->setContentsMargins(0, 0, 0, 0);
        captions_[i] = new QLabel(QString::fromUtf8(captions[i]), figures_[i]);
        *values[i] = new QLabel(figures_[i]);
        pair->addWidget(captions_[i]);
        pair->addWidget(*values[i]);
        labels->addWidget(figures_[i]);
    }
    layout->addLayout(labels);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    closeButton_ = new QPushButton(QStringLiteral("Закрыть просмотр загруженных данных"), this);
    buttonRow->addWidget(closeButton_);
    layout->addLayout(buttonRow);

    readFailure_ = new QLabel(this);
    readFailure_->setWordWrap(true);
    readFailure_->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));
    readFailure_->hide();
    layout->addWidget(readFailure_);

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
    for (QWidget* figure : figures_)
        figure->setVisible(labelsShown);
}

void BasicJournalView::slCloseLoadedDataViewClicked()
{
    mode_ = StoredData;
    setMode(StoredData);
    updateView();
}
