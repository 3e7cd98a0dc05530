#pragma once

#include <QString>

class Backups;
class Database;
class Messages;

// "Respaldar base de datos..." and "Restaurar respaldo..." of the main menu:
// the file asked for, the server administrator's password where the stations'
// account may not do it, gbak under the wait cursor and the outcome told.
class BackupFlows final
{
    Q_DISABLE_COPY_MOVE(BackupFlows)

public:
    BackupFlows(Database &db, Messages &messages);

    // A backup of the database in use into a file chosen.
    void backup();
    // A backup chosen is restored into a new database beside the one in use,
    // which stays as it is; the administrator is told where, and how to switch.
    void restore();

private:
    // On a server the stations' own account may not back up nor create a
    // database: the administrator types the server administrator's password,
    // which goes to gbak alone. False when he cancels.
    bool askServerAdministrator(Backups &backups, const QString &caption, const QString &what);

    Database &m_db;
    Messages &m_messages;
};
