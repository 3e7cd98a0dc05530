#include "requests/ServerStation.h"

#include "data/Database.h"
#include "data/Log.h"
#include "data/RowValues.h"
#include "requests/PrintClaims.h"
#include "requests/RemoteOrders.h"

using namespace Qt::StringLiterals;

namespace {

// The stations all connect as one account, and an account sees and may end
// its own attachments: the monitoring tables list the other stations'
// transactions with the moment each began.
const auto kStuckSql =
    u"SELECT DISTINCT t.MON$ATTACHMENT_ID FROM MON$TRANSACTIONS t WHERE t.MON$READ_ONLY = 0 "
    u"AND t.MON$TIMESTAMP < DATEADD(:seconds SECOND TO CURRENT_TIMESTAMP) "
    u"AND t.MON$ATTACHMENT_ID <> CURRENT_CONNECTION"_s;
const auto kEndAttachmentSql = u"DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :id"_s;
const auto kCleanupSql = u"DELETE FROM done_actions WHERE dateCreated < DATEADD(:days DAY TO CURRENT_TIMESTAMP) "
                         u"ROWS 20000"_s;

} // namespace

ServerStation::ServerStation(Database &db, PrintingFacility &printing, quint16 idStation, std::function<QImage()> logo,
                             QObject *parent)
    : QObject(parent), m_db(db), m_printing(printing), m_idStation(idStation), m_logo(std::move(logo))
{
    m_watch.setInterval(kWatchIntervalMs);
    connect(&m_watch, &QTimer::timeout, this, &ServerStation::watch);
}

void ServerStation::start()
{
    if (m_active)
        return;
    m_active = true;
    connect(&m_db, &Database::remoteOrderPosted, this, &ServerStation::printOrders);
    // orders written while the connection was down raised no event that reached us
    // (queued: the reconnection happens in the middle of some other work)
    connect(&m_db, &Database::reconnected, this, &ServerStation::printOrders, Qt::QueuedConnection);
    m_watch.start();
}

void ServerStation::stop()
{
    if (!m_active)
        return;
    m_active = false;
    m_watch.stop();
    disconnect(&m_db, nullptr, this, nullptr);
}

void ServerStation::printOrders()
{
    RemoteOrders::handle(m_db, m_printing, m_idStation, m_logo ? m_logo() : QImage());
}

int ServerStation::endStuckTransactions()
{
    int ended = 0;
    const QList<TArrayOfVariant> rows = m_db.queryRows(kStuckSql, {-kStuckTransactionSeconds});
    for (const TArrayOfVariant &row : rows) {
        const qint64 attachment = RowValues::toInt(row, 0);
        if (m_db.execSQL(kEndAttachmentSql, {attachment}) && m_db.rowsAffected() > 0) {
            m_db.log().append(
                u"Conexión %1 terminada: su transacción llevaba más de %2 s abierta (equipo detenido o sin red)"_s
                    .arg(attachment)
                    .arg(kStuckTransactionSeconds));
            ++ended;
        }
    }
    return ended;
}

void ServerStation::watch()
{
    if (!m_db.checkConnection())
        return;
    // the database's failures of a round nobody asked for are logged; a
    // ticket that does not go out is told, as on any station
    const Database::Quiet quiet(m_db);
    const Database::Routine routine(m_db);
    endStuckTransactions();
    PrintClaims::takeOverLapsed(m_db, m_printing, m_idStation);
    if (!m_lastCleanup.isValid() || m_lastCleanup.elapsed() > kCleanupIntervalMs) {
        m_lastCleanup.start();
        m_db.execSQL(kCleanupSql, {-kDoneActionsKeptDays});
    }
}

const QList<SqlStatement> &ServerStation::statements()
{
    static const QList<SqlStatement> list = {
        {"stuck transactions", kStuckSql},
        {"end an attachment", kEndAttachmentSql},
        {"old done actions", kCleanupSql},
    };
    return list;
}
