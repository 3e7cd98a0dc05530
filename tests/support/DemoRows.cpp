/*
 * Looks up and inserts demo rows, each in one statement run through Database::queryValue. The
 * values go in as a list without names, so the list must keep the order of the placeholders in the
 * SQL. The inserts end in RETURNING id, so the single value that comes back is the new row's id,
 * ready to be used in the next row, as an account's id is in Item::idAccount.
 */
#include "DemoRows.h"

#include "data/Database.h"

using namespace Qt::StringLiterals;

namespace DemoRows {

namespace {

// A request id as a parameter: none is NULL.
QVariant requestOrNull(qint32 id)
{
    return id == 0 ? QVariant() : QVariant(id);
}

} // namespace

quint16 tableId(Database &db, const QString &description)
{
    // toInt() makes 0 of a null or invalid result, which is how a missing row is reported.
    return quint16(db.queryValue(u"SELECT id FROM tables WHERE description = :d"_s, {description}).toInt());
}

quint16 articleId(Database &db, const QString &description)
{
    return quint16(db.queryValue(u"SELECT id FROM articles WHERE description = :d"_s, {description}).toInt());
}

qint32 openAccount(Database &db, const Account &account)
{
    // The table is looked up inside the statement; a description that matches no table makes the
    // subquery, and so id_table, NULL.
    return qint32(db.queryValue(u"INSERT INTO accounts (id_table, id_client, aliasName, service, persons, discount, "
                                u"id_user, isOpen) VALUES ((SELECT id FROM tables WHERE description = :table), "
                                u":client, :alias, :service, :persons, :discount, :user, :isOpen) RETURNING id"_s,
                                {account.table, int(account.idClient), account.alias, account.service, account.persons,
                                 QVariant::fromValue(account.discount), int(account.idUser), account.isOpen})
                      .toInt());
}

qint32 addItem(Database &db, const Item &item)
{
    // The amount is worked out here and cannot be set by the caller: a qty of 2 at a price of 1.50
    // stores 3.00.
    return qint32(db.queryValue(u"INSERT INTO account_items (id_account, qty, id_article, price, amount, note, isBar, "
                                u"id_kitchen, id_bar) VALUES (:account, :qty, :article, :price, :amount, :note, "
                                u":isBar, :kitchen, :bar) RETURNING id"_s,
                                {item.idAccount, QVariant::fromValue(item.qty), int(item.idArticle),
                                 QVariant::fromValue(item.price), QVariant::fromValue(item.qty * item.price), item.note,
                                 item.isBar, requestOrNull(item.idKitchen), requestOrNull(item.idBar)})
                      .toInt());
}

quint16 addStation(Database &db, const QString &name, const QString &code)
{
    return quint16(
        db.queryValue(u"INSERT INTO stations (name, code) VALUES (:name, :code) RETURNING id"_s, {name, code}).toInt());
}

} // namespace DemoRows
