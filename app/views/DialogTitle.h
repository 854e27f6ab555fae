#pragma once
// Room for a dialog's title.

class QMessageBox;
class QString;
class QWidget;

// The width a window manager needs for `title` in a window's bar.
int titleBarWidth(const QString& title);

// A window manager writes a dialog's title in its bar beside an icon and
// three buttons, and cuts what does not fit ("Введи...руппы"): the window is
// made at least as wide as that needs. A dialog whose layout sets its size
// (QInputDialog) takes that width through `content`, its widest part.
void fitTitle(QWidget& window, QWidget* content = nullptr);
// A message box is as wide as its text asks: one with a longer title is
// widened to the title's needs.
void fitTitle(QMessageBox& box);
