#pragma once
// The "OK" (default, accepts) and "Отмена" (rejects) buttons of a settings
// dialog, in a row the caller places and pads.

class QDialog;
class QHBoxLayout;

QHBoxLayout* createOkCancelRow(QDialog& dialog);
