/*
 * Starts and stops the order printing and the phones' server from one condition: an open
 * connection on the station marked as server. The order station is built anew for each start,
 * while the phone service lives as long as this object and is updated in place.
 */
#include "shell/ServerDuties.h"

#include "data/Database.h"
#include "data/Session.h"
#include "phones/PhoneService.h"
#include "requests/ServerStation.h"
#include "shell/FirstStart.h"

ServerDuties::ServerDuties(Database &db, const TSession &session, Log &log, PrintingFacility &printing,
                           std::function<QImage()> logo)
    : m_db(db), m_session(session), m_printing(&printing), m_logo(std::move(logo)),
      m_phones(std::make_unique<PhoneService>(log, FirstStart::dataDir()))
{
    m_phones->setLogo(m_logo);
}

// Defaulted here, where the types held by unique_ptr are complete.
ServerDuties::~ServerDuties() = default;

void ServerDuties::connectionTried(bool connected)
{
    const bool serve = connected && m_session.isThisServer;
    serveRemoteOrders(serve);
    m_phones->update(serve, m_db, m_session.idPc, *m_printing);
}

void ServerDuties::settingsChanged()
{
    m_phones->update(m_session.isThisServer && m_db.isOpen(), m_db, m_session.idPc, *m_printing);
}

void ServerDuties::setPrinting(PrintingFacility &printing)
{
    m_printing = &printing;
    settingsChanged();
    // The running station was built with the former facility, so it is replaced; a stopped one
    // stays stopped.
    serveRemoteOrders(isServingRemoteOrders());
}

bool ServerDuties::isServingRemoteOrders() const
{
    return m_orders && m_orders->isActive();
}

void ServerDuties::stop()
{
    m_orders.reset();
    m_phones->stop();
    if (m_session.isThisServer)
        m_db.unsubscribeRemoteOrder();
}

void ServerDuties::serveRemoteOrders(bool serve)
{
    // The old station goes first, so two are not active at once.
    m_orders.reset();
    if (!serve)
        return;
    m_orders = std::make_unique<ServerStation>(m_db, *m_printing, m_session.idPc, m_logo);
    m_orders->start();
}
