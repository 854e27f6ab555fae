#pragma once
// The base of every window content: a raised panel at the top for the tool
// bars, and the content widget below it.

#include <QWidget>

class QFrame;
class QGridLayout;
class QVBoxLayout;

class View : public QWidget {
    Q_OBJECT

public:
    explicit View(QWidget* parent);

    QGridLayout* panelLayout() const { return panelLayout_; }
    QWidget* content() const { return content_; }
    // Deletes the current content widget and puts `w` below the panel.
    void setContent(QWidget* w);

    // Shows what the view has computed or loaded.
    virtual void updateView();

private:
    QVBoxLayout* layout_;
    QFrame* panel_;
    QGridLayout* panelLayout_;
    QWidget* content_;
};
