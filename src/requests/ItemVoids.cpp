#include "requests/ItemVoids.h"

#include "data/Database.h"
#include "data/RowValues.h"

using namespace Qt::StringLiterals;

namespace ItemVoids {

namespace {

struct Statements
{
    QString insertVoid;
    QString insertLine;
};

const Statements kKitchen{
    u"INSERT INTO kitchen (id_account, id_user, id_station, printingSince, printingBy, isVoid, id_voided, "
    u"voidReason) VALUES (:idAccount, :idUser, :idStation, CURRENT_TIMESTAMP, :by, TRUE, :idVoided, :reason) "
    u"RETURNING id"_s,
    // no item: the void tells what was taken off, and the item may be gone
    u"INSERT INTO kitchen_items (id_kitchen, qty, id_article, note) VALUES (:idKitchen, :qty, :idArticle, :note)"_s,
};

const Statements kBar{
    u"INSERT INTO bar (id_account, id_user, id_station, printingSince, printingBy, isVoid, id_voided, voidReason) "
    u"VALUES (:idAccount, :idUser, :idStation, CURRENT_TIMESTAMP, :by, TRUE, :idVoided, :reason) RETURNING id"_s,
    u"INSERT INTO bar_items (id_bar, qty, id_article, note) VALUES (:idBar, :qty, :idArticle, :note)"_s,
};

const Statements &of(bool isBar)
{
    return isBar ? kBar : kKitchen;
}

// An optional reference: 0 is none.
QVariant orNull(qint64 id)
{
    return id > 0 ? QVariant(id) : QVariant(QMetaType::fromType<qint32>());
}

} // namespace

bool Pending::store(Database &db, const Taken &taken, const Audit::Actor &by)
{
    // the claims are no older than this: each is stamped by the server after
    // its statement was sent
    m_claimedAt.start();
    m_claims.clear();
    m_idVoid = 0;
    m_taken = taken;
    if (!PrintClaims::takeUnprinted(db, taken.idAccount, taken.isBar, m_claims))
        return false;
    // what goes out before the void is left to the server station with it:
    // given back, it would wait for a "Pedir" while its void went out
    for (PrintClaims::Claim &claim : m_claims)
        claim.leaveToServer = true;
    const Statements &sql = of(taken.isBar);
    const qint32 idVoid = qint32(RowValues::toInt(
        db.queryValue(sql.insertVoid, {taken.idAccount, by.idUser, orNull(by.idStation), db.holderId(),
                                       orNull(taken.idRequest), by.reason.left(64)})));
    if (!db.lastSucceeded() || idVoid <= 0)
        return false;
    const QString note = taken.note.isNull() ? u""_s : taken.note;
    if (!db.execSQL(sql.insertLine, {idVoid, QVariant::fromValue(taken.qty), taken.idArticle, note}))
        return false;
    m_idVoid = idVoid;
    m_claims.append({taken.isBar, idVoid, true});
    return true;
}

bool Pending::print(Database &db, PrintingFacility &printing, quint16 idStation)
{
    if (m_idVoid == 0)
        return true;
    return PrintClaims::printClaimed(db, printing, m_claims, idStation, m_claimedAt).contains(m_idVoid);
}

const QList<SqlStatement> &statements()
{
    static const QList<SqlStatement> list = {
        {"kitchen: a void", kKitchen.insertVoid},
        {"kitchen: the void's line", kKitchen.insertLine},
        {"bar: a void", kBar.insertVoid},
        {"bar: the void's line", kBar.insertLine},
    };
    return list;
}

} // namespace ItemVoids
