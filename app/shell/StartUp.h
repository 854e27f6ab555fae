#pragma once
// The steps of the program's start before the main window: whether a display
// can be reached at all, the style, the run-time locale and the splash screen.

#include <QString>
#include <atomic>

class QApplication;
class QSplashScreen;

// The one line to print when the X11 platform has no display to open (Qt
// would abort); empty when one can be tried.
QString missingDisplayMessage();

// Plastique when its plug-in is installed, else Fusion; the user's locale for
// everything but numbers and times, which stay "C" so that full stops are the
// decimal separator; Qt's own texts in Russian (Qt's translations, installed
// by qttranslations5-l10n) and Russian as Qt's locale.
void applyStyleAndLocale(QApplication& application);

// The splash text: the version under the picture.
QString splashText();
// Keeps the splash up for about three seconds, letting the application
// handle its events every 100 ms, or until `stop` holds true.
void holdSplash(QApplication& application, const std::atomic<bool>& stop);
