#pragma once
// The list of a report's variables being edited, with add, edit, remove and
// clear through buttons, a context menu and keys.

#include <QModelIndex>
#include <map>
#include <vector>

#include "app/reports/Report.h"
#include "app/views/View.h"

class QAction;
class QContextMenuEvent;
class QStandardItemModel;
class TreeView;

class VariableView : public View {
    Q_OBJECT

public:
    explicit VariableView(QWidget* parent);

    // Replaces the list with a copy; the rows change with the next updateView.
    void setVariables(const std::vector<VariableDescriptor>& variables);
    void variables(std::vector<VariableDescriptor>& out) const;
    void updateView() override;

    TreeView* tree() const { return tree_; }

public slots:
    void on_add_variable();
    void on_remove_variable();
    void on_edit_variable();
    void on_clear_variable();
    void on_double_clicked(QModelIndex index);
    void on_context_menu(QContextMenuEvent* e);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Position in the list of the current row's variable; -1 for none.
    int currentVariableIndex() const;

    TreeView* tree_;
    QStandardItemModel* model_;
    std::map<QModelIndex, int> indexMap_;
    std::vector<VariableDescriptor> variables_;
    QAction* addAction_;
    QAction* removeAction_;
    QAction* editAction_;
    QAction* clearAction_;
};
