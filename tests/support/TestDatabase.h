#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// Fresh databases for tests, copied from the templates that the test fixture
// creates with db/create-database.sh, and the private Firebird server.
namespace TestDatabase {

enum class Kind { Plain, Demo };

// Copies a template into dir (a QTemporaryDir's path) and returns the new file.
QString copyTemplate(const QString &dir, Kind kind = Kind::Plain, const QString &fileName = QStringLiteral("test.fdb"));

// A database file inside the private server's data folder, copied from a
// template under a unique name; the caller removes it when done.
QString copyTemplateForServer(Kind kind = Kind::Plain);
QString serverHost();     // "127.0.0.1"
int serverPort();         // the private server's port
QString serverPassword(); // SYSDBA's password on the private server
QString serverDataDir();  // the folder where the private server may open databases
// The account the stations connect as, on the private server: its name and password.
QString stationUser();
QString stationPassword();

// Raw driver connections for checks that go around the program's query layer.
QSqlDatabase openEmbedded(const QString &path, const QString &connectionName);
QSqlDatabase openServer(const QString &path, const QString &connectionName);

// The first column of the first row of a statement run on a raw driver
// connection, with positional values; stops the test run on an error.
QVariant rawValue(const QSqlDatabase &db, const QString &sql, const QVariantList &params = {});

// The db/ folder of the source tree (scripts and schema).
QString dbSourceDir();

} // namespace TestDatabase
