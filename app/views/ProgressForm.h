#pragma once
// The small waiting window shown while the GUI thread does a long piece of
// work: a title, a line of text, a progress bar and a cancel button that the
// caller shows or hides.

#include <QDialog>
#include <QPointer>

#include "ui_ProgressForm.h"

class ProgressForm : public QDialog, public Ui::ProgressFormClass {
    Q_OBJECT

public:
    explicit ProgressForm(QWidget* parent);

    // Titles and texts are Windows-1251. Clears `cancelled`; the bar keeps
    // its visibility and value.
    void setState(const char* title, const char* text, bool showCancel);
    // setState, then hides the bar.
    void setStateWithoutBar(const char* title, const char* text, bool showCancel);

    bool cancelled = false;

private slots:
    void on_btCancel_clicked();
};

// A waiting notice over its parent's window for the length of a scope, drawn
// before the constructor returns. It blocks input to that window, so nothing
// the operator does can start other work while the notice shows. Inside the
// scope of another notice of the same parent it shows nothing more.
class ProgressNotice {
public:
    ProgressNotice(QWidget* parent, const char* title);
    ~ProgressNotice();
    ProgressNotice(const ProgressNotice&) = delete;
    ProgressNotice& operator=(const ProgressNotice&) = delete;

private:
    // Goes with its parent, which may go while the notice shows.
    QPointer<ProgressForm> form_;
};
