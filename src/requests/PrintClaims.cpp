#include "requests/PrintClaims.h"

#include "data/AccountLock.h"
#include "data/Database.h"
#include "data/Log.h"
#include "data/RowValues.h"
#include "platform/Printing.h"
#include "printing/RequestTicket.h"
#include "printing/StationPrinter.h"

#include <QTimer>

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

namespace {

// The tickets printed here whose mark "printed" the network lost: tried
// again every kTryEveryMs until it lands or the server station has surely
// taken the claim over (it prints the request itself then: said in the log).
class UnmarkedTickets final : public QObject
{
public:
    static UnmarkedTickets &of(Database &db)
    {
        static const QString name = u"unmarkedTickets"_s;
        if (QObject *found = db.findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
            return *static_cast<UnmarkedTickets *>(found);
        return *new UnmarkedTickets(db, name);
    }

    void add(qint32 idRequest, bool isBar, QElapsedTimer claimedAt)
    {
        m_pending.append({idRequest, isBar, claimedAt});
        if (!m_timer.isActive())
            m_timer.start();
    }

private:
    static constexpr int kTryEveryMs = 300;
    // the claim lapsed and the watch looked at least once more
    static constexpr int kGiveUpMs = (kLapseSeconds + 5) * 1000;

    struct Unmarked
    {
        qint32 idRequest;
        bool isBar;
        QElapsedTimer claimedAt;
    };

    UnmarkedTickets(Database &db, const QString &name) : QObject(&db), m_db(db)
    {
        setObjectName(name);
        m_timer.setInterval(kTryEveryMs);
        connect(&m_timer, &QTimer::timeout, this, &UnmarkedTickets::tryAgain);
    }

    void tryAgain()
    {
        const Database::Quiet quiet(m_db); // the waiter was told nothing failed: the ticket is out
        for (qsizetype i = 0; i < m_pending.size();) {
            const Unmarked &u = m_pending.at(i);
            release(m_db, {u.isBar, u.idRequest}, true);
            if (m_db.lastSucceeded()) {
                m_db.log().append(u"El pedido %1 quedó marcado impreso"_s.arg(u.idRequest));
            } else if (u.claimedAt.elapsed() > kGiveUpMs) {
                m_db.log().append(u"El pedido %1 se imprimió, pero no se pudo marcar impreso: puede salir otra vez"_s.arg(
                    u.idRequest));
            } else {
                ++i;
                // the network is out: the others wait for the next round
                break;
            }
            m_pending.removeAt(i);
        }
        if (m_pending.isEmpty())
            m_timer.stop();
    }

    Database &m_db;
    QTimer m_timer;
    QList<Unmarked> m_pending;
};

} // namespace

bool canPrint(Database &db, PrintingFacility &printing, bool isBar, quint16 idStation)
{
    return printing.indexOf(db.queryValue(of(isBar).printer, {idStation}).toString()) >= 0;
}

bool isReady(Database &db, PrintingFacility &printing, bool isBar, quint16 idStation)
{
    const std::optional<StationPrinter> printer = StationPrinter::load(
        db, idStation, isBar ? StationPrinter::Printout::Bar : StationPrinter::Printout::Kitchen);
    if (!printer || !printer->isEscPos)
        return printer.has_value();
    const PrinterState state = printing.states({printer->installedQueue(printing)}).value(0, PrinterState::Unknown);
    return state == PrinterState::Ready || state == PrinterState::Unknown;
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
        // Just before the ticket goes out: the claim must be surely in force
        // until it is marked printed, or the server station prints it too.
        bool leftToLapse = false;
        const auto mayPrint = [&] {
            if (claimedAt.elapsed() > kRenewAfterSeconds * 1000) {
                // stamped by the server after this moment
                QElapsedTimer renewedAt;
                renewedAt.start();
                if (!db.execSQL(sql.renew, {claim.idRequest, db.holderId()}) || db.rowsAffected() != 1) {
                    if (db.lastSucceeded())
                        db.log().append(u"El pedido %1 ya no es de este equipo: lo imprime otro"_s.arg(claim.idRequest));
                    leftToLapse = true;
                    return false;
                }
                claimedAt = renewedAt;
            }
            if (claimedAt.elapsed() > kPrintWithinSeconds * 1000) {
                // the renewal's answer came late: too little of the claim is
                // left to mark the ticket printed in time
                db.log().append(u"El pedido %1 no se imprimió aquí: la red tardó; lo imprimirá el equipo servidor"_s.arg(
                    claim.idRequest));
                leftToLapse = true;
                return false;
            }
            return true;
        };
        const PrintResult result =
            printRequestTicket(db, printing, claim.idRequest, claim.isBar, idStation, false, false, mayPrint);
        const bool printed = result == PrintResult::Printed;
        if (leftToLapse || (!printed && !db.lastSucceeded())) {
            // no longer ours, or the database did not answer: the claim stays,
            // lapses, and the server station prints the request
            continue;
        }
        if (result == PrintResult::PrinterNotReady) {
            // out of paper, its cover open: the server station's watch prints
            // it once the printer says it can
            db.log().append(
                u"El pedido %1 no se imprimió: la impresora no está lista; saldrá cuando lo esté"_s.arg(claim.idRequest));
            continue;
        }
        if (!printed && claim.leaveToServer) {
            db.log().append(u"El pedido %1 no se imprimió aquí: lo imprimirá el equipo servidor"_s.arg(claim.idRequest));
            continue;
        }
        if (!printed) {
            release(db, claim, false);
            continue;
        }
        printedIds.append(claim.idRequest);
        // The ticket is out: marked printed before its claim lapses, or the
        // server station prints it a second time. A mark the network lost
        // is tried again from the event loop, without holding the waiter.
        release(db, claim, true);
        if (!db.lastSucceeded())
            UnmarkedTickets::of(db).add(claim.idRequest, claim.isBar, claimedAt);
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
        if (rows.isEmpty() || !canPrint(db, printing, isBar, idStation) || !isReady(db, printing, isBar, idStation))
            continue;
        for (const TArrayOfVariant &row : rows) {
            const auto idRequest = qint32(RowValues::toInt(row, 0));
            bool taken = false;
            QElapsedTimer claimedAt;
            const Database::Work work =
                db.unitOfWork(u"No se pudo tomar un pedido que otro equipo no imprimió."_s, [&] {
                    claimedAt.start();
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
