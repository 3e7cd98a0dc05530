/*
 * Searches, checks, adds, modifies and marks deleted the rows of clients, and ties a client to an
 * account. Each function binds its values in the order the parameters first appear in its
 * statement, so a change to one needs the same change to the other. Nothing is kept between calls:
 * add and modify do not ask isNameTaken themselves, so a caller asks it before them.
 */
#include "admin/Clients.h"

#include "data/AccountLock.h"
#include "data/Database.h"
#include "data/Formats.h"
#include "data/RowValues.h"

using namespace Qt::StringLiterals;

QString TClient::toString() const
{
    return u"TClient: {\"id\": "_s + QString::number(id) + u", \"clientName\": \"" + clientName +
           u"\", \"streetAndNumber\": \"" + streetAndNumber + u"\", \"cross1\": \"" + cross1 + u"\", \"cross2\": \"" +
           cross2 + u"\", \"suburb\": \"" + suburb + u"\", \"phone\": \"" + phone + u"\", \"isDeleted\": " +
           Formats::boolText(isDeleted) + u"}";
}

namespace Clients {

namespace {

// The one value load passes serves both places of :txt. An empty search is contained in every
// name, so it lists all the clients not deleted.
const auto kListSql = u"SELECT id, clientName, streetAndNumber, cross1, cross2, suburb, phone FROM clients "
                      u"WHERE NOT isDeleted AND (clientName CONTAINING :txt OR phone CONTAINING :txt) "
                      u"ORDER BY clientName"_s;
// The last condition leaves out the client being edited, so it can be saved under its own name.
// Names of deleted clients are free to be used again.
const auto kNameTakenSql = u"SELECT 1 FROM clients WHERE NOT isDeleted AND clientName = :clientName and id <> :id"_s;
const auto kAddSql = u"INSERT INTO clients (clientName, streetAndNumber, cross1, cross2, suburb, phone) "
                     u"VALUES (:clientName, :streetAndNumber, :cross1, :cross2, :suburb, :phone) RETURNING id"_s;
const auto kModifySql = u"UPDATE clients SET clientName = :clientName, streetAndNumber = :streetAndNumber, "
                        u"cross1 = :cross1, cross2 = :cross2, suburb = :suburb, phone = :phone WHERE id = :id"_s;
const auto kDeleteSql = u"UPDATE clients SET isDeleted = true WHERE id = :id"_s;
const auto kAttachSql = u"UPDATE accounts SET id_client = :id_client WHERE id = :id"_s;

} // namespace

QList<TClient> load(Database &db, const QString &search)
{
    QList<TClient> clients;
    const QList<TArrayOfVariant> rows = db.queryRows(kListSql, {search.trimmed()});
    clients.reserve(rows.size());
    // The order of the columns in kListSql is the order of TClient's fields. The closing false is
    // isDeleted, known from the query's own filter instead of being read.
    for (const TArrayOfVariant &row : rows)
        clients.append({qint32(RowValues::toInt(row, 0)), RowValues::toText(row, 1), RowValues::toText(row, 2),
                        RowValues::toText(row, 3), RowValues::toText(row, 4), RowValues::toText(row, 5),
                        RowValues::toText(row, 6), false});
    return clients;
}

bool isNameTaken(Database &db, const QString &clientName, qint32 idClient)
{
    return !db.queryRow(kNameTakenSql, {clientName, idClient}).isEmpty();
}

qint32 add(Database &db, const TClient &client)
{
    const QVariant id = db.queryValue(kAddSql, {client.clientName, client.streetAndNumber, client.cross1, client.cross2,
                                                client.suburb, client.phone});
    // The value alone does not tell a failure, so lastSucceeded is asked before any other
    // statement runs. 0 is also the id of a TClient not stored yet.
    return db.lastSucceeded() ? qint32(RowValues::toInt(id)) : 0;
}

bool modify(Database &db, const TClient &client)
{
    return db.execSQL(kModifySql, {client.clientName, client.streetAndNumber, client.cross1, client.cross2,
                                   client.suburb, client.phone, client.id});
}

bool remove(Database &db, qint32 idClient)
{
    return db.execSQL(kDeleteSql, {idClient});
}

Attached attachToAccount(Database &db, qint32 idClient, qint32 idAccount)
{
    // Set inside the work and read after it: an account that is not open and a database failure
    // both make the work return false, and only this flag tells them apart.
    bool closed = false;
    // The lock and the update share one unit of work, so the account cannot be closed between the
    // check and the write.
    const Database::Work outcome = db.unitOfWork(u"No se pudo anotar el cliente en la cuenta."_s, [&] {
        const std::optional<bool> isOpen = lockAccount(db, idAccount);
        if (!db.lastSucceeded())
            return false;
        // An empty answer without a database error counts as not open, so nothing is attached.
        closed = !isOpen.value_or(false);
        return !closed && db.execSQL(kAttachSql, {idClient, idAccount});
    });
    if (closed)
        return Attached::AccountNotOpen;
    return outcome == Database::Work::Committed ? Attached::Done : Attached::Failed;
}

const QList<SqlStatement> &statements()
{
    static const QList<SqlStatement> list = {
        {"clients", kListSql},  {"name taken", kNameTakenSql}, {"add", kAddSql},
        {"modify", kModifySql}, {"delete", kDeleteSql},        {"attach to account", kAttachSql},
    };
    return list;
}

} // namespace Clients
