#pragma once

#include "data/SqlStatement.h"

#include <QImage>
#include <QList>
#include <QString>

class Database;
class PrintingFacility;

// Orders left by mobile devices in remote_orders for the server station.
namespace RemoteOrders {

struct Order
{
    qint32 id = 0;
    QString orderName;
    qint32 orderValue = 0;
};

// What a mobile device does to have an account's ticket printed: a "print"
// order for the account, which the server station prints when REMOTE_ORDER
// arrives. False when the row could not be written (the error box shown).
bool askTicket(Database &db, qint32 idAccount);

// Reads the queue in arrival order and removes exactly the rows it read, as
// one unit of work: an order written meanwhile stays for the next alert.
QList<Order> take(Database &db);

// The server station's answer to REMOTE_ORDER: takes the queue and prints the
// account ticket of every "print" order, in order; other orders are dropped.
void handle(Database &db, PrintingFacility &printing, quint16 idStation, const QImage &logo);

// The statements askTicket and take run (the tickets' are the account ticket's).
const QList<SqlStatement> &statements();

} // namespace RemoteOrders
