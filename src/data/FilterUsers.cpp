/*
 * Reads the users a history can be narrowed to with one fixed query, logs each as it is converted,
 * and offers the same query under a label to callers wanting the statement.
 */
#include "data/FilterUsers.h"

#include "data/Database.h"
#include "data/Log.h"

using namespace Qt::StringLiterals;

namespace {

const auto kUsersSql = u"SELECT id, userName FROM users WHERE NOT isDeleted AND isAuthorized ORDER BY userName"_s;

} // namespace

QList<TUser> loadFilterUsers(Database &db)
{
    QList<TUser> users;
    for (const TArrayOfVariant &row : db.queryRows(kUsersSql)) {
        users.append(TUser::fromLoginRow(row));
        db.log().appendRecord(users.last().toString());
    }
    return users;
}

const QList<SqlStatement> &filterUsersStatements()
{
    static const QList<SqlStatement> list = {{"users to filter by", kUsersSql}};
    return list;
}
