/*
 * Runs gbak as a child process and turns its exit state and text into a Result. Both operations
 * check their paths first, then block in runGbak() until gbak ends or the time limit stops it. A
 * failed run goes through failure(), which logs it and words the message. An account or time limit
 * other than the default has to be set before the operation is called, because runGbak() reads
 * both at that moment.
 */
#include "admin/Backups.h"

#include "data/Database.h"
#include "data/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

// gbak's own words are long; the end of them says what went wrong.
constexpr int kOutputLinesKept = 12;

// The folder part of a path on this computer or on the server (which may
// write either slash), with its separator; empty for a bare name.
QString folderOf(const QString &path)
{
    // lastIndexOf gives -1 for a slash that is absent, so the larger index is the last separator
    // of either kind. For "/srv/a.fdb" the cut is 4 and the first 5 characters, "/srv/", are kept;
    // a bare name gives -1 and an empty folder.
    const qsizetype cut = qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return cut < 0 ? QString() : path.left(cut + 1);
}

bool samePath(const QString &a, const QString &b)
{
    // Relative names are resolved against the current directory first, so two spellings can match
    // without either file existing.
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

Backups::Backups(Database &db) : m_db(db) {}

QString Backups::gbakProgram()
{
    const QString found = QStandardPaths::findExecutable(u"gbak"_s);
    if (!found.isEmpty())
        return found;
    return QFileInfo(u"/usr/bin/gbak"_s).isExecutable() ? u"/usr/bin/gbak"_s : QString();
}

QString Backups::backupFileName(const QDate &day)
{
    return u"velarmo-%1.fbk"_s.arg(day.toString(Qt::ISODate));
}

QString Backups::serverAdministrator()
{
    return u"SYSDBA"_s;
}

bool Backups::needsServerAdministrator() const
{
    // Case is ignored, so a station connecting as "sysdba" already counts as the administrator.
    return !m_db.settings().server.trimmed().isEmpty() &&
           m_db.credentials().user.compare(serverAdministrator(), Qt::CaseInsensitive) != 0;
}

DatabaseCredentials Backups::account() const
{
    // An account given through setAccount() wins over the connection's own.
    return m_account.value_or(m_db.credentials());
}

Backups::Run Backups::runGbak(const QStringList &arguments) const
{
    Run run;
    const QString program = gbakProgram();
    if (program.isEmpty()) {
        run.output = u"No se encontró gbak (paquete firebird3.0-utils)."_s;
        return run;
    }
    const DatabaseCredentials account = this->account();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"ISC_USER"_s, account.user.isEmpty() ? u"sysdba"_s : account.user);
    // The child starts from a copy of this program's environment; with no password to give, an
    // inherited ISC_PASSWORD has to be removed or gbak would use it.
    if (account.password.isEmpty())
        environment.remove(u"ISC_PASSWORD"_s);
    else
        environment.insert(u"ISC_PASSWORD"_s, account.password);

    QProcess gbak;
    gbak.setProcessEnvironment(environment);
    // Errors and normal output come back as one stream, so a single readAll() gets both.
    gbak.setProcessChannelMode(QProcess::MergedChannels);
    gbak.start(program, arguments);
    if (!gbak.waitForStarted()) {
        run.output = u"No se pudo ejecutar "_s + program + u": "_s + gbak.errorString();
        return run;
    }
    // Qt waits in milliseconds: the default 600 seconds become 600000. On a timeout the process is
    // killed and waited for again, so that it has ended before its output is read.
    const bool finished = gbak.waitForFinished(m_timeoutSeconds * 1000);
    if (!finished) {
        gbak.kill();
        gbak.waitForFinished();
    }
    QStringList lines = QString::fromLocal8Bit(gbak.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // Of 30 lines, the first 18 are dropped and the last 12 kept.
    if (lines.size() > kOutputLinesKept)
        lines = lines.mid(lines.size() - kOutputLinesKept);
    // The mask below is skipped for an empty password, because replacing an empty string would put
    // asterisks around every character.
    run.output = lines.join(u'\n').trimmed();
    // gbak never had it on its command line; its messages still must not carry it
    if (!account.password.isEmpty())
        run.output.replace(account.password, u"********"_s);
    // run.ok is still false here, so a stopped run counts as failed whatever it printed.
    if (!finished) {
        run.output = u"gbak no terminó en %1 segundos y se detuvo.\n"_s.arg(m_timeoutSeconds) + run.output;
        return run;
    }
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    run.ok = gbak.exitStatus() == QProcess::NormalExit && gbak.exitCode() == 0;
    if (!run.ok && run.output.isEmpty())
        run.output = u"gbak terminó con el código %1."_s.arg(gbak.exitCode());
    return run;
}

QString Backups::failure(const QString &lead, const Run &run) const
{
    // Line breaks become spaces to keep the failure on one log line. The text was already masked
    // by runGbak().
    m_db.log().append(lead + u' ' + QString(run.output).replace(u'\n', u' '));
    QString told = lead;
    // the server's own words for a wrong password or an account it does not know
    if (run.output.contains(u"user name and password are not defined"_s, Qt::CaseInsensitive))
        told += u"\n\nEl servidor no aceptó el usuario %1 con esa contraseña."_s.arg(account().user);
    return run.output.isEmpty() ? told : told + u"\n\n"_s + run.output;
}

Backups::Result Backups::backup(const QString &file)
{
    Result result;
    const ConnectionSettings settings = m_db.settings();
    if (settings.path.trimmed().isEmpty()) {
        result.error = u"No hay una base de datos abierta."_s;
        return result;
    }
    const QFileInfo target(file);
    if (!target.absoluteDir().exists()) {
        result.error = u"No existe la carpeta %1."_s.arg(QDir::toNativeSeparators(target.absolutePath()));
        return result;
    }
    // Compared only for a local database: with a server, settings.path names a file on that other
    // computer, and an equal local path is a different file.
    if (settings.server.trimmed().isEmpty() && samePath(file, settings.path.trimmed())) {
        result.error = u"El respaldo no puede guardarse sobre la base de datos en uso."_s;
        return result;
    }
    // written aside and put in place when complete: a failed backup leaves an
    // earlier one of that name as it was
    const QString partial = target.absoluteFilePath() + u".incompleto"_s;
    // A leftover of an interrupted run must not pass for the new backup in the isFile() check
    // below.
    QFile::remove(partial);
    const QStringList arguments{u"-b"_s, settings.databaseName(), partial};
    Run run;
    // Only the embedded database has to be let go while gbak reads it; a server accepts gbak
    // beside the open connection.
    if (settings.server.trimmed().isEmpty())
        m_db.whileDetached([&] { run = runGbak(arguments); });
    else
        run = runGbak(arguments);
    if (run.ok && QFileInfo(partial).isFile()) {
        // it holds the business's data and the users' password hashes
        QFile::setPermissions(partial, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // QFile::rename does not overwrite, so the earlier backup has to go first. This point is
        // reached only once gbak has succeeded and its file is there.
        QFile::remove(target.absoluteFilePath());
        if (QFile::rename(partial, target.absoluteFilePath())) {
            result.ok = true;
            result.file = target.absoluteFilePath();
            m_db.log().append(u"Respaldo guardado en "_s + result.file);
            return result;
        }
        // Makes the failed rename look like a failed run, so the shared ending below cleans up and
        // reports it with this text instead of gbak's.
        run.ok = false;
        run.output = u"No se pudo escribir "_s + QDir::toNativeSeparators(target.absoluteFilePath());
    }
    QFile::remove(partial);
    result.error = failure(u"No se pudo hacer el respaldo de la base de datos."_s, run);
    return result;
}

// Starts from a copy of the current settings, so the server stays the same and only the path
// changes.
ConnectionSettings Backups::restoreTarget(const QDate &day) const
{
    ConnectionSettings target = m_db.settings();
    const QString folder = folderOf(target.path.trimmed());
    const QString stem = u"velarmo-restaurado-"_s + day.toString(Qt::ISODate);
    target.path = folder + stem + u".fdb"_s;
    if (target.server.trimmed().isEmpty()) {
        // Only local names can be looked up from here; on a server gbak itself refuses a taken
        // one. If the plain name and "-2" both exist, the loop stops at "-3".
        for (int n = 2; QFileInfo::exists(target.path); ++n)
            target.path = folder + stem + u"-%1.fdb"_s.arg(n);
    }
    return target;
}

// Checks in turn that the backup exists, that the target is not the database in use and that a
// local target is free, and only then runs gbak. The connection stays open, unlike in backup(),
// because gbak does not open the database in use here.
Backups::Result Backups::restore(const QString &backupFile, const ConnectionSettings &target)
{
    Result result;
    const bool local = target.server.trimmed().isEmpty();
    const QString path = target.path.trimmed();
    if (!QFileInfo(backupFile).isFile()) {
        result.error = u"No existe el respaldo %1."_s.arg(QDir::toNativeSeparators(backupFile));
        return result;
    }
    const ConnectionSettings inUse = m_db.settings();
    // Equal database names catch the same target on a server or locally; samePath() also catches a
    // local file written in another way.
    if (path.isEmpty() || (target.databaseName() == inUse.databaseName()) ||
        (local && inUse.server.trimmed().isEmpty() && samePath(path, inUse.path.trimmed()))) {
        result.error = u"Un respaldo nunca se restaura sobre la base de datos en uso."_s;
        return result;
    }
    // exists() follows links and is false for one whose target is gone, so the link itself is
    // tested too; otherwise gbak could create the database through it.
    if (local && (QFileInfo::exists(path) || QFileInfo(path).isSymLink())) {
        result.error = u"Ya existe %1: un respaldo se restaura siempre en una base de datos nueva."_s.arg(
            QDir::toNativeSeparators(path));
        return result;
    }
    // -c creates the database and refuses one that exists (on the server too)
    const Run run = runGbak({u"-c"_s, QFileInfo(backupFile).absoluteFilePath(), target.databaseName()});
    if (!run.ok) {
        // On a server the path belongs to the other computer, so nothing is deleted from here.
        if (local)
            QFile::remove(path); // half made, and nobody else's: it did not exist
        result.error = failure(u"No se pudo restaurar el respaldo."_s, run);
        return result;
    }
    result.ok = true;
    result.file = path;
    m_db.log().append(u"Respaldo %1 restaurado en %2"_s.arg(backupFile, target.databaseName()));
    return result;
}
