#pragma once
// The program's images (":/Resources/..."), compiled in.

class QIcon;

// Registers them with Qt's resource system; later calls do nothing.
void loadResourceImages();

// The image ":/Resources/<name>" as an icon.
QIcon resourceIcon(const char* name);
