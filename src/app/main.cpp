#include "platform/Fonts.h"
#include "platform/Platform.h"
#include "platform/TerminationSignals.h"
#include "shell/AppWindows.h"
#include "shell/Connector.h"
#include "shell/FirstStart.h"
#include "shell/Translations.h"
#include "shell/UnMain.h"

#include "Version.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>

#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The program's options: only --help and --version, which answer on the
// terminal; whatever else is given is the toolkit's own (-platform,
// -style…) and is left to QApplication.
struct CommandLine
{
    QCommandLineParser parser;
    QCommandLineOption help{{u"h"_s, u"help"_s}, u"Muestra esta ayuda y termina."_s};
    QCommandLineOption version{{u"v"_s, u"version"_s}, u"Muestra la versión y termina."_s};

    CommandLine()
    {
        parser.setApplicationDescription(
            u"Velarmo, punto de venta para restaurantes y bares.\n\n"
            u"Abre la base de datos que nombra data.ini (sección [DATABASE]: server, port, path) de la carpeta\n"
            u"desde la que se inicia, o la de ~/.local/share/velarmo/, que el primer inicio crea con un\n"
            u"restaurante de demostración. La cuenta de la base de datos: ISC_USER e ISC_PASSWORD, o el\n"
            u"archivo ~/.config/velarmo/credentials. Más en velarmo(1)."_s);
        parser.addOption(help);
        parser.addOption(version);
    }
};

QStringList argumentList(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// --help and --version are answered before the toolkit looks for a screen:
// they work on a terminal with no display, and no window opens. Returns the
// exit status when the program has answered.
std::optional<int> answerCommandLine(int argc, char *argv[])
{
    CommandLine line;
    // an unknown option here may be one of the toolkit's: checked once the
    // application has taken its own
    line.parser.parse(argumentList(argc, argv));
    if (line.parser.isSet(line.help)) {
        // an application object only for the help's translated headings
        QCoreApplication app(argc, argv);
        installSpanish();
        print(stdout, line.parser.helpText());
        return 0;
    }
    if (line.parser.isSet(line.version)) {
        print(stdout, u"velarmo %1\n"
                      u"Licencia GPLv3+: GNU GPL versión 3 o posterior <https://gnu.org/licenses/gpl.html>.\n"_s.arg(
                          QStringLiteral(VELARMO_VERSION)));
        return 0;
    }
    return std::nullopt;
}

// What is left once QApplication took the toolkit's options: anything but
// the program's own is an error, told as a command-line program tells it.
bool checkRemainingArguments(const QStringList &arguments)
{
    CommandLine line;
    QString error;
    if (!line.parser.parse(arguments))
        error = line.parser.errorText();
    else if (!line.parser.positionalArguments().isEmpty())
        error = u"argumento de más: %1"_s.arg(line.parser.positionalArguments().constFirst());
    if (error.isEmpty())
        return true;
    print(stderr, u"velarmo: %1\nPruebe «velarmo --help».\n"_s.arg(error));
    return false;
}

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
    if (const std::optional<int> answered = answerCommandLine(argc, argv))
        return *answered;
    blockTerminationSignals();
    Platform::prepareDatabaseEngine();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velarmo"));
    installSpanish();
    if (!checkRemainingArguments(QApplication::arguments()))
        return 2;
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
