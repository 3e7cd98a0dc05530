#include "data/AccountLock.h"

#include "data/Database.h"

using namespace Qt::StringLiterals;

namespace {

const auto kLockAccountSql = u"SELECT id FROM accounts WHERE id = :id WITH LOCK"_s;
// Read once the lock is held: a lock granted after waiting for another
// station's unit of work may hand back the row as it was before that unit
// committed; the row read now is the one stored.
const auto kIsOpenSql = u"SELECT isOpen FROM accounts WHERE id = :id"_s;

} // namespace

std::optional<bool> lockAccount(Database &db, qint32 idAccount)
{
    if (db.queryValue(kLockAccountSql, {idAccount}).isNull())
        return std::nullopt;
    const QVariant isOpen = db.queryValue(kIsOpenSql, {idAccount});
    if (!db.lastSucceeded() || isOpen.isNull())
        return std::nullopt;
    return isOpen.toBool();
}

const QList<SqlStatement> &accountLockStatements()
{
    static const QList<SqlStatement> list = {{"lock an account", kLockAccountSql},
                                             {"the locked account's state", kIsOpenSql}};
    return list;
}
