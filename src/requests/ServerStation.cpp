#include "requests/ServerStation.h"

#include "data/Database.h"
#include "requests/RemoteOrders.h"

ServerStation::ServerStation(Database &db, PrintingFacility &printing, quint16 idStation, std::function<QImage()> logo,
                             QObject *parent)
    : QObject(parent), m_db(db), m_printing(printing), m_idStation(idStation), m_logo(std::move(logo))
{
    m_watch.setInterval(kWatchIntervalMs);
    connect(&m_watch, &QTimer::timeout, this, [this] { m_db.checkConnection(); });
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
