/*
 * Loads and saves the station's connection settings in data.ini, and works out the database
 * account from the environment and a credentials file. Reading settings is lenient: a missing
 * file, key or unusable number falls back to a default. Reading the account is strict: a
 * credentials file that fails its checks yields an error and an empty account. load() consults the
 * file only when the environment leaves something out, and lays the environment's values over it.
 */
#include "data/ConnectionSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const auto kSection = u"DATABASE"_s;

QString directoryOrCurrent(const QString &dir)
{
    return dir.isEmpty() ? QDir::currentPath() : dir;
}

// Reads "key=value" lines of one section of an INI text; section and key
// names are compared without regard to letter case, as INI files are.
QHash<QString, QString> readSection(const QString &fileName, const QString &section)
{
    // Stays empty when the file cannot be opened, which the caller cannot tell from a file without
    // the section.
    QHash<QString, QString> values;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    QTextStream in(&file);
    bool inSection = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            inSection = line.mid(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        // Only the first "=" separates, so a value may contain more of them.
        const qsizetype eq = line.indexOf(u'=');
        if (!inSection || eq < 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        // The first of repeated keys wins, even when the section appears twice in the file.
        if (!values.contains(key))
            values.insert(key, line.mid(eq + 1).trimmed());
    }
    return values;
}

} // namespace

QString ConnectionSettings::databaseName() const
{
    const QString host = server.trimmed();
    const QString file = path.trimmed();
    if (host.isEmpty())
        return file;
    // The port only counts with a host: "srv", "3050" and "/d/a.fdb" give "srv/3050:/d/a.fdb", and
    // without a usable port "srv:/d/a.fdb".
    const int number = portNumber();
    return number > 0 ? u"%1/%2:%3"_s.arg(host).arg(number).arg(file) : host + u':' + file;
}

int ConnectionSettings::portNumber() const
{
    bool ok = false;
    const int number = port.trimmed().toInt(&ok);
    // Text such as "70000" or "-1" is a whole number but no TCP port, so it gives 0 as well.
    return ok && number > 0 && number <= 65535 ? number : 0;
}

QString ConnectionSettings::filePath(const QString &dir)
{
    return directoryOrCurrent(dir) + u"/data.ini"_s;
}

ConnectionSettings ConnectionSettings::read(const QString &dir)
{
    const auto values = readSection(filePath(dir), kSection);
    ConnectionSettings settings;
    settings.server = values.value(u"server"_s);
    settings.port = values.value(u"port"_s);
    // The default path stands in only for a missing key; "path=" with nothing after it stays
    // empty.
    settings.path = values.value(u"path"_s, directoryOrCurrent(dir) + u"/database.fdb"_s);
    bool ok = false;
    // readSection() lower-cases the keys, so the "answerTimeout" that write() saves is looked up
    // in lower case. Numbers are brought into range, 1 becoming 2 and 900 becoming 600; other text
    // leaves the default of 10.
    const int seconds = values.value(u"answertimeout"_s).toInt(&ok);
    if (ok)
        settings.answerTimeoutSeconds = qBound(kMinAnswerTimeoutSeconds, seconds, kMaxAnswerTimeoutSeconds);
    return settings;
}

bool ConnectionSettings::write(const QString &dir) const
{
    const int number = portNumber();
    // QSaveFile writes to a temporary file and replaces data.ini only in commit(), so a failed
    // write leaves the previous settings in place. The new text holds just the keys below; nothing
    // is carried over from the old file.
    QSaveFile file(filePath(dir));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out << u'[' << kSection << u"]\n"_s;
    out << u"server="_s << server.trimmed() << u'\n';
    out << u"port="_s << (number == 0 ? QString() : QString::number(number)) << u'\n';
    out << u"path="_s << path.trimmed() << u'\n';
    if (answerTimeoutSeconds != kDefaultAnswerTimeoutSeconds)
        out << u"answerTimeout="_s << answerTimeoutSeconds << u'\n';
    // The stream buffers its text, which must reach the file before commit() closes it.
    out.flush();
    return file.commit();
}

QString DatabaseCredentials::defaultFilePath()
{
    const QString configured = qEnvironmentVariable("VELARMO_CREDENTIALS");
    if (!configured.isEmpty())
        return configured;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/velarmo/credentials"_s;
}

LoadedCredentials DatabaseCredentials::loadFile(const QString &path)
{
    DatabaseCredentials credentials{u"sysdba"_s, {}};
    const QFileInfo info(path);
    if (!info.exists())
        return credentials;
    // A refusal carries an empty account, so none of the values read or defaulted so far goes out
    // with the error.
    const auto refused = [&](const QString &reason) {
        return LoadedCredentials({}, u"El archivo de credenciales %1 %2 (no se usó)."_s.arg(path, reason));
    };
    // checked first: chmod would not mend somebody else's file
    if (info.ownerId() != ::getuid())
        return refused(u"pertenece a otro usuario: debe ser del usuario que ejecuta el programa"_s);
    const auto othersMayTouch =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    if (info.permissions() & othersMayTouch)
        return refused(u"puede ser leído o modificado por otros usuarios: corrige sus permisos con «chmod 600»"_s);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return refused(u"no se pudo leer: %1"_s.arg(file.errorString()));
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        // An empty user keeps "sysdba", while an empty password is taken as given. Unlike in
        // data.ini, the last of repeated keys wins.
        if (key == u"user" && !value.isEmpty())
            credentials.user = value;
        else if (key == u"password")
            credentials.password = value;
    }
    return credentials;
}

LoadedCredentials DatabaseCredentials::load()
{
    const QString user = qEnvironmentVariable("ISC_USER");
    // An empty ISC_PASSWORD counts as set and overrides the file's password, whereas an empty
    // ISC_USER counts as unset.
    const bool hasPassword = qEnvironmentVariableIsSet("ISC_PASSWORD");
    // with both variables set the file has nothing to add, so its state does not matter
    LoadedCredentials loaded =
        !user.isEmpty() && hasPassword ? LoadedCredentials({u"sysdba"_s, {}}) : loadFile(defaultFilePath());
    // Returning before the overlay keeps a refused file an error even when one of the variables is
    // set.
    if (!loaded.ok())
        return loaded;
    if (!user.isEmpty())
        loaded.credentials.user = user;
    if (hasPassword)
        loaded.credentials.password = qEnvironmentVariable("ISC_PASSWORD");
    return loaded;
}
