/*
 * Lists a report's variables in a one-column tree and edits them through RepVarSettingsForm. The
 * descriptors live in variables_; each add, edit, remove or clear changes that vector first, and
 * then updateView rebuilds the model and indexMap_ from it. The toolbar buttons, the context menu,
 * double clicks and keys all lead to the same slots, and indexMap_ turns the tree's current row
 * back into a vector position.
 */
#include "app/views/designer/VariableView.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QStandardItemModel>
#include <QToolButton>

#include "app/reports/SourceTypes.h"
#include "app/views/EditDialogs.h"
#include "app/views/NarrowText.h"
#include "app/views/designer/RepVarSettingsForm.h"
#include "app/views/designer/TreeView.h"

namespace {

QAction* newAction(const char* text, const char* icon, QObject* parent)
{
    return new QAction(QIcon(QString::fromUtf8(icon)), QString::fromUtf8(text), parent);
}

}  // namespace

VariableView::VariableView(QWidget* parent) : View(parent)
{
    tree_ = new TreeView(this);
    tree_->setAlternatingRowColors(true);
    tree_->setRootIsDecorated(false);
    // Rows cannot be edited in place; all changes go through the settings dialog.
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    model_ = new QStandardItemModel(0, 1, this);
    model_->setHeaderData(0, Qt::Horizontal, QStringLiteral("Имя переменной"));
    tree_->setModel(model_);
    setContent(tree_);
    connect(tree_, &QTreeView::doubleClicked, this, &VariableView::on_double_clicked);
    // TreeView turns a right click into this signal, so the menu is built in this view.
    connect(tree_, &TreeView::contextMenu, this, &VariableView::on_context_menu);

    addAction_ = newAction("Добавить переменную", ":/Resources/add.png", this);
    removeAction_ = newAction("Удалить переменную", ":/Resources/delete.png", this);
    editAction_ = newAction("Редактировать переменную", ":/Resources/edit.png", this);
    clearAction_ = newAction("Удалить все переменные", ":/Resources/clear.png", this);
    connect(addAction_, &QAction::triggered, this, &VariableView::on_add_variable);
    connect(removeAction_, &QAction::triggered, this, &VariableView::on_remove_variable);
    connect(editAction_, &QAction::triggered, this, &VariableView::on_edit_variable);
    connect(clearAction_, &QAction::triggered, this, &VariableView::on_clear_variable);

    int column = 0;
    // The buttons occupy columns 0 to 3, and the stretch in column 4 keeps them at the left.
    for (QAction* action : {addAction_, removeAction_, editAction_, clearAction_}) {
        auto* button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setDefaultAction(action);
        panelLayout()->addWidget(button, 0, column++);
    }
    panelLayout()->setColumnStretch(4, 1);
}

void VariableView::setVariables(const std::vector<VariableDescriptor>& variables)
{
    // The self-check lets a caller pass this view's own vector back in.
    if (&variables != &variables_)
        variables_ = variables;
}

void VariableView::variables(std::vector<VariableDescriptor>& out) const
{
    out = variables_;
}

void VariableView::updateView()
{
    // The model and the map are cleared together so that no stale index is left in indexMap_.
    model_->removeRows(0, model_->rowCount());
    indexMap_.clear();
    model_->insertRows(0, int(variables_.size()));
    for (int i = 0; i < int(variables_.size()); ++i) {
        const VariableDescriptor& v = variables_[size_t(i)];
        // A variable without a name is listed under its source type's name.
        const std::string& name = v.Name.empty() ? VariableLibrary::sourceTypeName(v.SourceType) : v.Name;
        const QModelIndex index = model_->index(i, 0);
        model_->setData(index, fromNarrow(name));
        indexMap_[index] = i;
    }
}

int VariableView::currentVariableIndex() const
{
    const QModelIndex current = tree_->currentIndex();
    if (!current.isValid())
        return -1;
    // Any column of a row is looked up through column 0, the only column stored in the map; an
    // index missing from the map gives -1.
    const auto found = indexMap_.find(current.sibling(current.row(), 0));
    return found == indexMap_.end() ? -1 : found->second;
}

void VariableView::on_add_variable()
{
    RepVarSettingsForm form(this);
    // A cancelled dialog adds nothing; an accepted one is stored into a default descriptor.
    if (editDialogs().exec(form) != QDialog::Accepted)
        return;
    VariableDescriptor added;
    form.storeDescriptor(added);
    variables_.push_back(added);
    updateView();
}

void VariableView::on_edit_variable()
{
    const int position = currentVariableIndex();
    if (position < 0)
        return;
    RepVarSettingsForm form(this);
    // The form starts from the selected descriptor, and only an accepted dialog writes back into
    // that same vector entry.
    form.loadDescriptor(variables_[size_t(position)]);
    if (editDialogs().exec(form) != QDialog::Accepted)
        return;
    form.storeDescriptor(variables_[size_t(position)]);
    updateView();
}

void VariableView::on_remove_variable()
{
    const int position = currentVariableIndex();
    if (position < 0)
        return;
    if (editDialogs().ask(this, QStringLiteral("Удаление переменной"), QStringLiteral("Удалить переменную?")) !=
        QMessageBox::Yes)
        return;
    // Erasing shifts every later position down by one, which the rebuilt indexMap_ then reflects.
    variables_.erase(variables_.begin() + position);
    updateView();
}

void VariableView::on_clear_variable()
{
    if (editDialogs().ask(this, QStringLiteral("Удаление всех переменных"),
                          QStringLiteral("Удалить все переменные?")) != QMessageBox::Yes)
        return;
    variables_.clear();
    updateView();
}

void VariableView::on_double_clicked(QModelIndex)
{
    on_edit_variable();
}

void VariableView::on_context_menu(QContextMenuEvent* e)
{
    // The menu uses the same four actions as the toolbar, so a change to one action shows in both
    // places.
    QMenu menu(this);
    menu.addAction(addAction_);
    menu.addAction(editAction_);
    menu.addAction(removeAction_);
    menu.addAction(clearAction_);
    menu.exec(e->globalPos());
}

void VariableView::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Insert:
        on_add_variable();
        break;
    case Qt::Key_Minus:
    case Qt::Key_Delete:
        on_remove_variable();
        break;
    // Return edits the current variable; the keypad Enter key is Key_Enter and goes to the base
    // view.
    case Qt::Key_Return:
        on_edit_variable();
        break;
    default:
        // All other keys go to the base view.
        View::keyPressEvent(e);
    }
}
