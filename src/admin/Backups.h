#pragma once

#include "data/ConnectionSettings.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

class Database;

// Backups of the database in use with Firebird's own gbak, run as a process
// of its own: the backup file is written on this station (gbak reads a
// server's database over the network), and a restore always makes a new
// database, never touching the one in use. gbak gets its account through its
// environment (ISC_USER, ISC_PASSWORD), never on its command line; what it
// says is kept for the error message, without the password.
//
// gbak works as the connection's account, unless told another. On a server
// the stations connect with an account that may read and write rows but not
// back a database up nor create one: there the server's administrator's
// password is asked for each time and never kept.
//
// An embedded database is opened by one process at a time, so while gbak
// backs it up the program lets go of it and opens it again afterwards.
class Backups
{
public:
    struct Result
    {
        bool ok = false;
        QString file;  // the backup written, or the database restored
        QString error; // in Spanish, for the administrator; empty when ok
    };

    explicit Backups(Database &db);

    // gbak on the PATH, else /usr/bin/gbak; empty when neither is there.
    static QString gbakProgram();
    // The name proposed for a backup made on day: velarmo-YYYY-MM-DD.fbk.
    static QString backupFileName(const QDate &day);

    // The name of the server's administrator account.
    static QString serverAdministrator();
    // True when the database in use is on a server and this station does not
    // connect as its administrator: gbak then needs setAccount().
    bool needsServerAdministrator() const;
    // gbak works as account instead of the connection's own.
    void setAccount(const DatabaseCredentials &account) { m_account = account; }

    // How long one run of gbak may take before it is stopped.
    void setTimeoutSeconds(int seconds) { m_timeoutSeconds = seconds; }

    // Backs the database in use up into file (replaced only when the new
    // backup is complete).
    Result backup(const QString &file);
    // Where a restore made on day goes: velarmo-restaurado-YYYY-MM-DD.fdb in
    // the folder of the database in use (on the server, for a server's), with
    // -2, -3... added when a local file of that name exists.
    ConnectionSettings restoreTarget(const QDate &day) const;
    // Restores backupFile into the new database target; refused when target
    // is the database in use or a file that exists.
    Result restore(const QString &backupFile, const ConnectionSettings &target);

private:
    struct Run
    {
        bool ok = false;
        QString output;
    };
    Run runGbak(const QStringList &arguments) const;
    QString failure(const QString &lead, const Run &run) const;

    DatabaseCredentials account() const;

    Database &m_db;
    std::optional<DatabaseCredentials> m_account;
    int m_timeoutSeconds = 600;
};
