#include "platform/Fonts.h"
#include "platform/Platform.h"
#include "platform/TerminationSignals.h"
#include "shell/AppWindows.h"
#include "shell/Translations.h"
#include "shell/UnMain.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char *argv[])
{
    blockTerminationSignals();
    Platform::prepareDatabaseEngine();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velarmo"));
    installSpanish();
    installDesignFonts();
    quitOnTerminationSignals();
    createWindows();
    // maximized; the geometry serves where no window manager maximizes
    FrMain->setGeometry(FrMain->screen()->availableGeometry());
    FrMain->showMaximized();
    const int result = QApplication::exec();
    destroyWindows();
    return result;
}
