#include "requests/PrintClaims.h"

#include "data/AccountLock.h"
#include "data/Database.h"
#include "data/Log.h"
#include "data/RowValues.h"
#include "platform/Printing.h"
#include "printing/RequestTicket.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace PrintClaims {

namespace {

struct Statements
{
    QString take;
    QString renew;
    QString printed;
    QString givenBack;
    QString lapsed;
    QString account;
    QString takeOver;
    QString printer;
    QString unprinted;
};

// A claim in force is IIF(isPrinted OR isCanceled, NULL, printingSince): the
// expression of ix_kitchen_claims, written the same way so that the engine
// reads the claims of the index's range and nothing of the printed years.
const Statements kKitchen{
    u"UPDATE kitchen SET printingSince = CURRENT_TIMESTAMP, printingBy = :by WHERE id = :id"_s,
    u"UPDATE kitchen SET printingSince = CURRENT_TIMESTAMP WHERE id = :id AND printingBy = :by AND NOT isPrinted"_s,
    u"UPDATE kitchen SET isPrinted = TRUE, printingSince = NULL, printingBy = NULL WHERE id = :id"_s,
    u"UPDATE kitchen SET printingSince = NULL, printingBy = NULL WHERE id = :id AND printingBy = :by "
    u"AND NOT isPrinted"_s,
    u"SELECT FIRST 20 id FROM kitchen WHERE IIF(isPrinted OR isCanceled, NULL, printingSince) "
    u"BETWEEN TIMESTAMP '2000-01-01 00:00:00' AND DATEADD(:seconds SECOND TO CURRENT_TIMESTAMP)"_s,
    u"SELECT id_account FROM kitchen WHERE id = :id"_s,
    u"UPDATE kitchen SET printingSince = CURRENT_TIMESTAMP, printingBy = :by WHERE id = :id "
    u"AND IIF(isPrinted OR isCanceled, NULL, printingSince) < DATEADD(:seconds SECOND TO CURRENT_TIMESTAMP)"_s,
    u"SELECT kitchen FROM stations WHERE id = :id"_s,
    u"SELECT id FROM kitchen WHERE id_account = :idAccount AND NOT isPrinted AND NOT isCanceled "
    u"AND (printingSince IS NULL OR printingSince < DATEADD(:seconds SECOND TO CURRENT_TIMESTAMP))"_s,
};

const Statements kBar{
    u"UPDATE bar SET printingSince = CURRENT_TIMESTAMP, printingBy = :by WHERE id = :id"_s,
    u"UPDATE bar SET printingSince = CURRENT_TIMESTAMP WHERE id = :id AND printingBy = :by AND NOT isPrinted"_s,
    u"UPDATE bar SET isPrinted = TRUE, printingSince = NULL, printingBy = NULL WHERE id = :id"_s,
    u"UPDATE bar SET printingSince = NULL, printingBy = NULL WHERE id = :id AND printingBy = :by AND NOT isPrinted"_s,
    u"SELECT FIRST 20 id FROM bar WHERE IIF(isPrinted OR isCanceled, NULL, printingSince) "
    u"BETWEEN TIMESTAMP '2000-01-01 00:00:00' AND DATEADD(:seconds SECOND TO CURRENT_TIMESTAMP)"_s,
    u"SELECT id_account FROM bar WHERE id = :id"_s,
    u"UPDATE bar SET printingSince = CURRENT_TIMESTAMP, printingBy = :by WHERE id = :id "
    u"AND IIF(isPrinted OR isCanceled, NULL, printingSince) < DATEADD(:seconds SECOND TO CURRENT_TIMESTAMP)"_s,
    u"SELECT bar FROM stations WHERE id = :id"_s,
    u"SELECT id FROM bar WHERE id_account = :idAccount AND NOT isPrinted AND NOT isCanceled "
    u"AND (printingSince IS NULL OR printingSince < DATEADD(:seconds SECOND TO CURRENT_TIMESTAMP))"_s,
};

const Statements &of(bool isBar)
{
    return isBar ? kBar : kKitchen;
}

} // namespace

bool canPrint(Database &db, PrintingFacility &printing, bool isBar, quint16 idStation)
{
    return printing.indexOf(db.queryValue(of(isBar).printer, {idStation}).toString()) >= 0;
}

bool take(Database &db, const Claim &claim)
{
    return db.execSQL(of(claim.isBar).take, {db.holderId(), claim.idRequest});
}

bool takeUnprinted(Database &db, qint32 idAccount, bool isBar, QList<Claim> &claims)
{
    const QList<TArrayOfVariant> rows = db.queryRows(of(isBar).unprinted, {idAccount, -kLapseSeconds});
    if (!db.lastSucceeded())
        return false;
    QList<qint32> ids;
    ids.reserve(rows.size());
    for (const TArrayOfVariant &row : rows)
        ids.append(qint32(RowValues::toInt(row, 0)));
    // a few rows, sorted here rather than by walking a whole index
    std::sort(ids.begin(), ids.end());
    for (const qint32 idRequest : std::as_const(ids)) {
        if (!take(db, {isBar, idRequest}))
            return false;
        claims.append({isBar, idRequest});
    }
    return true;
}

void release(Database &db, const Claim &claim, bool printed)
{
    const Statements &sql = of(claim.isBar);
    if (printed)
        db.execSQL(sql.printed, {claim.idRequest});
    else
        db.execSQL(sql.givenBack, {claim.idRequest, db.holderId()});
}

QList<qint32> printClaimed(Database &db, PrintingFacility &printing, const QList<Claim> &claims, quint16 idStation,
                           QElapsedTimer claimedAt)
{
    QList<qint32> printedIds;
    for (const Claim &claim : claims) {
        const Statements &sql = of(claim.isBar);
        if (claimedAt.elapsed() > kRenewAfterSeconds * 1000) {
            // still ours? then it stays ours while this ticket goes out
            if (!db.execSQL(sql.renew, {claim.idRequest, db.holderId()}) || db.rowsAffected() != 1) {
                db.log().append(u"El pedido %1 ya no es de este equipo: lo imprime otro"_s.arg(claim.idRequest));
                continue;
            }
            claimedAt.start();
        }
        const bool printed = PrintRequest(db, printing, claim.idRequest, claim.isBar, idStation, false, false);
        if (!printed && !db.lastSucceeded()) {
            // the database did not answer: the claim stays, lapses, and the
            // server station prints the request
            continue;
        }
        if (!printed && claim.leaveToServer) {
            db.log().append(u"El pedido %1 no se imprimió aquí: lo imprimirá el equipo servidor"_s.arg(claim.idRequest));
            continue;
        }
        release(db, claim, printed);
        if (printed)
            printedIds.append(claim.idRequest);
    }
    return printedIds;
}

int takeOverLapsed(Database &db, PrintingFacility &printing, quint16 idStation)
{
    int printed = 0;
    for (const bool isBar : {false, true}) {
        const Statements &sql = of(isBar);
        // most rounds find nothing; the printers are asked of CUPS only when
        // there is something to print, and a destination this station cannot
        // print stays for one that can
        const QList<TArrayOfVariant> rows = db.queryRows(sql.lapsed, {-kLapseSeconds});
        if (rows.isEmpty() || !canPrint(db, printing, isBar, idStation))
            continue;
        for (const TArrayOfVariant &row : rows) {
            const auto idRequest = qint32(RowValues::toInt(row, 0));
            bool taken = false;
            QElapsedTimer claimedAt;
            const Database::Work work =
                db.unitOfWork(u"No se pudo tomar un pedido que otro equipo no imprimió."_s, [&] {
                    taken = false;
                    const QVariant idAccount = db.queryValue(sql.account, {idRequest});
                    if (!db.lastSucceeded() || idAccount.isNull())
                        return false;
                    // the one lock order: the account first
                    lockAccount(db, qint32(RowValues::toInt(idAccount)));
                    if (!db.lastSucceeded() ||
                        !db.execSQL(sql.takeOver, {db.holderId(), idRequest, -kLapseSeconds}))
                        return false;
                    taken = db.rowsAffected() == 1;
                    claimedAt.start();
                    return taken;
                });
            if (work != Database::Work::Committed || !taken)
                continue;
            db.log().append(u"Pedido %1 tomado: el equipo que lo guardó no lo imprimió a tiempo"_s.arg(idRequest));
            printed += int(printClaimed(db, printing, {{isBar, idRequest}}, idStation, claimedAt).size());
        }
    }
    return printed;
}

const QList<SqlStatement> &statements()
{
    static const QList<SqlStatement> list = {
        {"kitchen: take a claim", kKitchen.take},
        {"kitchen: renew a claim", kKitchen.renew},
        {"kitchen: printed", kKitchen.printed},
        {"kitchen: claim given back", kKitchen.givenBack},
        {"kitchen: lapsed claims", kKitchen.lapsed},
        {"kitchen: a request's account", kKitchen.account},
        {"kitchen: take over a lapsed claim", kKitchen.takeOver},
        {"kitchen: printer", kKitchen.printer},
        {"kitchen: unprinted requests of an account", kKitchen.unprinted},
        {"bar: take a claim", kBar.take},
        {"bar: renew a claim", kBar.renew},
        {"bar: printed", kBar.printed},
        {"bar: claim given back", kBar.givenBack},
        {"bar: lapsed claims", kBar.lapsed},
        {"bar: a request's account", kBar.account},
        {"bar: take over a lapsed claim", kBar.takeOver},
        {"bar: printer", kBar.printer},
        {"bar: unprinted requests of an account", kBar.unprinted},
    };
    return list;
}

} // namespace PrintClaims
