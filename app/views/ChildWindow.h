#pragma once
// The MDI sub-window that hosts one view. It asks its receivers before it
// closes, so a view with unsaved edits can keep it open, and tells its owner
// when it is destroyed.

#include <QMdiSubWindow>
#include <QPointer>

class ChildWindow : public QMdiSubWindow {
    Q_OBJECT

public:
    explicit ChildWindow(QWidget* parent);
    ~ChildWindow() override;

    // Deletes the current content, then hosts `content` (none when null).
    void setWidget(QWidget* content);

signals:
    // From the close event; a receiver that sets `cancel` keeps the window open.
    void windowDestroing(const ChildWindow* window, bool& cancel);
    void windowDestroy(const ChildWindow* window);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QWidget> content_;
};
