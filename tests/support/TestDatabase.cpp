/*
 * Supplies tests with database copies and raw connections to them. A template is copied either
 * into a test's folder, for openEmbedded(), or into the private server's data folder, for
 * openServer(), and rawValue() then queries the connection. Paths come from build-time macros,
 * while the server's port and passwords are read at run time; a missing file or failed database
 * step ends the process through qFatal.
 */
#include "TestDatabase.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace TestDatabase {

static QString templatePath(Kind kind)
{
    return QStringLiteral(VELARMO_TEST_TEMPLATES) + (kind == Kind::Demo ? u"/demo.fdb"_s : u"/plain.fdb"_s);
}

static QString copyTo(Kind kind, const QString &target)
{
    const QString source = templatePath(kind);
    if (!QFile::exists(source))
        qFatal("template database %s is missing: run the tests through ctest", qPrintable(source));
    // QFile::copy() refuses to overwrite, so an earlier copy has to go first.
    QFile::remove(target);
    if (!QFile::copy(source, target))
        qFatal("cannot copy %s to %s", qPrintable(source), qPrintable(target));
    // The copy inherits the template's permissions, so one made from a read-only template could
    // not be written without this.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

QString copyTemplate(const QString &dir, Kind kind, const QString &fileName)
{
    return copyTo(kind, dir + u'/' + fileName);
}

QString copyTemplateForServer(Kind kind)
{
    // Id128 gives 32 hex digits without braces or hyphens, so simultaneous copies get distinct,
    // plain file names.
    return copyTo(kind, QStringLiteral(VELARMO_TEST_SERVER_DIR) + u"/data/"_s +
                            QUuid::createUuid().toString(QUuid::Id128) + u".fdb"_s);
}

QString serverHost()
{
    return u"127.0.0.1"_s;
}

int serverPort()
{
    const QByteArray port = qgetenv("VELARMO_TEST_FB_PORT");
    // Text that is not a number gives 0, not the default port.
    return port.isEmpty() ? 3051 : port.toInt();
}

QString serverPassword()
{
    QFile file(QStringLiteral(VELARMO_TEST_SERVER_DIR) + u"/sysdba.password"_s);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the private Firebird server is not running: run the tests through ctest");
    return QString::fromLatin1(file.readAll().trimmed());
}

QString serverDataDir()
{
    return QStringLiteral(VELARMO_TEST_SERVER_DIR) + u"/data"_s;
}

QString stationUser()
{
    QFile file(dbSourceDir() + u"/defaults.env"_s);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read db/defaults.env");
    QString user;
    // The prefix is 13 characters long, so mid(13) keeps what follows the equals sign. There is no
    // break: the last matching line wins, and without one the name stays empty.
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith("STATION_USER="))
            user = QString::fromLatin1(line.mid(13).trimmed());
    return user;
}

QString stationPassword()
{
    QFile file(QStringLiteral(VELARMO_TEST_SERVER_DIR) + u"/station.password"_s);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the private Firebird server is not running: run the tests through ctest");
    return QString::fromLatin1(file.readAll().trimmed());
}

QSqlDatabase openEmbedded(const QString &path, const QString &connectionName)
{
    // Reusing a connection name replaces the earlier connection, so connections open together need
    // different names. With no host set, the path is opened locally.
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QIBASE"_s, connectionName);
    db.setDatabaseName(path);
    db.setUserName(u"SYSDBA"_s);
    if (!db.open())
        qFatal("cannot open %s: %s", qPrintable(path), qPrintable(db.lastError().text()));
    return db;
}

QSqlDatabase openServer(const QString &path, const QString &connectionName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QIBASE"_s, connectionName);
    db.setHostName(serverHost());
    db.setPort(serverPort());
    db.setDatabaseName(path);
    db.setUserName(u"SYSDBA"_s);
    db.setPassword(serverPassword());
    if (!db.open())
        qFatal("cannot open %s on the private server: %s", qPrintable(path), qPrintable(db.lastError().text()));
    return db;
}

QVariant rawValue(const QSqlDatabase &db, const QString &sql, const QVariantList &params)
{
    QSqlQuery query(db);
    if (!query.prepare(sql))
        qFatal("prepare: %s", qPrintable(query.lastError().text()));
    for (const QVariant &param : params)
        query.addBindValue(param);
    if (!query.exec())
        qFatal("exec: %s", qPrintable(query.lastError().text()));
    // No row gives an invalid QVariant, whereas a NULL column gives a valid one whose isNull() is
    // true.
    return query.next() ? query.value(0) : QVariant();
}

QString dbSourceDir()
{
    return QStringLiteral(VELARMO_DB_DIR);
}

} // namespace TestDatabase
