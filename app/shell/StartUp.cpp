#include "app/shell/StartUp.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyle>
#include <QStyleFactory>
#include <QThread>
#include <QTranslator>
#include <clocale>
#include <cstdlib>

#include "app/views/OperatorLocale.h"
#include "app/views/ViewFactory.h"

namespace {

bool isSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

QString missingDisplayMessage()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool x11 = !platform || !*platform || QByteArray(platform).startsWith("xcb");
    if (!x11 || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY"))
        return QString();
    return QStringLiteral("Quillmark needs a graphical display, and neither DISPLAY nor WAYLAND_DISPLAY is set; "
                          "for a look without one run: xvfb-run -a bash scripts/run.sh");
}

void applyStyleAndLocale(QApplication& application)
{
    QStyle* style = QStyleFactory::create(QStringLiteral("Plastique"));
    if (!style)
        style = QStyleFactory::create(QStringLiteral("Fusion"));
    if (style)
        application.setStyle(style);
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    std::setlocale(LC_TIME, "C");
    // Qt's own dialogs and buttons (the file and print dialogs, Yes, No,
    // Cancel) and the dates Qt writes in the operator's language, as every
    // other text is, whatever the machine's locale.
    auto* translator = new QTranslator(&application);
    if (translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        application.installTranslator(translator);
    else
        delete translator;
    QLocale::setDefault(operatorLocale());
}

QString splashText()
{
    return QStringLiteral("    Версия ") + Views::applicationVersionText() + QLatin1Char('\n');
}

void holdSplash(QApplication& application, const std::atomic<bool>& stop)
{
    for (int step = 0; step < 30 && !stop; ++step) {
        QThread::msleep(100);
        application.processEvents();
    }
}
