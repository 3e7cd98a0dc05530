#pragma once

#include "data/Audit.h"
#include "data/Money.h"
#include "data/SqlStatement.h"
#include "requests/PrintClaims.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>

class Database;
class PrintingFacility;

// What the kitchen or the bar is told when a quantity it was sent is taken
// off an account (an item lowered or removed): a void, a request of its own
// headed "CANCELACION" on the destination's printer, with the quantity taken
// off, the article and its note, the request it takes from, and the reason
// chosen. It is stored in the act's own unit of work, so the act and its void
// are kept or lost together, and printed once, as any request is: claimed by
// the station that did the act, which prints it at once; when that fails,
// the server station takes it over as soon as the claim lapses.
namespace ItemVoids {

// A quantity taken off a sent item.
struct Taken
{
    qint32 idAccount = 0;
    bool isBar = false;
    qint32 idRequest = 0; // the request that sent the item
    qint32 idArticle = 0;
    Money qty;
    QString note;
};

// The voids of one act, stored and to be printed once it commits.
class Pending final
{
public:
    // Inside the act's unit of work, its account locked first: the account's
    // requests of the destination that were never printed (so the kitchen
    // gets an order before its void), then the void itself, both claimed by
    // this program. Call once per try of the unit: it starts afresh. False
    // when a statement failed.
    bool store(Database &db, const Taken &taken, const Audit::Actor &by);

    // After the commit: prints what store claimed, in order. Whether the void
    // went out here (false: the box of its printer was shown, and the server
    // station prints it, with whatever was to go out before it). True when
    // nothing was stored.
    bool print(Database &db, PrintingFacility &printing, quint16 idStation);

    // Forgets what a try of the unit stored: the unit is tried again.
    void clear() { *this = Pending(); }
    bool isEmpty() const { return m_idVoid == 0; }
    const Taken &taken() const { return m_taken; }

private:
    QList<PrintClaims::Claim> m_claims;
    qint32 m_idVoid = 0;
    Taken m_taken;
    QElapsedTimer m_claimedAt;
};

const QList<SqlStatement> &statements();

} // namespace ItemVoids
