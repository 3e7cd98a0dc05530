#include "data/AccountLock.h"

#include "data/Database.h"

using namespace Qt::StringLiterals;

std::optional<bool> lockAccount(Database &db, qint32 idAccount)
{
    const QVariant isOpen = db.queryValue(u"SELECT isOpen FROM accounts WHERE id = :id WITH LOCK"_s, {idAccount});
    if (!db.lastSucceeded() || isOpen.isNull())
        return std::nullopt;
    return isOpen.toBool();
}
