#include "requests/SendRequests.h"

#include "data/Database.h"
#include "data/Messages.h"
#include "platform/Printing.h"
#include "printing/RequestTicket.h"

using namespace Qt::StringLiterals;

namespace {

struct Destination
{
    bool isBar;
    QString printerSql;
    QString missingPrinter;
    QString insertRequest;
    QString insertLink;
    QString markItem;
};

const Destination kKitchen{
    false,
    u"SELECT kitchen FROM stations WHERE id = :id"_s,
    u"La impresora de la COCINA no está configurada\r\nConfigurar en el menú \"Configuracion|Éste equipo\"."_s,
    u"INSERT INTO kitchen (id_account, id_user, id_station) VALUES (:idAccount, :idUser, :idStation) RETURNING id"_s,
    u"INSERT INTO kitchen_items (id_kitchen, id_accountItem) VALUES (:idKitchen, :idAccountItem)"_s,
    u"UPDATE account_items SET id_kitchen = :idKitchen WHERE id = :idItem"_s};

const Destination kBar{
    true,
    u"SELECT bar FROM stations WHERE id = :id"_s,
    u"La impresora del BAR no está configurada\r\nConfigurar en el menú \"Configuracion|Éste equipo\"."_s,
    u"INSERT INTO bar (id_account, id_user, id_station) VALUES (:idAccount, :idUser, :idStation) RETURNING id"_s,
    u"INSERT INTO bar_items (id_bar, id_accountItem) VALUES (:idBar, :idAccountItem)"_s,
    u"UPDATE account_items SET id_bar = :idBar WHERE id = :idItem"_s};

void send(Database &db, PrintingFacility &printing, const Destination &to, const QList<qint32> &items,
          qint32 idAccount, quint16 idUser, quint16 idStation)
{
    if (items.isEmpty())
        return;
    const QString printer = db.queryValue(to.printerSql, {idStation}).toString();
    if (printing.indexOf(printer) < 0) {
        db.messages().showError(to.missingPrinter);
        return;
    }
    qint32 idRequest = 0;
    {
        Database::Transaction work(db, u"No se pudo enviar el pedido; sus artículos siguen sin enviar."_s);
        idRequest = db.queryValue(to.insertRequest, {idAccount, idUser, idStation}).toInt();
        for (const qint32 item : items)
            db.execSQL(to.insertLink, {idRequest, item});
        for (const qint32 item : items)
            db.execSQL(to.markItem, {idRequest, item});
        if (!work.commit() || idRequest == 0)
            return;
    }
    PrintRequest(db, printing, idRequest, to.isBar, idStation, false, false);
}

} // namespace

bool SendRequests(Database &db, PrintingFacility &printing, qint32 idAccount, quint16 idUser, quint16 idStation)
{
    const QList<TArrayOfVariant> rows = db.queryRows(
        u"SELECT id, isBar FROM account_items WHERE id_account = :idAccount AND id_kitchen IS NULL AND id_bar IS NULL "
        u"ORDER BY id"_s,
        {idAccount});
    QList<qint32> kitchen;
    QList<qint32> bar;
    for (const TArrayOfVariant &row : rows)
        (row.value(1).toBool() ? bar : kitchen).append(row.value(0).toInt());
    send(db, printing, kKitchen, kitchen, idAccount, idUser, idStation);
    send(db, printing, kBar, bar, idAccount, idUser, idStation);
    return !kitchen.isEmpty() || !bar.isEmpty();
}
