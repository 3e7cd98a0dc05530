#pragma once

#include <QString>

// The connection settings of this station, kept in data.ini in the working
// directory:
//   [DATABASE]
//   server=   host name or IPv4 address; empty for the local database file
//   port=     TCP port in decimal; empty for the server's default
//   path=     the database file on the server
// The file is written only after a successful connection.
struct ConnectionSettings
{
    QString server;
    QString port;
    QString path;

    // The port as a number; 0 (the server's default) when the text is not a
    // whole number.
    int portNumber() const;

    bool operator==(const ConnectionSettings &) const = default;

    // data.ini in dir (the working directory by default).
    static QString filePath(const QString &dir = {});
    // The defaults apply to keys (or a file) that are missing.
    static ConnectionSettings read(const QString &dir = {});
    // Writes all three keys; a port that is not a number, or 0, is written empty.
    bool write(const QString &dir = {}) const;
};

// The database account the program connects with. It is an installation
// setting, kept out of data.ini: Firebird's own ISC_USER and ISC_PASSWORD
// when set, otherwise a credentials file readable only by its owner
// (VELARMO_CREDENTIALS, or ~/.config/velarmo/credentials) with the lines
// "user=..." and "password=...". The user defaults to "sysdba"; an embedded
// database needs no password.
struct DatabaseCredentials
{
    QString user;
    QString password;

    static QString defaultFilePath();
    static DatabaseCredentials load();
    // Reads one credentials file; a file that others may read is refused
    // (the reason goes to warning).
    static DatabaseCredentials loadFile(const QString &path, QString *warning = nullptr);
};
