#pragma once

#include <QString>

// The connection settings of this station, kept in data.ini in the working
// directory or in the user's data folder (shell/FirstStart.h says which):
//   [DATABASE]
//   server=   host name or IPv4 address; empty for the local database file
//   port=     TCP port in decimal; empty for the server's default
//   path=     the database file on the server
//   answerTimeout=  seconds the station waits for the database to answer
//             one action before it gives the connection up as lost (10 when
//             missing; written only when it differs)
// The file is written only after a successful connection.
struct ConnectionSettings
{
    // Long enough for the slowest legitimate action over a busy network
    // (a lock wait is 3 s), short enough that a waiter is told soon.
    static constexpr int kDefaultAnswerTimeoutSeconds = 10;
    static constexpr int kMinAnswerTimeoutSeconds = 2;
    static constexpr int kMaxAnswerTimeoutSeconds = 600;

    QString server;
    QString port;
    QString path;
    int answerTimeoutSeconds = kDefaultAnswerTimeoutSeconds;

    // The port as a number; 0 (the server's default) when the text is not a
    // whole number.
    int portNumber() const;
    // The database as the client library and gbak name it: the path for the
    // local file, "server:path" or "server/port:path" for the server's.
    QString databaseName() const;

    bool operator==(const ConnectionSettings &) const = default;

    // data.ini in dir (the working directory by default).
    static QString filePath(const QString &dir = {});
    // The defaults apply to keys (or a file) that are missing.
    static ConnectionSettings read(const QString &dir = {});
    // Writes all three keys; a port that is not a number, or 0, is written empty.
    bool write(const QString &dir = {}) const;
};

struct LoadedCredentials;

// The database account the program connects with. It is an installation
// setting, kept out of data.ini: Firebird's own ISC_USER and ISC_PASSWORD
// when set, otherwise a credentials file (VELARMO_CREDENTIALS, or
// ~/.config/velarmo/credentials) with the lines "user=..." and
// "password=...". The user defaults to "sysdba"; an embedded database needs
// no password.
struct DatabaseCredentials
{
    QString user;
    QString password;

    static QString defaultFilePath();
    // The environment variables, and the credentials file for what they leave
    // unset. A refused file is an error, never a silent fall-back to sysdba
    // without a password.
    static LoadedCredentials load();
    // Reads one credentials file; a missing file gives sysdba without a
    // password. The file is refused when it belongs to another user, when the
    // group or others may read or write it (the password would leak, or be
    // replaced by somebody else's), or when it cannot be read.
    static LoadedCredentials loadFile(const QString &path);
};

// The account as read, or why it could not be; with an error the account is
// not to be used. A plain account converts to a load without error.
struct LoadedCredentials
{
    LoadedCredentials(DatabaseCredentials account = {}, QString reason = {})
        : credentials(std::move(account)), error(std::move(reason))
    {}

    DatabaseCredentials credentials;
    QString error; // in Spanish, for the login page; never holds the password

    bool ok() const { return error.isEmpty(); }
};
