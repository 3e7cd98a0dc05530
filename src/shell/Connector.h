#pragma once

#include "data/ConnectionSettings.h"
#include "data/MasterRecords.h"
#include "data/SqlStatement.h"
#include "platform/Platform.h"

#include <QList>
#include <QObject>

#include <functional>

class Database;
struct TSession;

// Is this station the server station? It is when the server setting is empty,
// "localhost" in any letter case, or exactly this computer's own IPv4 address
// (looked up only when the first two tests fail).
bool isServerStation(const QString &serverText, const std::function<QString()> &localAddress);

// Why the database could not be opened, for the login page: what happened and
// what to do, in words a restaurant's administrator can act on. driverText is
// Firebird's own text, which only the log keeps; a failure not recognised
// shows it after a short lead-in. settings are the ones tried: an empty server
// means the file was opened here, embedded.
QString connectionFailureReason(const QString &driverText, const ConnectionSettings &settings);

// The connect operation of the login page: opens the database with the typed
// settings, checks that its schema is the one this program needs, registers
// or loads this station, decides the server role, loads the users who may
// log in and, when all went well, saves the settings.
class Connector final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Connector)

public:
    // The schema version this program works with (db/upgrades/).
    static constexpr int kSchemaVersion = 12;

    Connector(Database &db, TSession &session, QObject *parent = nullptr);

    // The statements connectDatabase runs itself (the station's are StationRegistry's).
    static const QList<SqlStatement> &statements();

    // True when connected. On failure the connection is closed and the
    // reason is in lastError() (when the database refused to open, in the
    // words of connectionFailureReason, the driver's text in the log); the
    // saved settings are left as they were. A refused credentials file is
    // such a failure: nothing is opened with it.
    bool connectDatabase(const ConnectionSettings &typed, bool showSuccessMessage);

    // The users of the login page, in the order shown.
    const QList<TUser> &users() const { return m_users; }
    void clearUsers() { m_users.clear(); }
    QString lastError() const { return m_lastError; }

    // Where data.ini lives (the working directory when empty).
    void setSettingsDir(const QString &dir) { m_settingsDir = dir; }
    QString settingsDir() const { return m_settingsDir; }

    // Operating-system look-ups, replaceable by tests.
    std::function<QString()> localAddress = &Platform::localAddress;
    std::function<QString()> computerName = &Platform::computerName;
    std::function<LoadedCredentials()> credentials = &DatabaseCredentials::load;

signals:
    // This station was found or registered on this connection (the first
    // successful connection of the run).
    void stationLoaded(const QString &stationName, bool isScrollWidthed);

private:
    void loadUsers();

    Database &m_db;
    TSession &m_session;
    QList<TUser> m_users;
    QString m_settingsDir;
    QString m_lastError;
};
