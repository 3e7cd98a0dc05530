#pragma once

#include "data/SqlStatement.h"

#include <QString>

#include <optional>

class Database;

// The one lock order of the program: a unit of work that changes an account
// or anything of it (its items, its requests, its payments) locks the
// account's row first, before any other row. Two stations working on one
// account then queue on that row instead of each holding a row the other
// waits for.
//
// Locks the account's row for the unit of work in progress (waiting for
// another station's unit at most the lock time-out) and reads it as it is
// now: whether it is open. Nothing when the account does not exist (another
// station cancelled it) or the read failed.
std::optional<bool> lockAccount(Database &db, qint32 idAccount);

// The statements lockAccount runs.
const QList<SqlStatement> &accountLockStatements();

// What a station is told when the account it works on was charged or
// cancelled on another station meanwhile.
inline const QString kAccountNotOpen =
    QStringLiteral("La cuenta ya no está abierta: otro equipo la cobró o la canceló.");
