/*
 * Passes ticket requests from mobile devices to the station that prints them, with the table
 * remote_orders as the queue. askTicket adds a row; handle empties the queue through take and
 * prints the "print" orders it got back.
 */
#include "requests/RemoteOrders.h"

#include "data/Database.h"
#include "printing/AccountTicket.h"

using namespace Qt::StringLiterals;

namespace RemoteOrders {

namespace {

const auto kOrdersSql = u"SELECT id, orderName, orderValue FROM remote_orders ORDER BY id"_s;
const auto kAskTicketSql = u"INSERT INTO remote_orders (orderName, orderValue) VALUES ('print', :idAccount)"_s;
const auto kDeleteOrderSql = u"DELETE FROM remote_orders WHERE id = :id"_s;

} // namespace

bool askTicket(Database &db, qint32 idAccount)
{
    return db.execSQL(kAskTicketSql, {idAccount});
}

QList<Order> take(Database &db)
{
    QList<Order> orders;
    const Database::Work outcome =
        db.unitOfWork(u"No se pudieron leer los pedidos de los dispositivos móviles."_s, [&] {
            // The unit may run this body again: rows gathered by an earlier try would otherwise be
            // printed twice.
            orders.clear();
            const QList<TArrayOfVariant> rows = db.queryRows(kOrdersSql);
            for (const TArrayOfVariant &row : rows) {
                orders.append({row.value(0).toInt(), row.value(1).toString(), row.value(2).toInt()});
                db.execSQL(kDeleteOrderSql, {orders.last().id});
            }
            return db.lastSucceeded();
        });
    // Without a commit the rows are still in the table, so returning them here would print them
    // now and again at the next take.
    return outcome == Database::Work::Committed ? orders : QList<Order>();
}

void handle(Database &db, PrintingFacility &printing, quint16 idStation, const QImage &logo)
{
    // The rows are gone for good before the first ticket is printed, so no order is held locked
    // while a printer works.
    const QList<Order> orders = take(db);
    for (const Order &order : orders)
        if (order.orderName == u"print")
            PrintAccount(db, printing, order.orderValue, idStation, logo);
}

const QList<SqlStatement> &statements()
{
    static const QList<SqlStatement> list = {
        {"remote orders", kOrdersSql},
        {"take a remote order", kDeleteOrderSql},
        {"ask for an account's ticket", kAskTicketSql},
    };
    return list;
}

} // namespace RemoteOrders
