#pragma once

#include <QImage>

#include <functional>
#include <memory>

class Database;
class Log;
class PhoneService;
class PrintingFacility;
class ServerStation;
struct TSession;

// What the server station does beside a station's own work: it prints the
// mobile devices' orders (ServerStation) and serves the waiters' phones
// (PhoneService), on this station's printers. Both follow every connection
// tried; the phones also follow the general settings.
class ServerDuties final
{
    Q_DISABLE_COPY_MOVE(ServerDuties)

public:
    // logo: the picture of the top bar, printed on account tickets.
    ServerDuties(Database &db, const TSession &session, Log &log, PrintingFacility &printing,
                 std::function<QImage()> logo);
    ~ServerDuties();

    // A connection was tried: the duties start when it opened on the server
    // station, and stop otherwise.
    void connectionTried(bool connected);
    // The general settings changed: the phones' server follows them.
    void settingsChanged();
    // Both print on printing from now on (the orders start again when they
    // were being served).
    void setPrinting(PrintingFacility &printing);

    bool isServingRemoteOrders() const;
    // The program closes.
    void stop();

private:
    void serveRemoteOrders(bool serve);

    Database &m_db;
    const TSession &m_session;
    PrintingFacility *m_printing;
    std::function<QImage()> m_logo;
    std::unique_ptr<ServerStation> m_orders;
    std::unique_ptr<PhoneService> m_phones;
};
