#include "requests/SendRequests.h"

#include "data/AccountLock.h"
#include "data/Database.h"
#include "data/Messages.h"
#include "printing/RequestTicket.h"
#include "requests/PrintClaims.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

struct Destination
{
    bool isBar;
    QString missingPrinter;
    QString insertRequest;
    QString claimItem;
    QString insertLink;
};

const Destination kKitchen{
    false,
    u"La impresora de la COCINA no está configurada\r\nConfigurar en el menú \"Configuracion|Éste equipo\"."_s,
    u"INSERT INTO kitchen (id_account, id_user, id_station, printingSince, printingBy) "
    u"VALUES (:idAccount, :idUser, :idStation, CURRENT_TIMESTAMP, :by) RETURNING id"_s,
    u"UPDATE account_items SET id_kitchen = :idKitchen WHERE id = :idItem AND id_kitchen IS NULL AND id_bar IS NULL"_s,
    // the link keeps what the ticket tells, whatever becomes of the item
    u"INSERT INTO kitchen_items (id_kitchen, id_accountItem, qty, id_article, note) "
    u"SELECT :idKitchen, id, qty, id_article, note FROM account_items WHERE id = :idAccountItem"_s};

const Destination kBar{
    true,
    u"La impresora del BAR no está configurada\r\nConfigurar en el menú \"Configuracion|Éste equipo\"."_s,
    u"INSERT INTO bar (id_account, id_user, id_station, printingSince, printingBy) "
    u"VALUES (:idAccount, :idUser, :idStation, CURRENT_TIMESTAMP, :by) RETURNING id"_s,
    u"UPDATE account_items SET id_bar = :idBar WHERE id = :idItem AND id_kitchen IS NULL AND id_bar IS NULL"_s,
    // the link keeps what the ticket tells, whatever becomes of the item
    u"INSERT INTO bar_items (id_bar, id_accountItem, qty, id_article, note) "
    u"SELECT :idBar, id, qty, id_article, note FROM account_items WHERE id = :idAccountItem"_s};

const Destination *const kDestinations[] = {&kKitchen, &kBar};

const auto kUnsentItemsSql =
    // unsent: in neither a kitchen nor a bar request; written as one
    // expression so that the engine does not look up every unsent item of
    // the years in the requests' indexes
    u"SELECT id, isBar FROM account_items WHERE id_account = :idAccount AND COALESCE(id_kitchen, id_bar) IS NULL"_s;

const auto kSendFailed = u"No se pudo enviar el pedido; sus artículos siguen sin enviar."_s;

} // namespace

bool SendRequests(Database &db, PrintingFacility &printing, qint32 idAccount, quint16 idUser, quint16 idStation)
{
    // which destinations can print on this station (not worth a transaction)
    bool installed[2];
    for (int d = 0; d < 2; ++d)
        installed[d] = PrintClaims::canPrint(db, printing, kDestinations[d]->isBar, idStation);

    QList<PrintClaims::Claim> claims;
    QElapsedTimer claimedAt;
    bool missingPrinter[2] = {false, false};
    bool accountGone = false;
    const Database::Work outcome = db.unitOfWork(kSendFailed, [&] {
        // the claims are no older than this: each is stamped by the server
        // after its statement was sent
        claimedAt.start();
        claims.clear();
        missingPrinter[0] = missingPrinter[1] = false;
        const std::optional<bool> isOpen = lockAccount(db, idAccount);
        accountGone = db.lastSucceeded() && !isOpen.value_or(false);
        if (accountGone || !db.lastSucceeded())
            return false;

        // requests stored earlier and never printed go first
        for (int d = 0; d < 2; ++d)
            if (installed[d] && !PrintClaims::takeUnprinted(db, idAccount, kDestinations[d]->isBar, claims))
                return false;

        const QList<TArrayOfVariant> unsent = db.queryRows(kUnsentItemsSql, {idAccount});
        for (int d = 0; d < 2; ++d) {
            const Destination &to = *kDestinations[d];
            QList<qint32> items;
            for (const TArrayOfVariant &row : unsent)
                if (row.value(1).toBool() == to.isBar)
                    items.append(row.value(0).toInt());
            if (items.isEmpty())
                continue;
            if (!installed[d]) {
                missingPrinter[d] = true;
                continue;
            }
            std::sort(items.begin(), items.end());
            const qint32 idRequest =
                db.queryValue(to.insertRequest, {idAccount, idUser, idStation, db.holderId()}).toInt();
            if (!db.lastSucceeded() || idRequest <= 0)
                return false;
            for (const qint32 item : std::as_const(items)) {
                db.execSQL(to.claimItem, {idRequest, item});
                // the account is locked, so every item is still unsent; only a
                // claimed item is linked all the same
                if (db.lastSucceeded() && db.rowsAffected() == 1)
                    db.execSQL(to.insertLink, {idRequest, item});
            }
            claims.append({to.isBar, idRequest});
        }
        return db.lastSucceeded();
    });

    if (accountGone) {
        db.messages().showWarning(u"Pedir"_s, kAccountNotOpen);
        return true;
    }
    for (int d = 0; d < 2; ++d)
        if (missingPrinter[d])
            db.messages().showError(kDestinations[d]->missingPrinter);
    if (outcome != Database::Work::Committed)
        return true; // its message has been shown; the items stay unsent

    PrintClaims::printClaimed(db, printing, claims, idStation, claimedAt);
    return !claims.isEmpty() || missingPrinter[0] || missingPrinter[1];
}

const QList<SqlStatement> &sendRequestsStatements()
{
    static const QList<SqlStatement> list = {
        {"unsent items", kUnsentItemsSql},
        {"new kitchen request", kKitchen.insertRequest},
        {"item sent to the kitchen", kKitchen.claimItem},
        {"kitchen request item", kKitchen.insertLink},
        {"new bar request", kBar.insertRequest},
        {"item sent to the bar", kBar.claimItem},
        {"bar request item", kBar.insertLink},
    };
    return list;
}
