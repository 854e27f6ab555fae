#pragma once
// The program's images (":/Resources/..."), compiled in.

// Registers them with Qt's resource system; later calls do nothing.
void loadResourceImages();
