#pragma once

#include "data/MasterRecords.h"
#include "data/SqlStatement.h"

#include <QList>

class Database;

// The users a history may be filtered by: authorised and not deleted, by
// name, each logged (id and name only).
QList<TUser> loadFilterUsers(Database &db);

const QList<SqlStatement> &filterUsersStatements();
