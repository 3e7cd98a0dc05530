#pragma once

#include <QString>

// Where this station keeps data.ini, and the first start of an installed
// program: with no settings anywhere, the demo restaurant's database is made
// in the user's data folder so that the program opens on something.
//
// A working directory that holds data.ini or database.fdb is used as it is
// (a developer's folder, scripts/start.sh, the tests); otherwise the
// settings and the database live in the user's data folder
// ($XDG_DATA_HOME/velarmo, ~/.local/share/velarmo by default).
class FirstStart final
{
public:
    FirstStart() = delete;

    // The user's data folder (not created here).
    static QString dataDir();

    // The folder of data.ini for a program started in workingDir: workingDir
    // when it holds data.ini or database.fdb, else dataDir.
    static QString settingsDir(const QString &workingDir, const QString &dataDir);

    // The database scripts of an installed program, <prefix>/share/velarmo/db
    // for a program in <prefix>/bin; empty when they are not there (a program
    // run from its build folder).
    static QString installedDbDir(const QString &applicationDir);

    // dir holds data.ini or database.fdb: prepare has nothing to do.
    static bool isPrepared(const QString &dir);

    // When dir has no data.ini and no database.fdb: creates dir (when
    // missing), dir/database.fdb with the demo restaurant through
    // dbDir/create-database.sh, and dir/data.ini naming it. Anything already
    // there is left alone, so a database is never replaced. Returns false
    // with the reason in error (Spanish, with the script's own messages)
    // when the creation failed; nothing is left behind then, and the next
    // start tries again. Waits for the script with an event loop of its own.
    static bool prepare(const QString &dir, const QString &dbDir, QString *error = nullptr);

    // The database made by prepare, dir/database.fdb when data.ini names it
    // as a local file, brought up to this version's schema through
    // dbDir/upgrade-database.sh (nothing done when it is up to date). Any
    // other database is left as it is. False with the reason in error when
    // the upgrade failed (the database stays at its version).
    static bool upgrade(const QString &dir, const QString &dbDir, QString *error = nullptr);
};
