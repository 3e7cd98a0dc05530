#include "platform/Fonts.h"
#include "platform/Platform.h"
#include "platform/TerminationSignals.h"
#include "shell/AppWindows.h"
#include "shell/Connector.h"
#include "shell/FirstStart.h"
#include "shell/Translations.h"
#include "shell/UnMain.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace {

// The folder of data.ini, empty for the working directory. An installed
// program started with no settings anywhere makes the demo restaurant's
// database in the user's data folder first; later starts bring that
// database up to this version's schema.
QString prepareSettings()
{
    const QString workingDir = QDir::currentPath();
    const QString dir = FirstStart::settingsDir(workingDir, FirstStart::dataDir());
    if (dir == workingDir)
        return {};
    const QString dbDir = FirstStart::installedDbDir(QCoreApplication::applicationDirPath());
    if (dbDir.isEmpty())
        return dir;
    QString error;
    if (!FirstStart::isPrepared(dir)) {
        QLabel note(u"Preparando el restaurante de demostración…"_s);
        note.setWindowTitle(u"Velarmo"_s);
        note.setMargin(24);
        note.show();
        if (!FirstStart::prepare(dir, dbDir, &error)) {
            note.hide();
            QMessageBox::warning(nullptr, u"Velarmo"_s, error);
        }
    } else if (!FirstStart::upgrade(dir, dbDir, &error)) {
        QMessageBox::warning(nullptr, u"Velarmo"_s, error);
    }
    return dir;
}

} // namespace

int main(int argc, char *argv[])
{
    blockTerminationSignals();
    Platform::prepareDatabaseEngine();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velarmo"));
    installSpanish();
    installDesignFonts();
    quitOnTerminationSignals();
    const QString settingsDir = prepareSettings();
    createWindows();
    FrMain->connector().setSettingsDir(settingsDir);
    // maximized; the geometry serves where no window manager maximizes
    FrMain->setGeometry(FrMain->screen()->availableGeometry());
    FrMain->showMaximized();
    const int result = QApplication::exec();
    destroyWindows();
    return result;
}
