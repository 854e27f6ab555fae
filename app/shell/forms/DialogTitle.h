#pragma once
// Room for a dialog's title.

class QWidget;

// A window manager writes a dialog's title in its bar beside an icon and
// three buttons, and cuts what does not fit ("Введи...руппы"): the window is
// made at least as wide as that needs. A dialog whose layout sets its size
// (QInputDialog) takes that width through `content`, its widest part.
void fitTitle(QWidget& window, QWidget* content = nullptr);
