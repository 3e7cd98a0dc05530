#include "data/ConnectionSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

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
        const qsizetype eq = line.indexOf(u'=');
        if (!inSection || eq < 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        if (!values.contains(key))
            values.insert(key, line.mid(eq + 1).trimmed());
    }
    return values;
}

} // namespace

int ConnectionSettings::portNumber() const
{
    bool ok = false;
    const int number = port.trimmed().toInt(&ok);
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
    settings.path = values.value(u"path"_s, directoryOrCurrent(dir) + u"/database.fdb"_s);
    return settings;
}

bool ConnectionSettings::write(const QString &dir) const
{
    const int number = portNumber();
    QSaveFile file(filePath(dir));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out << u'[' << kSection << u"]\n"_s;
    out << u"server="_s << server.trimmed() << u'\n';
    out << u"port="_s << (number == 0 ? QString() : QString::number(number)) << u'\n';
    out << u"path="_s << path.trimmed() << u'\n';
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

DatabaseCredentials DatabaseCredentials::loadFile(const QString &path, QString *warning)
{
    DatabaseCredentials credentials{u"sysdba"_s, {}};
    QFileInfo info(path);
    if (!info.exists())
        return credentials;
    const auto othersMayRead = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (info.permissions() & othersMayRead) {
        if (warning)
            *warning = u"El archivo de credenciales %1 puede ser leído por otros usuarios: no se usa."_s.arg(path);
        return credentials;
    }
    QFile file(path);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&file);
        while (!in.atEnd()) {
            const QString line = in.readLine();
            const qsizetype eq = line.indexOf(u'=');
            if (eq < 0)
                continue;
            const QString key = line.left(eq).trimmed().toLower();
            const QString value = line.mid(eq + 1).trimmed();
            if (key == u"user" && !value.isEmpty())
                credentials.user = value;
            else if (key == u"password")
                credentials.password = value;
        }
    }
    return credentials;
}

DatabaseCredentials DatabaseCredentials::load()
{
    DatabaseCredentials credentials = loadFile(defaultFilePath());
    const QString user = qEnvironmentVariable("ISC_USER");
    if (!user.isEmpty())
        credentials.user = user;
    if (qEnvironmentVariableIsSet("ISC_PASSWORD"))
        credentials.password = qEnvironmentVariable("ISC_PASSWORD");
    return credentials;
}
