#include "data/AccountLock.h"

#include "data/Database.h"

using namespace Qt::StringLiterals;

namespace {

const auto kLockAccountSql = u"SELECT isOpen FROM accounts WHERE id = :id WITH LOCK"_s;

} // namespace

std::optional<bool> lockAccount(Database &db, qint32 idAccount)
{
    const QVariant isOpen = db.queryValue(kLockAccountSql, {idAccount});
    if (!db.lastSucceeded() || isOpen.isNull())
        return std::nullopt;
    return isOpen.toBool();
}

const QList<SqlStatement> &accountLockStatements()
{
    static const QList<SqlStatement> list = {{"lock an account", kLockAccountSql}};
    return list;
}
