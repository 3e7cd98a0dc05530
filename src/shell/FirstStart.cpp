/*
 * Prepares a data folder with a demonstration database at first start, and later upgrades that
 * same database, by running shell scripts. What is on disk is the only state: a folder holding
 * settings or a database counts as prepared and is not filled again. Both operations wait for
 * their script through one helper and hand back its output as the error text.
 */
#include "shell/FirstStart.h"

#include "data/ConnectionSettings.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const auto kDatabaseFile = u"database.fdb"_s;

// the demo database takes seconds; far more than that means a script hangs
constexpr int kCreationTimeoutMs = 5 * 60 * 1000;

// A link whose target is missing does not "exist" to QFileInfo, so links are tested apart. A
// database on an unmounted disk thus still counts, and no demo is created in its place.
bool holdsSettings(const QString &dir)
{
    const QDir folder(dir);
    return folder.exists(u"data.ini"_s) || QFileInfo(folder.filePath(kDatabaseFile)).exists() ||
           QFileInfo(folder.filePath(kDatabaseFile)).isSymLink();
}

struct ScriptRun
{
    bool ok = false;
    bool crashed = false;
    QString output; // its standard output and error, or why it did not start
};

// Runs one of the database scripts, waiting in an event loop of its own (the
// windows still paint).
ScriptRun runScript(const QString &program, const QStringList &arguments, const QString &workingDir)
{
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.setWorkingDirectory(workingDir);
    QEventLoop loop;
    QObject::connect(&script, &QProcess::finished, &loop, &QEventLoop::quit);
    // A program that cannot start never emits finished, so this ends the wait. Other errors are
    // left to finished or the time limit.
    QObject::connect(&script, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    QTimer::singleShot(kCreationTimeoutMs, &loop, &QEventLoop::quit);
    script.start(program, arguments);
    // A start can fail at once, before the loop runs. The quit would then be lost and the wait
    // would last the full five minutes.
    if (script.state() != QProcess::NotRunning)
        loop.exec();
    // Still running here means the time limit passed. The killed script then reports an abnormal
    // exit, so it counts as crashed.
    if (script.state() != QProcess::NotRunning) {
        script.kill();
        script.waitForFinished();
    }
    ScriptRun run;
    if (script.error() == QProcess::FailedToStart) {
        run.output = u"No se pudo ejecutar %1: %2"_s.arg(program, script.errorString());
        return run;
    }
    run.output = QString::fromLocal8Bit(script.readAll()).trimmed();
    run.crashed = script.exitStatus() != QProcess::NormalExit;
    run.ok = !run.crashed && script.exitCode() == 0;
    return run;
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

QString FirstStart::dataDir()
{
    // lower case, as ~/.config/velarmo of the credentials file
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/velarmo"_s;
}

bool FirstStart::isPrepared(const QString &dir)
{
    return holdsSettings(dir);
}

// A prepared working folder wins, and the data folder is the answer even when it is not prepared
// yet.
QString FirstStart::settingsDir(const QString &workingDir, const QString &dataDir)
{
    return holdsSettings(workingDir) ? workingDir : dataDir;
}

QString FirstStart::installedDbDir(const QString &applicationDir)
{
    // For a program in /usr/bin this gives /usr/share/velarmo/db. The result is empty unless the
    // creation script there is executable.
    const QString dir = QDir::cleanPath(applicationDir + u"/../share/velarmo/db"_s);
    return QFileInfo(dir + u"/create-database.sh"_s).isExecutable() ? dir : QString();
}

bool FirstStart::prepare(const QString &dir, const QString &dbDir, QString *error)
{
    if (holdsSettings(dir))
        return true;
    if (!QDir().mkpath(dir)) {
        setError(error, u"No se pudo crear la carpeta %1."_s.arg(dir));
        return false;
    }
    // two programs started together: the second waits for the first's database
    QLockFile lock(dir + u"/.first-start.lock"_s);
    // Zero turns off expiry by age (30 seconds by default), which a slow creation could exceed. A
    // lock whose process is gone is still recognised.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(kCreationTimeoutMs)) {
        setError(error, u"Otro inicio del programa está creando la base de datos en %1."_s.arg(dir));
        return false;
    }
    // Asked again under the lock: a program that waited finds the first one's database and must
    // not create another.
    if (holdsSettings(dir))
        return true;

    const QString database = dir + u'/' + kDatabaseFile;
    const ScriptRun run = runScript(dbDir + u"/create-database.sh"_s, {database, u"--demo"_s}, dir);
    if (!run.ok) {
        // a script stopped from outside has no chance to remove its half-made file
        if (run.crashed)
            QFile::remove(database);
        setError(error, u"No se pudo crear la base de datos de demostración %1:\n%2"_s.arg(database, run.output));
        return false;
    }
    // Server and port stay empty, so the new database is opened embedded.
    if (!ConnectionSettings{{}, {}, database}.write(dir)) {
        setError(error, u"No se pudo escribir %1."_s.arg(ConnectionSettings::filePath(dir)));
        return false;
    }
    return true;
}

bool FirstStart::upgrade(const QString &dir, const QString &dbDir, QString *error)
{
    const QString database = dir + u'/' + kDatabaseFile;
    const ConnectionSettings settings = ConnectionSettings::read(dir);
    // Only the folder's own database, opened without a server, is upgraded. Settings naming
    // "localhost" or another file return true with nothing run.
    if (!settings.server.isEmpty() || QFileInfo(settings.path) != QFileInfo(database) || !QFileInfo::exists(database))
        return true;
    const ScriptRun run = runScript(dbDir + u"/upgrade-database.sh"_s, {database}, dir);
    if (!run.ok)
        setError(error, u"No se pudo actualizar la base de datos %1:\n%2"_s.arg(database, run.output));
    return run.ok;
}
